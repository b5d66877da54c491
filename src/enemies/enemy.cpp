/*
 * Runs a shooting enemy from its distance to the player, and the bullets it fires. Each frame
 * measures that distance and either wanders, moves through the approach, close-in, hold and
 * retreat bands, or removes the rig; turning happens in the physics step. The bands share
 * `shootMode` and `jalanKeTengah`, which carry over from frame to frame, so the outcome depends on
 * where the enemy has been as well as where it is. Hits arrive through TakeDamage, which leads to
 * Die at most once per start.
 */
#include "enemies/enemy.h"

#include "combat/health_bar.h"
#include "combat/player.h"
#include "combat/text_damage_handler2.h"
#include "enemies/enemy_rig.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_emitter.h"
#include "presentation/audio_manager.h"

namespace emberfall {

void Enemy::Fields(FieldList& f) {
  f.Add("maxHealth", maxHealth, kHealthRange);
  f.Add("currentHealth", currentHealth, kHealthRange);
  f.Add("deathEffect", deathEffect);
  f.Add("healthBar", healthBar);
  f.Add("textDamage2", textDamage2);
  f.Add("speed", speed, kSpeedRange);
  f.Add("boostSpeed", boostSpeed, kSpeedRange);
  f.Add("speedAwal", speedAwal, kSpeedRange);
  f.Add("speedBoost", speedBoost, kSpeedRange);
  f.Add("JarakBerhentiMengejar", JarakBerhentiMengejar, kDistanceRange);
  f.Add("JarakMundurJagaJarak", JarakMundurJagaJarak, kDistanceRange);
  f.Add("mengejarPadaJarak", mengejarPadaJarak, kDistanceRange);
  f.Add("goneRange", goneRange, kDistanceRange);
  f.Add("startTimeBtwShots", startTimeBtwShots, kSecondsRange);
  f.Add("timeBtwShots", timeBtwShots, kSecondsRange);
  f.Add("kecepatanPeluru", kecepatanPeluru, kSpeedRange);
  f.Add("titikMenembak", titikMenembak);
  f.Add("shot", shot);
  f.Add("player", player);
  f.Add("shootMode", shootMode);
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
  f.Add("jalanKeTengah", jalanKeTengah);
  f.Add("deathByLava", deathByLava);
  f.Add("die", die);
}

void Enemy::OnStart() {
  deathByLava = false;
  // True means the enemy can still die; Die clears it so that later hits cannot run the death
  // again.
  die = true;
  // Both speeds are saved because `speed` is overwritten during the chase: a speed of 5 with a
  // boost of 3 gives 5 for approaching and 8 for retreating.
  speedAwal = speed;
  speedBoost = speed + boostSpeed;
  rb = game_object().Get<Body>();
  currentHealth = maxHealth;
  if (HealthBar* bar = healthBar.get()) bar->SetMaxHealth(maxHealth);
  player = world().FindWithTag("Player");
  shootMode = false;
  jalanKeTengah = true;
  timeBtwShots = startTimeBtwShots;
  waitTime = startWaitTime;
  const Vec3 p = game_object().transform().position();
  startposX = p.x;
  startposY = p.y;
  newPosMoveSpot = true;
  NewWanderTarget();
}

void Enemy::MoveToward(Vec3 target, float step) {
  Transform& t = game_object().transform();
  t.set_position(StepToward(t.position(), target, step));
}

void Enemy::NewWanderTarget() {
  PlaceInWanderBox(moveSpot.get(), startposX, startposY, minX, maxX, minY, maxY);
}

void Enemy::Wander() {
  const float dt = world().clock().delta;
  // Set during a chase, so the first wandering frame afterwards centres the box on the enemy's
  // present position. Later frames keep that centre, and the enemy roams where the chase ended
  // instead of returning to its spawn point.
  if (newPosMoveSpot) {
    const Vec3 p = game_object().transform().position();
    startposX = p.x;
    startposY = p.y;
    NewWanderTarget();
    newPosMoveSpot = false;
  }
  WalkToWanderTarget(game_object(), moveSpot.get(), speed * dt, dt, waitTime, startWaitTime,
                     [this] { NewWanderTarget(); });
}

void Enemy::OnFrame() {
  const float dt = world().clock().delta;
  GameObject* target = world().FindWithTag("Player");
  if (!target) {
    Wander();
    return;
  }
  const Vec3 target_pos = target->transform().position();
  const float d = Distance2D(game_object().transform().position(), target_pos);
  if (d < mengejarPadaJarak) {
    newPosMoveSpot = true;
    // Uses the mode left by the previous frame, because the bands below set it afterwards. The
    // timer runs only in this mode, so an approach pauses the remaining delay instead of resetting
    // it.
    if (shootMode) {
      if (timeBtwShots <= 0) {
        shoot();
        timeBtwShots = startTimeBtwShots;
      } else {
        timeBtwShots -= dt;
      }
    }
    // With a stop distance of 20 and a keep distance of 8, the enemy approaches beyond 20, then
    // closes in until 11. There it holds and clears `jalanKeTengah`, so at 15 it keeps holding
    // instead of closing in again. Only going beyond 20 sets the flag once more.
    if (d > JarakBerhentiMengejar) {  // approach
      shootMode = false;
      speed = speedAwal;
      MoveToward(target_pos, speed * dt);
      jalanKeTengah = true;
    } else if (jalanKeTengah && d > JarakBerhentiMengejar - 9) {  // close in
      shootMode = true;
      speed = speedAwal;
      MoveToward(target_pos, speed * dt);
    } else if (d > JarakMundurJagaJarak && d < JarakBerhentiMengejar) {  // hold
      jalanKeTengah = false;
      shootMode = true;
    } else if (d < JarakMundurJagaJarak) {  // retreat
      shootMode = true;
      jalanKeTengah = false;
      speed = speedBoost;
      // The negative step turns movement toward the player into movement away, at the boosted
      // speed.
      MoveToward(target_pos, -(speed * dt));
    }
    return;
  }
  if (d > mengejarPadaJarak && d < goneRange) {
    Wander();
  } else if (d > goneRange) {
    DespawnRig(game_object());
  }
}

void Enemy::OnPhysics() {
  if (GameObject* face = FacingTarget(game_object(), moveSpot.get(), mengejarPadaJarak, goneRange))
    FaceToward(rb.get(), ToVec2(face->transform().position()));
}

// Touching anything but the player picks a new wander target and restarts the wait, so the enemy
// does not keep pushing at an obstacle. This repeats for as long as the contact lasts.
void Enemy::OnCollisionStay(Collider& other) {
  if (other.game_object().tag() == "Player") return;
  NewWanderTarget();
  waitTime = startWaitTime;
}

void Enemy::shoot() {
  PlaySound("ShootEnemy");
  GameObject* point = titikMenembak.get();
  GameObject* bullet = shot.get();
  if (!point || !bullet) return;
  GameObject* copy = world().Spawn(*bullet, point->transform().position(), point->transform().rotation());
  // The fire point's up axis sets the direction, so turning the enemy aims the shot.
  if (Body* body = copy->Get<Body>()) body->AddImpulse(ToVec2(point->transform().up()) * kecepatanPeluru);
}

void Enemy::TakeDamage(int damage) {
  // The hit is applied first in every case; `die` only decides whether a fatal one leads to Die.
  if (TakeEnemyHit(game_object(), textDamage2.get(), healthBar.get(), currentHealth, damage) && die) Die();
}

void Enemy::Die() {
  DieAsEnemy(game_object(), deathEffect.get(), deathByLava);
  die = false;
}

// Limits the flight of a bullet that never hits anything.
void EnemyBullet::OnStart() { world().Destroy(&game_object(), WaktuPeluruHilang); }

void EnemyBullet::OnTriggerEnter(Collider& other) {
  GameObject* effect = hitEffect.get();
  // Tints the effect template before it is copied below, so the burst appears in this colour.
  if (effect)
    if (auto* emitter = effect->Get<ParticleEmitter>()) emitter->startColor = {1, 0.5899981f, 0, 1};
  const std::string& tag = other.game_object().tag();
  float lifetime;
  if (tag == "Player") {
    PlaySound("HitEnemy");
    if (auto* p = other.game_object().Get<Player>()) p->TakeDamage(damage);
    lifetime = 0.5f;
  } else if (tag == "Wall" || tag == "PlayerBullet") {
    PlaySound("HitEnemy");
    lifetime = 0.8f;
  } else {
    return;
  }
  // Reached only after a hit that ends the flight. The burst is a separate object with its own
  // lifetime, so it outlasts the bullet destroyed next.
  if (effect)
    world().Destroy(world().Spawn(*effect, game_object().transform().position(), kIdentityRotation),
                    lifetime);
  world().Destroy(&game_object());
}

}  // namespace emberfall
