#pragma once
// The drag sticks: a stick that appears where the finger (movementJoystick, left half of the
// screen only) or the mouse (movementControler) goes down, and moves a target object directly
// by the drag's direction while held. The knob follows the drag within 3 (touch) or 1 (mouse)
// world units of the base.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace emberfall {

class Camera;

class movementJoystick : public Behaviour {
 public:
  static constexpr int kNoFinger = 99;
  Handle<GameObject> player;
  float speed = 15;
  Handle<GameObject> bulletPrefab;  // unused by the stick
  Handle<GameObject> circle;        // the knob
  Handle<GameObject> outerCircle;   // the base
  Vec2 pointA{0, 0}, pointB{0, 0}, pointC{0, 0}, startingPoint{0, 0};
  int leftTouch = kNoFinger;
  bool touchStart = false;

  void Fields(FieldList& f) override;
  void OnFrame() override;
  void OnPhysics() override;
};

class movementControler : public Behaviour {
 public:
  Handle<GameObject> player;
  float speed = 5;
  bool touchStart = false;
  Vec2 pointA{0, 0}, pointB{0, 0};
  Handle<GameObject> circle;
  Handle<GameObject> outerCircle;

  void Fields(FieldList& f) override;
  void OnFrame() override;
  void OnPhysics() override;
};

/// A pointer position (pixels) as the sticks compare them: the point (x, y, camera z) through the
/// main camera's world-to-screen mapping, x and y kept.
Vec2 StickMappedPoint(World& world, Vec2 pixels);
/// Where the base goes for a pointer position: through the screen-to-world mapping, z = 0.
Vec3 StickWorldPoint(World& world, Vec2 pixels);

}  // namespace emberfall
