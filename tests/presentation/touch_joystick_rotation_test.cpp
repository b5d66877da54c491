// Turning an object with a stick and flipping the facing.

#include "presentation/touch_joystick_rotation.h"

#include <gtest/gtest.h>

#include "support/game_world.h"

namespace emberfall {
namespace {

// Holds a stick on a small world of three objects and checks how a TouchJoystickRotation turns
// them. Hold sets the Move stick's value and runs a single frame, so each call is one tick of the
// turner. The tests then read two rotations: the target's, which follows the stick, and the
// turner's own, which changes only when the facing flips. FacingRight carries over from one Hold
// to the next, so the order of calls matters.
class Turning : public test::GameWorld {
 public:
  Turning() {
    GameObject* s = world->CreateObject("Stick");
    stick = world->AddComponent<Joystick>(*s);
    stick->role = Joystick::Role::Move;
    self = world->CreateObject("Turner");
    turner = world->AddComponent<TouchJoystickRotation>(*self);
    target = world->CreateObject("Gun");
    turner->joystick = stick;
    turner->Object = target;
  }
  void Hold(Vec2 v) {
    world->input().SetStick(StickRole::Move, v);
    Frames(1);
  }
  /// The rotation `q` against the Euler angles `degrees`: both turn the axes alike.
  static void ExpectSame(Quat q, Vec3 degrees) {
    // Rotated axes are compared rather than quaternion components, because q and -q are the same
    // rotation and would differ in every component.
    Quat want = RotationEuler(degrees);
    for (Vec3 axis : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)}) {
      Vec3 a = q * axis, b = want * axis;
      EXPECT_NEAR(glm::length(a - b), 0, 1e-4) << degrees.x << " " << degrees.y << " " << degrees.z;
    }
  }
  Joystick* stick = nullptr;
  GameObject *self = nullptr, *target = nullptr;
  TouchJoystickRotation* turner = nullptr;
};

TEST(TouchJoystickRotationTest, AtRestTheFacingStaysAndTheObjectIsSquare) {
  Turning t;
  t.Hold({0, 0});
  EXPECT_TRUE(t.turner->FacingRight);
  t.ExpectSame(t.target->transform().rotation(), {0, 0, 0});
  // Set by hand, so no flip happens and only the facing used for the angle changes. A horizontal
  // value of 0 must not turn it back.
  t.turner->FacingRight = false;
  t.Hold({0, 0});
  EXPECT_FALSE(t.turner->FacingRight);
  t.ExpectSame(t.target->transform().rotation(), {0, 180, 0});
}

TEST(TouchJoystickRotationTest, TheAngleIsTheVerticalValueTimesNinetyPlusTheHorizontal) {
  Turning t;
  // clang-format off
  struct Case { Vec2 stick; float angle; };
  // For the third case 0.8 * 90 + 0.6 = 72.6; with the stick fully right the vertical part is 0
  // and 1 degree is left.
  const Case cases[] = {{{0, 1}, 90}, {{0, -1}, -90}, {{0.6f, 0.8f}, 72.6f}, {{1, 0}, 1}};
  // clang-format on
  for (const Case& c : cases) {
    t.Hold(c.stick);
    EXPECT_NEAR(t.turner->GameobjectRotation2, c.angle, 1e-4);
    EXPECT_FLOAT_EQ(t.turner->GameobjectRotation3, c.stick.x);
    t.ExpectSame(t.target->transform().rotation(), {0, 0, c.angle});
    EXPECT_TRUE(t.turner->FacingRight);
  }
}

TEST(TouchJoystickRotationTest, AFlipTurnsItsOwnObjectAndTheNewFacingAppliesFromTheNextTick) {
  Turning t;
  t.Hold({-0.6f, 0.8f});
  EXPECT_FALSE(t.turner->FacingRight);
  EXPECT_NEAR(t.turner->GameobjectRotation2, 0.8f * 90 - 0.6f, 1e-4);  // still the old facing
  t.ExpectSame(t.target->transform().rotation(), {0, 0, 71.4f});
  t.ExpectSame(t.self->transform().rotation(), {0, 180, 0});
  t.Hold({-0.6f, 0.8f});  // facing left now
  // Facing left the vertical part is subtracted: -0.6 - 0.8 * 90 = -72.6, while the target gets a
  // half turn about y and +72.6 about z.
  EXPECT_NEAR(t.turner->GameobjectRotation2, -0.6f - 72, 1e-4);
  t.ExpectSame(t.target->transform().rotation(), {0, 180, 72.6f});
  t.ExpectSame(t.self->transform().rotation(), {0, 180, 0});  // no second flip
  t.Hold({0.5f, 0});
  EXPECT_TRUE(t.turner->FacingRight);
  t.ExpectSame(t.self->transform().rotation(), {0, 0, 0});
}

}  // namespace
}  // namespace emberfall
