#pragma once
// A headless world with the game's systems and data for enemy tests: the real templates, a
// player and the run state where a test wants them, a few plain colliders to meet, and the log.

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
#include "enemies/enemy.h"
#include "enemies/enemy2.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/io/app_paths.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/ui/joystick.h"

namespace emberfall::test {

class EnemyArena : public GameWorld {
 public:
  EnemyArena() {
    GameRandom().Seed(7);
    Spawn("AudioCatalogue", {0, 0});  // sounds are played (and traced) through it
  }

  /// The run state with `weapon` as the run's weapon; it claims the live run state at its start.
  LevelManager* SpawnRunState(const std::string& weapon = "SenjataBiru") {
    GameObject* t = Template("RunState");
    auto* record = dynamic_cast<Weapon*>(loader->FindRecord(weapon));
    EXPECT_NE(record, nullptr) << weapon;
    t->Get<LevelManager>()->wp = record;
    run_state = world->Spawn(*t);
    return run_state->Get<LevelManager>();
  }
  /// The real player at (x, y), its sticks wired to the run state's when there is one.
  Player* SpawnPlayer(Vec2 at = {0, 0}) {
    player = Spawn("Player", at);
    auto* p = player->Get<Player>();
    if (run_state) {
      p->joystick = run_state->FindChild("Controls/Move Stick")->Get<Joystick>();
      p->joystickFire = run_state->FindChild("Controls/Fire Stick")->Get<Joystick>();
    }
    return p;
  }
  /// A plain object with a collider: a static box, or with `dynamic` a trigger circle on a body.
  GameObject* Collider(const std::string& tag, int layer, Vec2 at, bool dynamic = false) {
    GameObject* o = world->CreateObject(tag.empty() ? "Thing" : tag);
    o->set_tag(tag.empty() ? "Untagged" : tag);
    o->set_layer(layer);
    o->transform().set_position({at.x, at.y, 0});
    if (dynamic) {
      auto* body = o->Add<Body>();
      body->set_mass(1);
      auto* c = o->Add<CircleCollider>();
      c->set_is_trigger(true);
      c->set_radius(0.3f);
    } else {
      o->Add<BoxCollider>()->set_size({1, 1});
    }
    return o;
  }

  /// `n` frames of 1/60 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      world->input().BeginFrame();
      world->Frame(1 / 60.f);
    }
  }
  LevelManager* run() const { return LevelManager::lvlmanager.get(); }

  GameObject* run_state = nullptr;
  GameObject* player = nullptr;
  int damage_texts = 0;

 protected:
  void OnSpawn(const GameObject& o) override {
    if (o.name() == "Damage Text") ++damage_texts;
  }
};

/// The object carrying the enemy behaviour inside a rig (the rig's first child).
inline GameObject* Mover(GameObject* rig) { return rig ? rig->child(0) : nullptr; }

/// Places an enemy's moving object exactly at (x, y); its body follows before the next step.
inline void PlaceAt(GameObject* mover, Vec2 at) { mover->transform().set_position({at.x, at.y, 0}); }

}  // namespace emberfall::test
