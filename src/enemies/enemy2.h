#pragma once
// The drill enemy: wanders like the ranged enemy; in reach it walks up to the player, winds
// up, then charges with its trail shown. Its drill child hurts the player on every physics step
// of contact; after the drill has stuck for a while the enemy backs off and winds up again.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class Body;
class HealthBar;

class Enemy2 : public Behaviour {
 public:
  int maxHealth = 100;
  int currentHealth = 0;
  Handle<GameObject> deathEffect;
  Handle<HealthBar> healthBar;
  Handle<GameObject> textDamage2;
  bool go = false;  // a charge is under way
  float speed = 0;
  float boostSpeed = 0;
  float speedAwal = 0;
  float speedBoost = 0;
  float JarakBerhentiMengejar = 0;
  float mengejarPadaJarak = 0;
  float goneRange = 0;
  float boostTime = 0;             // wind-up length
  float boostTimeGO = 0;           // longest charge
  float waktuLamaBorMenancap = 0;  // stuck time before backing off
  float waitingTime = 0;           // wind-up countdown
  float waitingTimeB = 0;          // charge countdown
  float waitingTimeC = 0;          // stuck countdown
  Handle<GameObject> player;
  Handle<Body> rb;
  Handle<GameObject> moveSpot;
  float minX = 4, maxX = 4, minY = 4, maxY = 4;
  float startposX = 0, startposY = 0;
  float waitTime = 0;
  float startWaitTime = 0;
  bool newPosMoveSpot = true;
  bool deathByLava = false;
  bool die = false;
  Handle<GameObject> bor;  // the drill child
  bool mundurHbsHit = false;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnPhysics() override;
  void OnCollisionStay(Collider& other) override;

  /// One hit, as the ranged enemy takes it.
  void TakeDamage2(int damage);

 private:
  void Die();
  void EndCharge();
  void ShowTrail(bool shown);
  void MoveToward(Vec3 target, float step);
  void NewWanderTarget();
  void NewWanderCentre();
  /// After an engagement, the place where the enemy now stands becomes its wander centre.
  void WanderFromHereIfAsked();
  void WanderStep();
};

/// The drill: a trigger that hurts the player on every physics step of overlap.
class EnemyBor : public Behaviour {
 public:
  int damage = 15;
  Handle<GameObject> hitEffect;
  bool HitPlayer = false;

  void Fields(FieldList& f) override {
    f.Add("damage", damage, kHealthRange);
    f.Add("hitEffect", hitEffect);
    f.Add("HitPlayer", HitPlayer);
  }
  void OnStart() override { HitPlayer = false; }
  void OnTriggerStay(Collider& other) override;
};

}  // namespace emberfall
