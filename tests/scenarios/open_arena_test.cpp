// The open arena as the bot meets it when it walks one way for five minutes: the floor goes on
// under everything that is ever spawned, no edge wall stands anywhere, and lava keeps coming.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/bot.h"
#include "combat/player.h"
#include "platform/render/tiled_floor.h"
#include "support/arena_scene.h"
#include "support/game_world.h"

namespace emberfall::test {
namespace {

struct Spawned {
  std::string name;
  Vec2 at;
  Vec2 player;  // where the player was then
};

const std::set<std::string> kSpawnerTemplates = {
    "Enemy Ranged",        "Enemy Drill",        "Obstacle",
    "Health Pickup",       "Weapon Pickup Blue", "Weapon Pickup Pink",
    "Weapon Pickup Flame", "Skill Pickup Dash",  "Skill Pickup Kebal"};

TEST(OpenArenaTest, FiveMinutesOfRoamingEastFindFloorUnderEverySpawnAndLavaAllTheWay) {
  GameWorld game;
  game.Seed(3);
  ASSERT_TRUE(game.world->LoadSceneNow(kArenaScene));
  game.Frames(1);
  GameObject* player = game.world->FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  Player* p = player->Get<Player>();
  std::vector<Spawned> spawned;
  game.world->on_spawn = [&](const GameObject& o) {
    if (kSpawnerTemplates.count(o.name()))
      spawned.push_back({o.name(), ToVec2(o.transform().position()), ToVec2(player->transform().position())});
  };
  const TiledFloor* floor = game.world->FindFirst<TiledFloor>();
  ASSERT_NE(floor, nullptr);

  Bot bot;
  bot.heading = {1, 0};
  int seconds_near_lava = 0, checks = 0;
  for (int frame = 0; frame < 300 * 60; ++frame) {
    p->currentHealth = p->maxHealth;  // the walk is the point here, not the fight
    game.world->input().BeginFrame();
    bot.Drive(*game.world, game.world->input());
    game.world->Frame(1 / 60.f);
    if (frame % 60 == 59) {
      ++checks;
      const Vec2 me = ToVec2(player->transform().position());
      for (GameObject* lava : game.world->FindAllWithTag("Lava"))
        if (glm::length(ToVec2(lava->transform().position()) - me) < 25) {
          ++seconds_near_lava;
          break;
        }
    }
  }
  const Vec2 end = ToVec2(player->transform().position());
  // Heading east, but drawn aside by pickups and pushed by enemies: how far east it gets shifts with
  // any change of the fight; that it went far does not.
  EXPECT_GT(glm::length(end), 150) << "the bot walked far (the old arena ended 60 from its middle)";
  EXPECT_GT(spawned.size(), 300u);
  int enemies = 0;
  for (const Spawned& s : spawned) {
    EXPECT_TRUE(floor->Covers(s.at)) << s.name << " at " << s.at.x << ", " << s.at.y;
    EXPECT_LT(glm::length(s.at - s.player), 25) << s.name << ": spawned around the player";
    enemies += s.name.rfind("Enemy", 0) == 0;
  }
  EXPECT_GT(enemies, 50);
  for (GameObject* wall : game.world->FindAllWithTag("Wall"))
    EXPECT_EQ(wall->name(), "Obstacle") << "only spawned obstacles stand in the open arena";
  EXPECT_GE(seconds_near_lava, checks * 3 / 10)
      << "lava within 25 units at " << seconds_near_lava << " of " << checks << " checks";
}

}  // namespace
}  // namespace emberfall::test
