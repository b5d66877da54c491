#pragma once
// A headless world with the game's systems and data for the arena tests: the sound catalogue,
// the run state with its HUD, the real player, plain obstacles, and the log of traced sounds
// and spawns. Physics is driven step by step, so counts per step are exact.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/game_world.h"
#include "app/type_setup.h"
#include "app/world_setup.h"
#include "combat/level_manager.h"
#include "combat/player.h"
#include "combat/weapon.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/io/app_paths.h"
#include "platform/physics/body.h"

namespace emberfall::test {

class Arena : public GameWorld {
 public:
  Arena() {
    GameRandom().Seed(11);
    Spawn("AudioCatalogue", {0, 0});
  }

  /// The run state and the player at (x, y), both started; the run's weapon is `weapon`.
  Player* Start(Vec2 at = {0, 0}, const std::string& weapon = "SenjataBiru") {
    GameObject* t = Template("RunState");
    t->Get<LevelManager>()->wp = Record(weapon);
    run_state = world->Spawn(*t);
    player = Spawn("Player", at);
    Steps(1);
    return player->Get<Player>();
  }
  LevelManager* run() const { return LevelManager::lvlmanager.get(); }
  /// Moves the player there at once.
  void MovePlayer(Vec2 to) { player->Get<Body>()->SetPosition(to); }

  /// `n` frames of exactly one physics step each.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      world->input().BeginFrame();
      world->Frame(world->clock().fixed_delta);
    }
  }
  /// Frames for `seconds` of game clock.
  void Seconds(float seconds) { Steps(static_cast<int>(seconds / world->clock().fixed_delta + 0.5f)); }
  size_t Tagged(const std::string& tag) const { return world->FindAllWithTag(tag).size(); }

  GameObject* run_state = nullptr;
  GameObject* player = nullptr;
};

}  // namespace emberfall::test
