/*
 * Runs the drill enemy as a set of branches picked on each frame from the 2D distance to the
 * object tagged "Player". Near the player it approaches, winds up or charges; farther out it
 * wanders, and beyond goneRange its rig is despawned. The charge and the drill talk through
 * HitPlayer: EnemyBor sets it during physics contact, and Enemy2::OnFrame reads it to time the
 * back-off. OnFrame moves the object, while OnPhysics just turns the body. Hits come in through
 * TakeDamage2 and end in Die.
 */
#include "enemies/enemy2.h"

#include "combat/health_bar.h"
#include "combat/player.h"
#include "combat/text_damage_handler2.h"
#include "enemies/enemy_rig.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/trail_renderer.h"
#include "presentation/audio_manager.h"

namespace emberfall {

void Enemy2::Fields(FieldList& f) {
  f.Add("maxHealth", maxHealth, kHealthRange);
  f.Add("currentHealth", currentHealth, kHealthRange);
  f.Add("deathEffect", deathEffect);
  f.Add("healthBar", healthBar);
  f.Add("textDamage2", textDamage2);
  f.Add("go", go);
  f.Add("speed", speed, kSpeedRange);
  f.Add("boostSpeed", boostSpeed, kSpeedRange);
  f.Add("speedAwal", speedAwal, kSpeedRange);
  f.Add("speedBoost", speedBoost, kSpeedRange);
  f.Add("JarakBerhentiMengejar", JarakBerhentiMengejar, kDistanceRange);
  f.Add("mengejarPadaJarak", mengejarPadaJarak, kDistanceRange);
  f.Add("goneRange", goneRange, kDistanceRange);
  f.Add("boostTime", boostTime, kSecondsRange);
  f.Add("boostTimeGO", boostTimeGO, kSecondsRange);
  f.Add("waktuLamaBorMenancap", waktuLamaBorMenancap, kSecondsRange);
  f.Add("waitingTime", waitingTime, kSecondsRange);
  f.Add("waitingTimeB", waitingTimeB, kSecondsRange);
  f.Add("waitingTimeC", waitingTimeC, kSecondsRange);
  f.Add("player", player);
  f.Add("rb", rb);
  f.Add("moveSpot", moveSpot);
  f.Add("minX", minX, kDistanceRange);
  f.Add("maxX", maxX, kDistanceRange);
  f.Add("minY", minY, kDistanceRange);
  f.Add("maxY", maxY, kDistanceRange);
  f.Add("startposX", startposX, kCoordinateRange);
  f.Add("startposY", startposY, kCoordinateRange);
  f.Add("waitTime", waitTime, kSecondsRange);
  f.Add("startWaitTime", startWaitTime, kSecondsRange);
  f.Add("newPosMoveSpot", newPosMoveSpot);
  f.Add("deathByLava", deathByLava);
  f.Add("die", die);
  f.Add("bor", bor);
  f.Add("mundurHbsHit", mundurHbsHit);
}

void Enemy2::ShowTrail(bool shown) {
  if (auto* trail = game_object().GetInChildren<TrailRenderer>()) trail->emitting = shown;
}

void Enemy2::OnStart() {
  mundurHbsHit = false;
  go = false;
  player = world().FindWithTag("Player");
  deathByLava = false;
  // True means the death is still to come: TakeDamage2 tests it and Die clears it.
  die = true;
  ShowTrail(false);
  // Both speeds must be taken while `speed` still holds its authored value, because OnFrame
  // overwrites it later. With speed 3 and boostSpeed 5, the walk stays 3 and the charge runs at 8.
  speedAwal = speed;
  speedBoost = speed + boostSpeed;
  rb = game_object().Get<Body>();
  currentHealth = maxHealth;
  if (HealthBar* bar = healthBar.get()) bar->SetMaxHealth(maxHealth);
  waitingTime = boostTime;
  waitingTimeB = boostTimeGO;
  waitingTimeC = waktuLamaBorMenancap;
  waitTime = startWaitTime;
  // The centre comes before the target, since the box for the target is built around startposX and
  // startposY.
  NewWanderCentre();
  newPosMoveSpot = true;
  NewWanderTarget();
}

void Enemy2::MoveToward(Vec3 target, float step) {
  Transform& t = game_object().transform();
  t.set_position(StepToward(t.position(), target, step));
}

void Enemy2::NewWanderTarget() {
  PlaceInWanderBox(moveSpot.get(), startposX, startposY, minX, maxX, minY, maxY);
}

void Enemy2::NewWanderCentre() {
  const Vec3 p = game_object().transform().position();
  startposX = p.x;
  startposY = p.y;
}

// The flag is raised on every frame spent in chase range and lowered here, so the box moves once
// per engagement. If it stayed raised, the target would be redrawn on each wander frame and never
// reached.
void Enemy2::WanderFromHereIfAsked() {
  if (!newPosMoveSpot) return;
  NewWanderCentre();
  NewWanderTarget();
  newPosMoveSpot = false;
}

void Enemy2::WanderStep() {
  const float dt = world().clock().delta;
  WalkToWanderTarget(game_object(), moveSpot.get(), speed * dt, dt, waitTime, startWaitTime,
                     [this] { NewWanderTarget(); });
}

// Refills the wind-up and restores the walking speed, but leaves waitingTimeB and waitingTimeC
// alone: the first is refilled when a wind-up completes, the second after a back-off has been
// triggered.
void Enemy2::EndCharge() {
  ShowTrail(false);
  go = false;
  waitingTime = boostTime;
  speed = speedAwal;
}

void Enemy2::OnFrame() {
  const float dt = world().clock().delta;
  // Looked up anew on each frame, so the enemy drops its charge and wanders as soon as no player
  // is found.
  GameObject* target = world().FindWithTag("Player");
  if (!target) {
    WanderFromHereIfAsked();
    EndCharge();
    WanderStep();
    return;
  }
  const Vec3 target_pos = target->transform().position();
  const float d = Distance2D(game_object().transform().position(), target_pos);
  if (d < mengejarPadaJarak) {
    newPosMoveSpot = true;
    // If the player slips out of this distance in mid-charge, go and waitingTimeB are kept, and
    // the charge resumes with the time it had left.
    if (d > JarakBerhentiMengejar) {  // approach; the charge state keeps its values
      speed = speedAwal;
      MoveToward(target_pos, speed * dt);
    } else if (go) {  // charge
      if (waitingTimeB <= 0) {
        EndCharge();
        return;
      }
      ShowTrail(true);
      speed = speedBoost;
      MoveToward(target_pos, speed * dt);
      waitingTimeB -= dt;
      // Without a drill the charge still runs, but contact cannot cut it short.
      EnemyBor* drill = bor ? bor->Get<EnemyBor>() : nullptr;
      // HitPlayer is not cleared when contact ends, so one touch is enough to keep the stuck
      // countdown running for the rest of the charge.
      if (drill && drill->HitPlayer) {
        if (waitingTimeC <= 0) {
          mundurHbsHit = true;
          // Zero makes the next charge frame take the EndCharge path, which leads into the wind-up
          // where mundurHbsHit is acted on.
          waitingTimeB = 0;
          waitingTimeC = waktuLamaBorMenancap;
          drill->HitPlayer = false;
        } else {
          waitingTimeC -= dt;
        }
      }
    } else {  // wind-up
      if (waitingTime <= 0) {
        go = true;
        waitingTimeB = boostTimeGO;
        return;
      }
      // The negative step walks away from the player at half speed until 0.5 s of wind-up is left.
      // With boostTime 2 and speed 3, it retreats at 1.5 units per second for about 1.5 s, then
      // stands still before charging.
      if (mundurHbsHit) {
        MoveToward(target_pos, speed * -0.5f * dt);
        if (waitingTime <= 0.5f) mundurHbsHit = false;
      }
      waitingTime -= dt;
    }
    return;
  }
  if (d > mengejarPadaJarak && d < goneRange) {
    WanderFromHereIfAsked();
    WanderStep();
  } else if (d > goneRange) {
    DespawnRig(game_object());
  }
}

void Enemy2::OnPhysics() {
  if (GameObject* face = FacingTarget(game_object(), moveSpot.get(), mengejarPadaJarak, goneRange))
    FaceToward(rb.get(), ToVec2(face->transform().position()));
}

// Touching anything but the player draws another target and refills the pause, on each physics
// step of contact, so the enemy does not keep walking into an obstacle. The box centre stays.
void Enemy2::OnCollisionStay(Collider& other) {
  if (other.game_object().tag() == "Player") return;
  NewWanderTarget();
  waitTime = startWaitTime;
}

// `die` is tested last, so a hit after the death still lowers health and shows its number but
// cannot credit a second kill.
void Enemy2::TakeDamage2(int damage) {
  if (TakeEnemyHit(game_object(), textDamage2.get(), healthBar.get(), currentHealth, damage) && die) Die();
}

void Enemy2::Die() {
  DieAsEnemy(game_object(), deathEffect.get(), deathByLava);
  // Written after the rig was handed to Destroy, so this relies on the object outliving that call.
  die = false;
}

void EnemyBor::OnTriggerStay(Collider& other) {
  GameObject* effect = hitEffect.get();
  // The template itself is recoloured, before the tag check, so any overlapping collider triggers
  // it.
  if (effect)
    if (auto* emitter = effect->Get<ParticleEmitter>()) emitter->startColor = {1, 0.5899981f, 0, 1};
  if (other.game_object().tag() != "Player") return;
  HitPlayer = true;
  PlaySound("HitEnemy");
  if (auto* p = other.game_object().Get<Player>()) p->TakeDamage(damage);
  if (effect)
    world().Destroy(world().Spawn(*effect, game_object().transform().position(), kIdentityRotation), 0.5f);
}

}  // namespace emberfall
