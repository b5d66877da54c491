#pragma once
// A straight line between two points (lasers), its width and colour blended from start to end.

#include "platform/render/drawable.h"

namespace emberfall {

class LineRenderer : public Drawable {
 public:
  /// The two ends, in world units, or in the object's own space when `useWorldSpace` is false.
  Vec3 position0{0, 0, 0};
  Vec3 position1{0, 1, 0};
  bool useWorldSpace = true;
  /// World units.
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor;
  Color endColor;

  void Fields(FieldList& f) override {
    f.Add("position0", position0);
    f.Add("position1", position1);
    f.Add("useWorldSpace", useWorldSpace);
    f.Add("startWidth", startWidth);
    f.Add("endWidth", endWidth);
    f.Add("startColor", startColor);
    f.Add("endColor", endColor);
    AddDrawFields(f);
  }

  /// Point 0 or 1 (any other index is ignored / gives point 1).
  void SetPosition(int index, Vec3 position);
  Vec3 GetPosition(int index) const { return index == 0 ? position0 : position1; }
  /// An end in world units, whichever space the points are kept in.
  Vec3 WorldPosition(int index) const;

  void Draw(const RenderContext& context) override;
};

}  // namespace emberfall
