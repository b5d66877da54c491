// The two laser lines, which deal no damage: the beam ends where its ray meets a wall or runs its
// length, and the laser bullet shows its line only while fire is held.

#include "combat/laser.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/render/line_renderer.h"
#include "support/arena_world.h"

namespace emberfall::test {
namespace {

/// An emitter at (2, 1) turned by `degrees`, its fire point 0.3 ahead, its beam in world units.
struct Emitter {
  // The fire point is a child of the root and turns with it: at 0 degrees it lies at (2, 1.3), at
  // -90 degrees at (2.3, 1).
  Emitter(World& world, float degrees) {
    root = world.CreateObject("Emitter");
    root->transform().set_position({2, 1, 0});
    root->transform().set_rotation(RotationZ(degrees));
    point = world.CreateObject("Fire Point", root);
    point->transform().set_local_position({0, 0.3f, 0});
    line = world.CreateObject("Beam", root)->Add<LineRenderer>();
  }
  GameObject* root;
  GameObject* point;
  LineRenderer* line;
};

TEST(LaserBeam, EndsWhereItsRayHitsAWallOrRunsItsLengthFromTheFirePoint) {
  struct Case {
    const char* what;
    float degrees;
    bool wall;
    Vec2 end;
  };
  // The wall's centre is 5 units ahead and it is 1 thick, so its near face is 4.5 from the root: y
  // = 1 + 4.5 = 5.5, or x = 2 + 4.5 = 6.5. In the open the 30 units count from the fire point
  // instead, giving 31.3 or 32.3.
  const Case cases[] = {
      {"up at a wall", 0, true, {2, 5.5f}},
      {"up into the open", 0, false, {2, 1.3f + 30}},
      {"east at a wall", -90, true, {6.5f, 1}},
      {"east into the open", -90, false, {2.3f + 30, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case keeps an earlier wall out of the next ray.
    EnemyArena arena;
    Emitter e(*arena.world, c.degrees);
    if (c.wall) {
      const Vec3 ahead = e.root->transform().TransformPoint({0, 5, 0});
      GameObject* wall = arena.Collider("Wall", 13, {ahead.x, ahead.y});
      // Turned with the emitter so that the beam meets the wide side squarely and the 4.5 holds in
      // both directions.
      wall->transform().set_rotation(RotationZ(c.degrees));
      wall->Get<BoxCollider>()->set_size({4, 1});
    }
    auto* laser = arena.world->AddComponent<Laser>(*e.root);
    laser->laserFirePoint = e.point;
    laser->m_lineRenderer = e.line;
    arena.Frames(3);
    const Vec3 from = e.line->GetPosition(0), to = e.line->GetPosition(1);
    EXPECT_NEAR(from.x, c.degrees == 0 ? 2 : 2.3f, 1e-4f);
    EXPECT_NEAR(from.y, c.degrees == 0 ? 1.3f : 1, 1e-4f);
    EXPECT_NEAR(to.x, c.end.x, 1e-3f);
    EXPECT_NEAR(to.y, c.end.y, 1e-3f);
  }
}

TEST(LaserBullet, ShowsItsLineOnlyBetweenThePressAndTheReleaseOfFire1) {
  EnemyArena arena;
  Emitter e(*arena.world, -90);
  auto* laser = arena.world->AddComponent<LasserBullet>(*e.root);
  laser->distanceLasser = 10;
  laser->linerenderer = e.line;
  laser->firepoint = e.point;
  Input& input = arena.world->input();
  // Key changes go between BeginFrame and Frame, so that they belong to the frame about to be
  // played.
  auto frame = [&](std::function<void()> act) {
    input.BeginFrame();
    if (act) act();
    arena.world->Frame(1 / 60.f);
  };
  frame(nullptr);
  EXPECT_FALSE(e.line->enabled) << "hidden from the start";
  frame([&] { input.PressKey("Left Ctrl"); });
  EXPECT_TRUE(e.line->enabled);
  // No new press arrives here, so the line has to stay on from the key being held.
  frame(nullptr);
  EXPECT_TRUE(e.line->enabled) << "held";
  EXPECT_NEAR(e.line->GetPosition(0).x, 2.3f, 1e-4f);
  // 2.3 + 10 = 12.3; measured from the root it would end at 12.
  EXPECT_NEAR(e.line->GetPosition(1).x, 12.3f, 1e-4f) << "measured from the fire point";
  EXPECT_NEAR(e.line->GetPosition(1).y, 1, 1e-4f);
  frame([&] { input.ReleaseKey("Left Ctrl"); });
  EXPECT_FALSE(e.line->enabled);
  // Both key events fall in the same frame, and the release must win or the line would stay on
  // with no key down.
  frame([&] {
    input.PressKey("Left Ctrl");
    input.ReleaseKey("Left Ctrl");
  });
  EXPECT_FALSE(e.line->enabled) << "pressed and released in one frame";
}

}  // namespace
}  // namespace emberfall::test
