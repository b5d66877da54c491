#pragma once
// The boss: three body parts, each with its own health and bar, each dying on its own with a
// kill; the boss as a whole goes when all three are gone. While it lives it fires volleys of
// four bullets, and its bullets and spikes hurt the player on contact.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class HealthBar;

class BossHealth : public Behaviour {
 public:
  std::vector<Handle<GameObject>> bodyBoss = std::vector<Handle<GameObject>>(3);

  void Fields(FieldList& f) override;
  void OnFrame() override;
};

/// One body part (tag "Boss"): the boss's damage entry for every attacker.
class BossBodyHealth : public Behaviour {
 public:
  int maxHealth = 200;
  int currentHealth = 0;
  Handle<GameObject> deathEffect;
  Handle<HealthBar> healthBar;
  Handle<GameObject> textDamage2;
  bool die = false;

  void Fields(FieldList& f) override;
  void OnStart() override;
  /// One hit: critical roll, damage number, health bar; dies at 0 or below (once).
  void TakeDamage(int damage);

 private:
  void Die();
};

class BossShooting : public Behaviour {
 public:
  float kecepatanPeluru = 0;
  Handle<GameObject> titikMenembak1, titikMenembak2, titikMenembak3, titikMenembak4;
  float nextTimeOfFire = 0;
  float fireRate = 0;
  Handle<GameObject> bulletPrefab;

  void Fields(FieldList& f) override;
  void OnFrame() override;

 private:
  void shooting();
};

/// Contact damage of the boss's bullets and spikes.
class TembakDanTusukanBoss : public Behaviour {
 public:
  Handle<GameObject> hitEffek;
  int damage = 20;

  void Fields(FieldList& f) override;
  void OnTriggerEnter(Collider& other) override;
};

/// Removes its object `lifetime` seconds after its start step (the boss's bullets fly that long).
class DestroyAfter : public Behaviour {
 public:
  float lifetime = 1;

  void Fields(FieldList& f) override;
  void OnStart() override;
};

}  // namespace emberfall
