#pragma once
// A small arena for the room, key, boss and zone tests: the run state and a player that stands
// still unless moved, and plain objects with trigger areas and sprites built in place.

#include <string>
#include <vector>

#include "enemies/enemy.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/sprite_renderer.h"
#include "support/arena_world.h"

namespace emberfall::test {

class LevelArena : public ArenaWorld {
 public:
  LevelArena() : ArenaWorld(5) { Start({0, 0}); }

  /// An object with a sprite renderer (white) at (x, y).
  GameObject* Sprite(const std::string& name, Vec2 at) {
    GameObject* o = world->CreateObject(name);
    o->transform().set_position({at.x, at.y, 0});
    o->Add<SpriteRenderer>()->color = {1, 1, 1, 1};
    return o;
  }
  /// A sprite with a static trigger box of `size` around (x, y).
  GameObject* Area(const std::string& name, Vec2 at, Vec2 size) {
    GameObject* o = Sprite(name, at);
    auto* c = o->Add<BoxCollider>();
    c->set_size(size);
    c->set_is_trigger(true);
    return o;
  }
  /// A plain enemy stand-in: a rig with a child, no behaviour.
  GameObject* Dummy(Vec2 at) {
    GameObject* rig = world->CreateObject("Dummy Rig");
    rig->transform().set_position({at.x, at.y, 0});
    world->CreateObject("Dummy", rig);
    return rig;
  }
  /// A real ranged enemy (its rig) that stands still, far from the player's reach.
  GameObject* Ranged(Vec2 at) {
    GameObject* rig = Spawn("EnemyRanged", at);
    if (auto* e = Mover(rig)->Get<Enemy>()) {
      e->speed = 0;
      e->mengejarPadaJarak = 0;
    }
    return rig;
  }
  /// The spawn/hit effect template used by the fixtures (it has a particle emitter).
  GameObject* Effect() { return Template("HitEffect"); }

  /// True once the object is destroyed or about to be (through a handle: it may be freed).
  static bool Gone(const Handle<GameObject>& h) {
    GameObject* o = h.get();
    return !o || o->destroy_requested();
  }
  static Color ColorOf(GameObject* o) { return o->Get<SpriteRenderer>()->color; }

  std::string effect_name = "Hit Effect";
  std::vector<Vec3> effects;

 protected:
  void OnSpawn(const GameObject& o) override {
    ArenaWorld::OnSpawn(o);
    if (o.name() == effect_name) effects.push_back(o.transform().position());
  }
};

}  // namespace emberfall::test
