#include "enemies/lava.h"

#include "combat/player.h"
#include "enemies/enemy.h"
#include "enemies/enemy2.h"
#include "enemies/path_enemies.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_emitter.h"

namespace emberfall {

void Lava::Fields(FieldList& f) {
  f.Add("hitEffect", hitEffect);
  f.Add("lavaDamage", lavaDamage, kHealthRange);
}

void Lava::OnFrame() {
  // The enemies recolour their impact templates orange; a template shared with the lava is
  // white again on every frame.
  if (GameObject* t = hitEffect.get())
    if (auto* emitter = t->Get<ParticleEmitter>()) emitter->startColor = {1, 1, 1, 1};
}

GameObject* Lava::Effect(Vec3 at) {
  GameObject* t = hitEffect.get();
  return t ? world().Spawn(*t, at, kIdentityRotation) : nullptr;
}

void Lava::OnTriggerStay(Collider& other) {
  GameObject& target = other.game_object();
  const std::string& tag = target.tag();
  const Vec3 where = target.transform().position();
  if (tag == "Player") {
    GameObject* effect = Effect(where);
    if (auto* p = target.Get<Player>()) p->TakeDamage(lavaDamage);  // no critical hits on the player
    if (effect) world().Destroy(effect, 0.8f);
  }
  GameObject* effect = nullptr;
  if (tag == "Enemy") {
    effect = Effect(where);
    if (auto* e = target.Get<Enemy>()) {
      e->deathByLava = true;  // set before the hit, so a death by this very step credits nothing
      e->TakeDamage(lavaDamage);
    }
  } else if (tag == "Enemy2Patchfinder") {
    // The path-following enemy's impact shows at the lava itself.
    effect = Effect(game_object().transform().position());
    if (auto* e = target.Get<EnemyPatchfinder>()) {
      e->deathByLava = true;  // before the hit, as for the others
      e->TakeDamage(lavaDamage);
    }
  } else if (tag == "Enemy2") {
    effect = Effect(where);
    if (auto* e = target.Get<Enemy2>()) {
      e->deathByLava = true;
      e->TakeDamage2(lavaDamage);
    }
  } else {
    return;
  }
  if (effect) world().Destroy(effect, 0.8f);
}

}  // namespace emberfall
