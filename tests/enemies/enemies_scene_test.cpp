// The enemies as authored: their rigs, where the play scene puts them and its laser, and a
// picture of a fight taken by the headless runner.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "combat/health_bar.h"
#include "combat/laser.h"
#include "enemies/enemy.h"
#include "enemies/enemy2.h"
#include "platform/render/line_renderer.h"
#include "support/arena_world.h"

namespace emberfall::test {
namespace {

bool Below(const GameObject* o, const GameObject* ancestor) {
  for (const GameObject* at = o ? o->parent() : nullptr; at; at = at->parent())
    if (at == ancestor) return true;
  return false;
}

// Health bar, fire point and drill ride the moving object; the move spot is the rig's own child
// and stays where it was put while the enemy walks; death takes them all.
TEST(EnemyRigs, BarFirePointAndDrillGoWithTheEnemyAndTheMoveSpotStays) {
  for (const char* templ : {"EnemyRanged", "EnemyDrill"}) {
    SCOPED_TRACE(templ);
    EnemyArena arena;
    arena.SpawnRunState();
    arena.SpawnPlayer({0, 0});
    GameObject* rig = arena.Spawn(templ, {12, 0});
    GameObject* mover = Mover(rig);
    auto* ranged = mover->Get<Enemy>();
    auto* drill = mover->Get<Enemy2>();
    GameObject* bar = ranged ? &ranged->healthBar->game_object() : &drill->healthBar->game_object();
    GameObject* spot = ranged ? ranged->moveSpot.get() : drill->moveSpot.get();
    GameObject* front = ranged ? ranged->titikMenembak.get() : drill->bor.get();
    ASSERT_TRUE(Below(bar, mover));
    ASSERT_TRUE(Below(front, mover));
    ASSERT_EQ(spot->parent(), rig);
    EXPECT_EQ(rig->transform().position(), Vec3(12, 0, 0));
    arena.Frames(1);
    const Vec3 spot_at = spot->transform().position();
    arena.Frames(30);  // engaged: it walks toward the player
    const Vec3 at = mover->transform().position();
    EXPECT_LT(at.x, 11.8f);
    EXPECT_EQ(rig->transform().position(), Vec3(12, 0, 0)) << "the container stays put";
    EXPECT_EQ(spot->transform().position(), spot_at);
    EXPECT_NEAR(Distance2D(bar->transform().position(), at), 0, 1e-4f);
    const Vec3 ahead = front->transform().position() - at;
    EXPECT_GT(glm::dot(ahead, mover->transform().up()), 0.5f) << "in front, along the up axis";
    EXPECT_LT(mover->transform().up().x, -0.99f) << "facing the player";

    Handle<GameObject> gone[] = {rig, bar, spot, front};
    if (ranged)
      ranged->TakeDamage(1000);
    else
      drill->TakeDamage2(1000);
    arena.Frames(1);
    for (auto& h : gone) EXPECT_FALSE(h);
    EXPECT_EQ(arena.run()->point, 1);
  }
}

// The player's weapon finds its fire points by name in the whole scene: enemies placed before the
// player must not be taken for them.
TEST(EnemyRigs, ThePlayersShotsLeaveFromThePlayerWithEnemiesAround) {
  EnemyArena arena;
  arena.Spawn("EnemyRanged", {30, 10});
  arena.Spawn("EnemyDrill", {30, -10});
  arena.SpawnRunState("SenjataApi");
  arena.SpawnPlayer({0, 0});
  arena.Frames(1);
  arena.world->input().SetStick(StickRole::Fire, {0, 1});
  arena.Frames(1);
  GameObject* flame = arena.world->FindByName("Flame");
  ASSERT_NE(flame, nullptr);
  EXPECT_LT(Distance2D(flame->transform().position(), arena.player->transform().position()), 1.5f);
}

class PlaySceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(arena_.world->LoadSceneNow(5));
    arena_.Frames(2);
  }
  EnemyArena arena_;
};

// Each wander box lies outside the enemy's chase range from the player's start, so the fight
// begins when the player walks toward them, not in the first second.
TEST_F(PlaySceneTest, EnemiesOfBothKindsWanderOutOfReachOfThePlayersStart) {
  auto nearest = [](float cx, float cy, float minX, float maxX, float minY, float maxY) {
    const float x = std::clamp(0.0f, cx - minX, cx + maxX), y = std::clamp(0.0f, cy - minY, cy + maxY);
    return std::hypot(x, y);
  };
  const auto& ranged = arena_.world->FindAllWithTag("Enemy");
  const auto& drills = arena_.world->FindAllWithTag("Enemy2");
  EXPECT_GE(ranged.size(), 2u);
  EXPECT_GE(drills.size(), 2u);
  for (GameObject* o : ranged) {
    const Enemy* e = o->Get<Enemy>();
    EXPECT_GT(nearest(e->startposX, e->startposY, e->minX, e->maxX, e->minY, e->maxY), e->mengejarPadaJarak)
        << o->Path();
  }
  for (GameObject* o : drills) {
    const Enemy2* e = o->Get<Enemy2>();
    EXPECT_GT(nearest(e->startposX, e->startposY, e->minX, e->maxX, e->minY, e->maxY), e->mengejarPadaJarak)
        << o->Path();
  }
}

TEST_F(PlaySceneTest, APlayerWhoStaysAtTheStartIsLeftAlone) {
  arena_.Frames(30 * 60);
  const GameObject* player = arena_.world->FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Get<Player>()->currentHealth, 100);
  EXPECT_EQ(arena_.Count("sound ShootEnemy"), 0);
  EXPECT_EQ(arena_.world->FindAllWithTag("Enemy").size() + arena_.world->FindAllWithTag("Enemy2").size(), 9u);
}

TEST_F(PlaySceneTest, TheLaserBeamCrossesTheArenaToTheNorthWall) {
  auto* laser = arena_.world->FindFirst<Laser>();
  ASSERT_NE(laser, nullptr);
  const Vec3 from = laser->m_lineRenderer->WorldPosition(0), to = laser->m_lineRenderer->WorldPosition(1);
  EXPECT_NEAR(from.x, to.x, 1e-4f);
  EXPECT_LT(from.y, -15);
  EXPECT_NEAR(to.y, 16, 1e-3f) << "the north wall's inner face";
}

// The play scene with the flame thrower as the run's weapon, played by the runner with a walk
// toward the north-east enemies: both kinds are alive in the picture at 4 s and the flame burns.
// The picture is for looking at; what it shows is checked through the state dump and the log.
TEST(PlaySceneFight, ARunnerPictureOfTheFlameAmongBothEnemyKinds) {
  char pattern[] = "/tmp/emberfall-enemies-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  nlohmann::json scene =
      nlohmann::json::parse(std::ifstream(std::string(EMBERFALL_DATA_DIR) + "/scenes/combat.json"));
  for (auto& o : scene["objects"])
    if (o.value("template", "") == "RunState") o["set"]["."]["LevelManager"]["wp"] = "SenjataApi";
  std::ofstream(dir / "flame.json") << scene.dump(1);

  const std::string command =
      std::string(EMBERFALL_SIM_PATH) + " --scene-file " + (dir / "flame.json").string() +
      " --seconds 4.1 --input " + EMBERFALL_TEST_DIR + "/enemies/fixtures/walk_and_burn.txt" +
      " --screenshot " + (dir / "fight.png").string() + "@4 --dump-state " + (dir / "dump.json").string() +
      " --trace sound,spawn --log " + (dir / "log.txt").string() + " --data-dir " + dir.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::ifstream png(dir / "fight.png", std::ios::binary);
  char signature[8] = {};
  png.read(signature, 8);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  EXPECT_GT(std::filesystem::file_size(dir / "fight.png"), 50000u);
  const nlohmann::json dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
  EXPECT_EQ(dump["run"]["wp"], "SenjataApi");
  EXPECT_GE(dump["tags"].value("Enemy", 0), 1);
  EXPECT_GE(dump["tags"].value("Enemy2", 0), 1);
  EXPECT_FALSE(dump["player"].is_null()) << "the player lives";
  std::stringstream log;
  log << std::ifstream(dir / "log.txt").rdbuf();
  EXPECT_NE(log.str().find("sound ShootSenjataApi"), std::string::npos);
  EXPECT_NE(log.str().find("spawn Flame"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace emberfall::test
