#pragma once
// An orthographic 2D camera looking down the z axis at the x-y plane. Its object's position is
// the middle of the view; `orthographicSize` is half the view's height in world units, so the
// view's width follows the screen's proportions.
//
// Screen points are pixels with the origin at the bottom-left, as Input reports touches and the
// mouse; z of a screen point is the distance in front of the camera (world z - camera z).

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace emberfall {

class World;

class Camera : public Component {
 public:
  /// Half the view height, world units.
  float orthographicSize = 5;
  /// `orthographicSize` is half the shorter side of the view instead (its height on a landscape
  /// screen, its width on a portrait one), so that a portrait window sees as far sideways as a
  /// landscape one sees up and down.
  bool fitShorterSide = false;
  /// What the frame is cleared to.
  Color backgroundColor{0.07f, 0.06f, 0.08f, 1};
  bool enabled = true;
  /// Added to the object's position for the view only (the camera noise writes it), so that
  /// jitter never feeds back into whatever moves the camera.
  Vec3 view_offset{0, 0, 0};

  void Fields(FieldList& f) override {
    f.Add("orthographicSize", orthographicSize, Range{0.001, 100000});  // a zero would divide by zero
    f.Add("backgroundColor", backgroundColor);
    f.Add("enabled", enabled);
    f.Add("fitShorterSide", fitShorterSide);
  }

  /// The camera that draws the world: the enabled camera on the active object tagged
  /// "MainCamera", else the first enabled camera on an active object; nullptr when none.
  static Camera* Main(World& world);

  /// The middle of the view in world units (the object's position plus `view_offset`).
  Vec3 view_position() const;
  /// Pixels per world unit on a screen of `screen` pixels.
  float PixelsPerUnit(Vec2 screen) const;

  /// World point to screen pixels (origin bottom-left) and back, on a screen of `screen` pixels.
  Vec3 WorldToScreenPoint(Vec3 world, Vec2 screen) const;
  Vec3 ScreenToWorldPoint(Vec3 screen_point, Vec2 screen) const;
  /// The same on the screen the input reports (Input::screen_size).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen_point) const;
};

}  // namespace emberfall
