/*
 * The shot copies damage and weapon name from the player's current weapon at start, then settles
 * its end in two ways. The frame step keeps asking for the parent root's removal after the bullet
 * lifetime, and a trigger touch on a known tag goes through Burst. Burst destroys this child at
 * once, while the root waits out its lifetime.
 */
#include "combat/bullet.h"

#include "combat/level_manager.h"
#include "combat/shooting.h"
#include "combat/weapon.h"
#include "enemies/damage_by_tag.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_emitter.h"
#include "presentation/audio_manager.h"

namespace emberfall {

void bullet::Fields(FieldList& f) {
  f.Add("hitEffect", hitEffect);
  f.Add("waktuPeluruHilang", waktuPeluruHilang, kSecondsRange);
  f.Add("damage", damage, kHealthRange);
  f.Add("player", player);
  f.Add("namaSenjata", namaSenjata);
}

Weapon* bullet::CurrentWeapon(GameObject* p) {
  shooting* controller = p ? p->Get<shooting>() : nullptr;
  return controller ? controller->currentWeapon : nullptr;
}

// Damage is fixed here, so a weapon change in flight does not alter it. With no weapon found, the
// values from the data file stay.
void bullet::OnStart() {
  GameObject* p = world().FindWithTag("Player");
  if (Weapon* w = CurrentWeapon(p)) {
    damage = w->damage;
    namaSenjata = w->name();
  }
  player = p;
}

void bullet::OnFrame() {
  GameObject* root = game_object().parent();
  Color hit;
  if (namaSenjata == "SenjataPink") {
    hit = {1, 0.6853685f, 0.1084906f, 1};
  } else if (namaSenjata == "SenjataBiru") {
    hit = {0, 1, 0.8721261f, 1};
  } else {
    world().Destroy(root, waktuPeluruHilang);
    return;
  }
  // The lifetime, unlike the damage, follows the weapon held now; with none, the last value stays.
  if (Weapon* w = CurrentWeapon(player.get())) waktuPeluruHilang = w->waktuPeluruHilang;
  // Changes the template: every hit effect spawned later takes this colour.
  if (GameObject* effect = hitEffect.get())
    if (auto* emitter = effect->Get<ParticleEmitter>()) emitter->startColor = hit;
  world().Destroy(root, waktuPeluruHilang);
}

void bullet::OnTriggerEnter(Collider& other) {
  GameObject& target = other.game_object();
  const std::string& tag = target.tag();
  if (tag == "Enemy" || tag == "Enemy2" || tag == "Enemy2Patchfinder" || tag == "Boss") {
    Burst(&target, tag, true);
  } else if (tag == "EnemyBullet") {
    // Pink shots fly through enemy bullets. The run state's weapon decides this, not namaSenjata;
    // without a run the shot bursts.
    LevelManager* run = LevelManager::lvlmanager.get();
    const bool pink = run && run->wp && run->wp->name() == "SenjataPink";
    if (!pink) Burst(nullptr, tag, false);
  } else if (tag == "Wall") {
    Burst(nullptr, tag, false);
  }
}

void bullet::Burst(GameObject* receiver, const std::string& tag, bool deal_damage) {
  PlaySound("HitSenjataBiru");
  GameObject* effect = nullptr;
  if (GameObject* t = hitEffect.get())
    effect = world().Spawn(*t, game_object().transform().position(), kIdentityRotation);
  if (deal_damage && receiver) DamageByTag(*receiver, damage);
  // The effect is a separate object, so it needs its own removal, 0.8 seconds on.
  if (effect) world().Destroy(effect, 0.8f);
  // A burst in the first physics step comes before the first frame tick, which asks for the
  // root's removal; ask here too (the earliest request stands), or the root would stay for ever.
  if (GameObject* root = game_object().parent()) {
    float lifetime = waktuPeluruHilang;
    if (namaSenjata == "SenjataPink" || namaSenjata == "SenjataBiru")
      if (Weapon* w = CurrentWeapon(player.get())) lifetime = w->waktuPeluruHilang;
    world().Destroy(root, lifetime);
  }
  world().Destroy(&game_object());
}

}  // namespace emberfall
