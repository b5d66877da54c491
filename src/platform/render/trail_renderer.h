#pragma once
// A fading band left behind a moving object (a charging enemy, a dash). Points are laid where
// the object was, at most every `minVertexDistance`, and expire after `time` scaled seconds.

#include <deque>

#include "platform/core/assets.h"
#include "platform/render/drawable.h"

namespace emberfall {

class TrailRenderer : public Drawable {
 public:
  /// Seconds a point lasts.
  float time = 1;
  /// World units, at the object (start) and at the oldest point (end).
  float startWidth = 0.3f;
  float endWidth = 0;
  /// Colour over a point's life, 0 new to 1 expiring. Empty: white fading out.
  Gradient colorGradient;
  float minVertexDistance = 0.1f;
  /// While false no points are added; those laid still expire and are drawn.
  bool emitting = true;

  TrailRenderer() { simulates_ = true; }
  void Fields(FieldList& f) override {
    f.Add("time", time, kSecondsRange);
    f.Add("startWidth", startWidth, kDistanceRange);
    f.Add("endWidth", endWidth, kDistanceRange);
    f.Add("colorGradient", colorGradient);
    f.Add("minVertexDistance", minVertexDistance, kDistanceRange);
    f.Add("emitting", emitting);
    AddDrawFields(f);
  }
  /// Deactivation clears the trail, so a reused object does not draw a band from its old place.
  void OnActiveChanged(bool active) override;

  /// Removes every point.
  void Clear() { points_.clear(); }
  int positionCount() const { return static_cast<int>(points_.size()); }

  void Simulate(float dt) override;
  void Draw(const RenderContext& context) override;

 private:
  struct Point {
    Vec3 position;
    double born;
  };
  Color ColorAt(float life) const;
  std::deque<Point> points_;  // oldest first
  double now_ = 0;
};

}  // namespace emberfall
