#pragma once
// A small arena of the game's content for the enemy, pickup and hazard tests: the generator
// seeded, the sound catalogue, and on request the run state with its HUD, the real player and
// plain colliders to meet; damage numbers are counted as they appear.

#include <cstdint>
#include <string>

#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "support/game_world.h"

namespace emberfall::test {

class ArenaWorld : public GameWorld {
 public:
  explicit ArenaWorld(uint64_t seed) {
    Seed(seed);
    SpawnCatalogue();
  }

  /// The run state and the player at (x, y), both started; the run's weapon is `weapon`. The
  /// player has no sticks: tests move it themselves.
  Player* Start(Vec2 at = {0, 0}, const std::string& weapon = "SenjataBiru") {
    SpawnRunState(weapon);
    SpawnPlayer(at, Sticks::None);
    Steps(1);
    return player->Get<Player>();
  }
  /// Moves the player there at once.
  void MovePlayer(Vec2 to) { player->Get<Body>()->SetPosition(to); }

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

  /// Damage numbers spawned so far.
  int damage_texts = 0;

 protected:
  void OnSpawn(const GameObject& o) override {
    if (o.name() == "Damage Text") ++damage_texts;
  }
};

/// The arena of the pickup, hazard, spawner and path tests (their numbers hold for seed 11).
class Arena : public ArenaWorld {
 public:
  Arena() : ArenaWorld(11) {}
};

/// The arena of the enemy and weapon-effect tests (their numbers hold for seed 7).
class EnemyArena : public ArenaWorld {
 public:
  EnemyArena() : ArenaWorld(7) {}
};

/// The object carrying the enemy behaviour inside a rig (the rig's first child).
inline GameObject* Mover(GameObject* rig) { return rig ? rig->child(0) : nullptr; }

/// Places an enemy's moving object exactly at (x, y); its body follows before the next step.
inline void PlaceAt(GameObject* mover, Vec2 at) { mover->transform().set_position({at.x, at.y, 0}); }

}  // namespace emberfall::test
