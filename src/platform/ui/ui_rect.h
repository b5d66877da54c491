#pragma once
// Layout of a UI element inside its parent, in canvas units (the canvas's reference pixels;
// origin bottom-left, y up). The anchors pick a box of the parent (0..1 on each axis); `size`
// is added to that box (with equal anchors it is the element's whole size); the pivot is the
// point of the element that sits on the anchor point plus `anchoredPosition`, and the point
// that the object's local scale acts about. The object's local position moves the
// element further (canvas units), and its local scale scales it and its children, so the
// animator and game code can move UI like any object.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace emberfall {

/// An axis-aligned box, min and max corners.
struct UiBox {
  Vec2 min{0, 0};
  Vec2 max{0, 0};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class GameObject;

/// One laid-out element of a frame: its box in screen pixels (origin bottom-left) and the
/// screen pixels per canvas unit there (font sizes scale by `scale.y`).
struct UiNode {
  GameObject* object = nullptr;
  UiBox screen;
  Vec2 scale{1, 1};
};

class UiRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 size{100, 100};

  void Fields(FieldList& f) override {
    f.Add("anchorMin", anchorMin);
    f.Add("anchorMax", anchorMax);
    f.Add("pivot", pivot);
    f.Add("anchoredPosition", anchoredPosition);
    f.Add("size", size);
  }

  /// The element's box inside a parent box, before the object's local position and scale.
  UiBox Place(const UiBox& parent) const;
};

}  // namespace emberfall
