#pragma once
// The ranged enemy: wanders while the player is far, then approaches, closes in while shooting,
// holds and shoots, and backs away fast when the player comes too close. Dies once, crediting
// a kill unless lava touched it; removes its rig when left far behind.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class Body;
class HealthBar;

class Enemy : public Behaviour {
 public:
  int maxHealth = 100;
  int currentHealth = 0;
  Handle<GameObject> deathEffect;
  Handle<HealthBar> healthBar;
  Handle<GameObject> textDamage2;
  float speed = 0;
  float boostSpeed = 0;
  float speedAwal = 0;
  float speedBoost = 0;
  float JarakBerhentiMengejar = 0;  // stop distance
  float JarakMundurJagaJarak = 0;   // keep-distance radius
  float mengejarPadaJarak = 0;      // chase range
  float goneRange = 0;              // despawn range
  float startTimeBtwShots = 0;
  float timeBtwShots = 0;
  float kecepatanPeluru = 20;
  Handle<GameObject> titikMenembak;
  Handle<GameObject> shot;
  Handle<GameObject> player;
  bool shootMode = false;
  Handle<Body> rb;
  Handle<GameObject> moveSpot;
  float minX = 4, maxX = 4, minY = 4, maxY = 4;
  float startposX = 0, startposY = 0;
  float waitTime = 0;
  float startWaitTime = 0;
  bool newPosMoveSpot = true;
  bool jalanKeTengah = false;
  bool deathByLava = false;
  bool die = false;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnPhysics() override;
  void OnCollisionStay(Collider& other) override;

  /// One hit: critical roll, damage number, health bar; dies at 0 (once).
  void TakeDamage(int damage);

 private:
  void shoot();
  void Die();
  void MoveToward(Vec3 target, float step);
  void NewWanderTarget();
  void Wander();
};

/// The ranged enemy's shot: hurts the player, bursts on walls and player bullets, flies on
/// through everything else.
class EnemyBullet : public Behaviour {
 public:
  float WaktuPeluruHilang = 2;
  Handle<GameObject> hitEffect;
  int damage = 35;

  void Fields(FieldList& f) override {
    f.Add("WaktuPeluruHilang", WaktuPeluruHilang, kSecondsRange);
    f.Add("hitEffect", hitEffect);
    f.Add("damage", damage, kHealthRange);
  }
  void OnStart() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace emberfall
