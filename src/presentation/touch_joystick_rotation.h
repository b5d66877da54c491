#pragma once
// Turns an object to follow one of the on-screen sticks (the vertical value as ±90 degrees plus
// the horizontal value) and flips its own object to face left or right with the stick.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/joystick.h"

namespace emberfall {

class TouchJoystickRotation : public Behaviour {
 public:
  Handle<Joystick> joystick;
  Handle<GameObject> Object;
  Vec2 GameobjectRotation{0, 0};  // last stick reading
  float GameobjectRotation2 = 0;  // last turn angle, degrees
  float GameobjectRotation3 = 0;  // last horizontal value
  bool FacingRight = true;

  void Fields(FieldList& f) override {
    f.Add("joystick", joystick);
    f.Add("Object", Object);
    f.Add("GameobjectRotation", GameobjectRotation);
    f.Add("GameobjectRotation2", GameobjectRotation2);
    f.Add("GameobjectRotation3", GameobjectRotation3);
    f.Add("FacingRight", FacingRight);
  }
  void OnFrame() override;
};

}  // namespace emberfall
