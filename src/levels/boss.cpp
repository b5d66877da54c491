/*
 * Runs the boss as separate pieces tied together by object lifetime. Each body part counts its own
 * damage and requests its own removal, while the boss object polls its part slots and goes once
 * they are empty. The volleys run on a game-clock timer, and contact damage sits in a behaviour of
 * its own.
 */
#include "levels/boss.h"

#include "combat/health_bar.h"
#include "combat/level_manager.h"
#include "combat/player.h"
#include "enemies/enemy_rig.h"
#include "levels/turn_on_enemy.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"

namespace emberfall {

void BossHealth::Fields(FieldList& f) { f.Add("bodyBoss", bodyBoss); }

void BossHealth::OnFrame() {
  // A part whose removal is already requested counts as gone, and so does a slot that was never
  // filled.
  for (const auto& part : bodyBoss)
    if (!SlotEmpty(part)) return;
  world().Destroy(&game_object());
}

void BossBodyHealth::Fields(FieldList& f) {
  f.Add("maxHealth", maxHealth, kHealthRange);
  f.Add("currentHealth", currentHealth, kHealthRange);
  f.Add("deathEffect", deathEffect);
  f.Add("healthBar", healthBar);
  f.Add("textDamage2", textDamage2);
  f.Add("die", die);
}

void BossBodyHealth::OnStart() {
  currentHealth = maxHealth;
  if (HealthBar* bar = healthBar.get()) bar->SetMaxHealth(maxHealth);
  // Here true means the part can still die; Die() clears it, so a further hit before the object is
  // removed credits no second kill.
  die = true;
}

void BossBodyHealth::TakeDamage(int damage) {
  if (TakeEnemyHit(game_object(), textDamage2.get(), healthBar.get(), currentHealth, damage) && die) Die();
}

void BossBodyHealth::Die() {
  if (LevelManager* run = LevelManager::lvlmanager.get()) run->AddKill();
  SpawnEffectAt(world(), deathEffect.get(), game_object().transform().position());
  world().Destroy(&game_object());
  die = false;
}

void BossShooting::Fields(FieldList& f) {
  f.Add("kecepatanPeluru", kecepatanPeluru, kSpeedRange);
  f.Add("titikMenembak1", titikMenembak1);
  f.Add("titikMenembak2", titikMenembak2);
  f.Add("titikMenembak3", titikMenembak3);
  f.Add("titikMenembak4", titikMenembak4);
  f.Add("nextTimeOfFire", nextTimeOfFire, kSecondsRange);
  f.Add("fireRate", fireRate, kRateRange);
  f.Add("bulletPrefab", bulletPrefab);
}

void BossShooting::OnFrame() {
  const float now = static_cast<float>(world().clock().time);
  // The rate is volleys per second: 4 gives one every 0.25 s. A rate of 0 or less holds fire,
  // which also keeps the division below from a zero rate.
  if (now < nextTimeOfFire || fireRate <= 0) return;
  shooting();
  nextTimeOfFire = now + 1 / fireRate;
}

void BossShooting::shooting() {
  GameObject* bullet = bulletPrefab.get();
  if (!bullet) return;
  for (GameObject* point :
       {titikMenembak1.get(), titikMenembak2.get(), titikMenembak3.get(), titikMenembak4.get()}) {
    if (!point) continue;
    GameObject* copy = world().Spawn(*bullet, point->transform().position(), point->transform().rotation());
    // Each bullet leaves along its own point's up axis, so turning a point aims its shot.
    if (Body* body = copy->Get<Body>()) body->AddImpulse(ToVec2(point->transform().up()) * kecepatanPeluru);
  }
}

void TembakDanTusukanBoss::Fields(FieldList& f) {
  f.Add("hitEffek", hitEffek);
  f.Add("damage", damage, kHealthRange);
}

void TembakDanTusukanBoss::OnTriggerEnter(Collider& other) {
  // This colours the template, so it has to come before the spawn below for the copy to carry it.
  SetEffectStartColor(hitEffek.get(), {1, 0.5899981f, 0, 1});
  GameObject& toucher = other.game_object();
  if (toucher.tag() != "Player") return;
  if (auto* p = toucher.Get<Player>()) p->TakeDamage(damage);
  if (GameObject* effect = hitEffek.get())
    world().Destroy(world().Spawn(*effect, game_object().transform().position(), kIdentityRotation), 0.5f);
}

void DestroyAfter::Fields(FieldList& f) { f.Add("lifetime", lifetime, kSecondsRange); }

void DestroyAfter::OnStart() { world().Destroy(&game_object(), lifetime); }

}  // namespace emberfall
