// The drag sticks: who owns the stick, full deflection, speeds, canceled touches, knob travel.

#include "presentation/movement_joystick.h"

#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "support/game_world.h"

namespace emberfall {
namespace {

using Phase = Touch::Phase;

/// A 1920x1080 screen seen by an orthographic camera of half height 5: 108 pixels a world unit.
class Sticks : public test::GameWorld {
 public:
  // The camera looks at the world's origin, so pixel (960, 540) maps to (0, 0) and pixel (960,
  // 300) to a height of -240 / 108 = -2.22. The target gets no renderer, so Shown is meant for the
  // base and the knob alone.
  Sticks() {
    GameObject* cam = world->CreateObject("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform().set_position({0, 0, -10});
    world->AddComponent<Camera>(*cam)->orthographicSize = 5;
    target = world->CreateObject("Target");
    base = world->CreateObject("Base");
    knob = world->CreateObject("Knob");
    for (GameObject* o : {base, knob}) world->AddComponent<SpriteRenderer>(*o)->sprite = Sprite("stick_base");
  }
  // Puts the stick on an object of its own and wires in the shared target, knob and base. The knob
  // is circle and the base is outerCircle; swapping them would make the position checks read the
  // wrong object.
  movementJoystick* TouchStick() {
    auto* s = world->AddComponent<movementJoystick>(*world->CreateObject("Touch Stick"));
    s->player = target, s->circle = knob, s->outerCircle = base;
    return s;
  }
  movementControler* MouseStick() {
    auto* s = world->AddComponent<movementControler>(*world->CreateObject("Mouse Stick"));
    s->player = target, s->circle = knob, s->outerCircle = base;
    return s;
  }
  /// One physics step with these touches.
  void Touches(std::vector<Touch> touches) {
    // The input is set before the frame runs, since the stick reads it during that frame.
    world->input().BeginFrame();
    world->input().touches = std::move(touches);
    world->Frame(world->clock().fixed_delta);
    // Touches last for one step. Without this, a later Steps or Seconds would show the stick the
    // same Began or Ended again.
    world->input().touches.clear();
  }
  void Mouse(bool held, Vec2 at) {
    world->input().BeginFrame();
    world->input().mouse_position = at;
    // The button is set only when its state changes, so two calls with held true make one press
    // followed by a drag, not two presses.
    if (held != world->input().GetMouseButton()) world->input().SetMouseButton(held);
    world->Frame(world->clock().fixed_delta);
  }
  float KnobFromBase() const {
    // Depth is left out, so a knob drawn at another z than the base still measures 0 when it is
    // centred.
    return glm::length(ToVec2(knob->transform().position()) - ToVec2(base->transform().position()));
  }
  bool Shown(GameObject* o) const { return o->Get<SpriteRenderer>()->enabled; }

  GameObject *target = nullptr, *base = nullptr, *knob = nullptr;
};

TEST(MovementJoystickTest, ATouchAtHalfTheWidthTakesTheStickOnePixelRightWritesAnu) {
  Sticks s;
  movementJoystick* stick = s.TouchStick();
  // One pixel past the middle, 1920 / 2 = 960, is refused: leftTouch stays at 99, its value while
  // no finger holds the stick.
  s.Touches({{4, Phase::Began, {961, 300}}});
  EXPECT_EQ(stick->leftTouch, 99);
  EXPECT_EQ(s.Count("anu"), 1);
  // The middle pixel itself still belongs to the stick's half.
  s.Touches({{5, Phase::Began, {960, 300}}});
  EXPECT_EQ(stick->leftTouch, 5);
  EXPECT_EQ(s.Count("anu"), 1);
  // The base goes to the touch's world point, the knob onto it, both shown.
  EXPECT_NEAR(s.base->transform().position().x, 0, 1e-4);
  EXPECT_NEAR(s.base->transform().position().y, (300 - 540) / 108.f, 1e-4);
  EXPECT_FLOAT_EQ(s.base->transform().position().z, 0);
  EXPECT_FLOAT_EQ(s.KnobFromBase(), 0);
  EXPECT_TRUE(s.Shown(s.base) && s.Shown(s.knob));
}

TEST(MovementJoystickTest, AOnePixelDragIsFullDeflectionAtSevenAndAHalfUnitsASecond) {
  Sticks s;
  movementJoystick* stick = s.TouchStick();
  s.Touches({{1, Phase::Began, {400, 400}}});
  s.Touches({{1, Phase::Moved, {401, 401}}});  // 1.4 pixels: 153 mapped units
  EXPECT_TRUE(stick->touchStart);
  const Vec3 from = s.target->transform().position();
  // No touches are supplied during this second, so the target runs on the direction left by the
  // last move.
  s.Seconds(1);
  const Vec3 moved = s.target->transform().position() - from;
  // 7.5 is the length of the whole path; on this diagonal each axis covers about 7.5 * 0.71 = 5.3,
  // so slanted drags are no faster than straight ones.
  EXPECT_NEAR(glm::length(ToVec2(moved)), 7.5f, 0.01f);
  EXPECT_NEAR(moved.x, moved.y, 1e-3);
  // The finger moved just 1.4 / 108 = 0.013 world units, yet the knob sits at its full travel of
  // 3.
  EXPECT_NEAR(s.KnobFromBase(), 3, 1e-4);
  // A direction of length 1 at 45 degrees has two parts of 0.71; the line is written over and over
  // while the stick is held.
  EXPECT_GT(s.Count("(0.71, 0.71)"), 40);
}

TEST(MovementJoystickTest, ACanceledTouchKeepsTheStickUntilTheSameFingerEnds) {
  Sticks s;
  movementJoystick* stick = s.TouchStick();
  s.Touches({{2, Phase::Began, {100, 100}}});
  s.Touches({{2, Phase::Moved, {300, 100}}});
  // Neither touch lets go: the owning finger 2 is canceled rather than ended, and the Ended one
  // belongs to finger 3, which does not hold the stick.
  s.Touches({{2, Phase::Canceled, {300, 100}}, {3, Phase::Ended, {300, 100}}});
  EXPECT_TRUE(stick->touchStart);
  const float x = s.target->transform().position().x;
  s.Steps(10);
  // The target keeps moving without further input, which shows that the drag itself survived and
  // not just the flag.
  EXPECT_GT(s.target->transform().position().x, x + 1);
  s.Touches({{2, Phase::Ended, {300, 100}}});
  EXPECT_FALSE(stick->touchStart);
  EXPECT_EQ(stick->leftTouch, 99);
  EXPECT_FALSE(s.Shown(s.base) || s.Shown(s.knob));
  EXPECT_FLOAT_EQ(s.KnobFromBase(), 0);
  const float stopped = s.target->transform().position().x;
  s.Steps(10);
  EXPECT_FLOAT_EQ(s.target->transform().position().x, stopped);
}

TEST(MovementJoystickTest, ATouchWithoutMovingNeverDrags) {
  Sticks s;
  movementJoystick* stick = s.TouchStick();
  s.Touches({{0, Phase::Began, {200, 200}}});
  // Holding still is not a Moved phase, so touchStart stays false and the target stays where it
  // is.
  s.Touches({{0, Phase::Stationary, {200, 200}}});
  s.Touches({{0, Phase::Ended, {200, 200}}});
  EXPECT_FALSE(stick->touchStart);
  EXPECT_FLOAT_EQ(glm::length(s.target->transform().position()), 0);
}

TEST(MovementControlerTest, TheMouseDragsAtFiveUnitsASecondWithTheKnobAtMostOneFromTheBase) {
  Sticks s;
  movementControler* stick = s.MouseStick();
  s.Mouse(true, {960, 540});
  EXPECT_NEAR(glm::length(ToVec2(s.base->transform().position())), 0, 1e-4);
  EXPECT_TRUE(s.Shown(s.base));
  // 200 pixels up is 200 / 108 = 1.85 world units, beyond the knob's reach, so the distance
  // checked below is the limit of 1 and not the raw drag.
  s.Mouse(true, {960, 740});
  EXPECT_TRUE(stick->touchStart);
  // Read after the drag has begun, so that any movement from that frame is not counted in the one
  // second measured.
  const float y = s.target->transform().position().y;
  s.Seconds(1);
  EXPECT_NEAR(s.target->transform().position().y - y, 5, 0.01f);
  EXPECT_NEAR(s.KnobFromBase(), 1, 1e-4);
  s.Mouse(false, {960, 740});
  EXPECT_FALSE(stick->touchStart);
  s.Steps(1);  // sampled in the frame tick, applied in the next physics tick
  EXPECT_FALSE(s.Shown(s.base) || s.Shown(s.knob));
  EXPECT_FLOAT_EQ(s.KnobFromBase(), 0);
}

TEST(MovementControlerTest, TheTargetMovesInItsOwnAxes) {
  Sticks s;
  s.MouseStick();
  // Set before the drag; a stick that moved the target along the world's axes would end near (5,
  // 0) instead of (0, 5).
  s.target->transform().set_rotation(RotationZ(90));
  s.Mouse(true, {500, 500});
  s.Mouse(true, {600, 500});  // to the right on the screen
  s.Seconds(1);
  // The target's own right is the world's up.
  EXPECT_NEAR(s.target->transform().position().y, 5, 0.01f);
  EXPECT_NEAR(s.target->transform().position().x, 0, 1e-3);
}

}  // namespace
}  // namespace emberfall
