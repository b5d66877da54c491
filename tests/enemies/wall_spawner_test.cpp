// Obstacles in a small arena: the spawner drops them at a fixed interval on a circle around the
// player, and each one cleans itself up once the player is far.

#include "enemies/wall_spawner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/type_setup.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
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

// Past the physics body budget the spawner drops nothing more, with one warning, instead of
// piling bodies into the physics world until it fails.
TEST(ObstacleBudgetTest, ASpawnerPastTheBudgetSpawnsNothingMoreWithOneWarning) {
  RegisterAllTypes();
  World world;
  PhysicsWorld* physics = world.AddSystem(std::make_unique<PhysicsWorld>());
  physics->set_body_budget(4);
  GameObject* player = world.CreateObject("Player");
  player->set_tag("Player");
  GameObject* crate = world.CreateObject("Crate");  // the template, a crate out of the way
  crate->transform().set_position({100, 100, 0});
  crate->Add<BoxCollider>()->set_size({1.2f, 1.2f});
  auto* spawner = world.CreateObject("Obstacle Spawner")->Add<WallSpawner>();
  spawner->spawnRadius = 3;
  spawner->delayTimeSpawn = 0.02f;
  spawner->wall = {crate};
  EXPECT_EQ(PhysicsWorld::BodiesFor(*crate), 1);
  std::vector<std::string> warnings;
  const LogSink previous = SetLogSink([&](LogLevel level, std::string_view text) {
    if (level != LogLevel::Info) warnings.emplace_back(text);
  });
  for (int i = 0; i < 30; ++i) world.Frame(world.clock().fixed_delta);
  SetLogSink(previous);
  EXPECT_EQ(physics->body_count(), 4);
  int crates = 0;
  for (GameObject* root : world.Roots()) crates += root->name() == "Crate";
  EXPECT_EQ(crates, 4) << "the template and three copies: no copy without a body";
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Crate: refused to spawn it: it needs 1 physics bodies and the world holds 4"),
            std::string::npos)
      << warnings[0];
}

}  // namespace
}  // namespace emberfall::test
