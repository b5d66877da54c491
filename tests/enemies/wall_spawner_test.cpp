// Obstacles in a small arena: the spawner drops them at a fixed interval on a circle around the
// player, and each one cleans itself up once the player is far.

#include "enemies/wall_spawner.h"

#include <gtest/gtest.h>

#include "support/arena_world.h"

namespace emberfall::test {
namespace {

class ObstacleTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(arena_.Start({0, 0}), nullptr); }
  Arena arena_;
};

TEST_F(ObstacleTest, TheSpawnerDropsOneAtOnceAndThenOneEveryOneAndAHalfSeconds) {
  GameObject* o = arena_.world->CreateObject("Wall Spawner");
  auto* spawner = o->Add<WallSpawner>();
  spawner->wall = {arena_.Template("Obstacle")};
  arena_.Steps(1);
  EXPECT_EQ(arena_.Tagged("Wall"), 1u) << "the first at the start step";
  // Due at 1.5, 3 and 4.5 s: looked at 0.1 s before and after each.
  float before = 1.4f;
  for (size_t expected : {2u, 3u, 4u}) {
    arena_.Seconds(before);
    EXPECT_EQ(arena_.Tagged("Wall"), expected - 1);
    arena_.Seconds(0.2f);
    EXPECT_EQ(arena_.Tagged("Wall"), expected);
    before = 1.3f;
  }
  for (GameObject* w : arena_.world->FindAllWithTag("Wall"))
    EXPECT_NEAR(Distance2D(w->transform().position(), {0, 0, 0}), 7, 1e-3f);
  arena_.player->SetActive(false);  // the player dies: no more obstacles, the old ones stay
  arena_.Seconds(6);
  EXPECT_EQ(arena_.Tagged("Wall"), 4u);
}

TEST_F(ObstacleTest, AnObstacleGoesOneSecondAfterThePlayerIsBeyondItsRange) {
  struct Case {
    float distance;
    bool removed;
  };
  for (const Case c : {Case{49.5f, false}, Case{50.5f, true}}) {
    arena_.MovePlayer({0, 0});
    Handle<GameObject> wall = arena_.Spawn("Obstacle", {-3, 0});
    arena_.Steps(2);
    arena_.MovePlayer({c.distance - 3, 0});
    arena_.Seconds(0.9f);
    EXPECT_NE(wall.get(), nullptr) << c.distance;
    arena_.MovePlayer({0, 0});  // once asked for, the removal stands
    arena_.Seconds(0.2f);
    EXPECT_EQ(wall.get() == nullptr, c.removed) << c.distance;
    if (GameObject* left = wall.get()) arena_.world->Destroy(left);
    arena_.Steps(1);
  }
}

}  // namespace
}  // namespace emberfall::test
