/*
 * Each frame, one stick reading sets the target object's rotation, and a change of horizontal side
 * then turns the component's own object around.
 */
#include "presentation/touch_joystick_rotation.h"

#include "platform/core/game_object.h"

namespace emberfall {

void TouchJoystickRotation::OnFrame() {
  if (!joystick) return;
  const float h = joystick->Horizontal(), v = joystick->Vertical();
  GameobjectRotation = {h, v};
  GameobjectRotation3 = h;
  if (FacingRight) {
    GameobjectRotation2 = v * 90 + h;
    if (Object) Object->transform().set_rotation(RotationEuler({0, 0, GameobjectRotation2}));
  } else {
    GameobjectRotation2 = h - v * 90;
    if (Object) Object->transform().set_rotation(RotationEuler({0, 180, -GameobjectRotation2}));
  }
  // A centred stick (h of 0) keeps the facing. The target was turned above with the old facing;
  // the mirrored formula takes over next frame.
  if ((h < 0 && FacingRight) || (h > 0 && !FacingRight)) {
    FacingRight = !FacingRight;
    Transform& own = game_object().transform();
    own.set_local_rotation(own.local_rotation() * RotationEuler({0, 180, 0}));
  }
}

}  // namespace emberfall
