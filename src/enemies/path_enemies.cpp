/*
 * Drives enemies that bite, follow paths or patrol, each as a separate behaviour. EnemyBite limits
 * contact damage with a cooldown, and EnemyPatchfinder switches its PathFollower between chasing
 * and standing by distance. EnemyAI asks for a path at intervals, stores the answer in
 * OnPathComplete and pushes its body along the waypoints in OnPhysics. EnemyPatrol walks between
 * random points around its starting place. Hits, facing and wandering go through the shared
 * functions of enemy_rig.
 */
#include "enemies/path_enemies.h"

#include <algorithm>

#include "combat/health_bar.h"
#include "combat/level_manager.h"
#include "combat/player.h"
#include "enemies/enemy2.h"
#include "enemies/enemy_rig.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "presentation/audio_manager.h"

namespace emberfall {

// ---- EnemyBite ----

void EnemyBite::Fields(FieldList& f) {
  f.Add("damage", damage, kHealthRange);
  f.Add("biteInterval", biteInterval, kSecondsRange);
  f.Add("hitEffect", hitEffect);
  f.Add("cooldown", cooldown, kSecondsRange);
}

void EnemyBite::OnFrame() {
  // Runs on frame time while bites are tested on physics steps; stopping at 0 is what lets the
  // next contact bite.
  if (cooldown > 0) cooldown = std::max(0.0f, cooldown - world().clock().delta);
}

void EnemyBite::OnTriggerStay(Collider& other) {
  if (cooldown > 0 || other.game_object().tag() != "Player") return;
  Player* p = other.game_object().Get<Player>();
  if (!p) return;
  // Set only once a Player component is found, so an object that merely carries the tag does not
  // use up the bite. With biteInterval 1, lasting contact hurts about once per second.
  cooldown = biteInterval;
  PlaySound("HitEnemy");
  p->TakeDamage(damage);
  if (GameObject* effect = hitEffect.get())
    world().Destroy(world().Spawn(*effect, game_object().transform().position(), kIdentityRotation), 0.5f);
}

// ---- EnemyPatchfinder ----

void EnemyPatchfinder::Fields(FieldList& f) {
  f.Add("maxHealth", maxHealth, kHealthRange);
  f.Add("currentHealth", currentHealth, kHealthRange);
  f.Add("deathEffect", deathEffect);
  f.Add("healthBar", healthBar);
  f.Add("rb", rb);
  f.Add("die", die);
  f.Add("mengejarPadaJarak", mengejarPadaJarak, kDistanceRange);
  f.Add("enemy2", enemy2);
  f.Add("aipath", aipath);
  f.Add("player", player);
  f.Add("deathByLava", deathByLava);
  f.Add("textDamage2", textDamage2);
}

void EnemyPatchfinder::OnStart() {
  die = true;
  deathByLava = false;
  aipath = game_object().Get<PathFollower>();
  enemy2 = game_object().Get<Enemy2>();
  rb = game_object().Get<Body>();
  player = world().FindWithTag("Player");
  if (HealthBar* bar = healthBar.get()) bar->SetMaxHealth(maxHealth);
  currentHealth = maxHealth;
}

void EnemyPatchfinder::OnFrame() {
  // The player found at the start step, dead or alive: a dead player's object stays where it
  // fell. Without one the follower is left as it is.
  GameObject* p = player.get();
  PathFollower* follower = aipath.get();
  if (!p || !follower) return;
  const float d = Distance2D(game_object().transform().position(), p->transform().position());
  // Written on every frame, so a maxSpeed set elsewhere does not last. At 0 the follower stays in
  // place but remains active, ready for the player to come back in range.
  follower->maxSpeed = d < mengejarPadaJarak ? kChaseSpeed : 0;
}

// There is no range test here: the enemy keeps facing the player even while it stands still out of
// chase range.
void EnemyPatchfinder::OnPhysics() {
  if (GameObject* p = player.get()) FaceToward(rb.get(), ToVec2(p->transform().position()));
}

void EnemyPatchfinder::TakeDamage(int damage) {
  // The hit is applied before `die` is tested, so further hits after the death still count against
  // health but do not run Die again.
  if (TakeEnemyHit(game_object(), textDamage2.get(), healthBar.get(), currentHealth, damage) && die) Die();
}

void EnemyPatchfinder::Die() {
  // As every enemy dies, except that this one is its own rig: the object itself goes.
  World& w = world();
  // A lava mark is used up here in place of the kill credit; without a level manager no kill is
  // counted either.
  if (deathByLava) {
    deathByLava = false;
  } else if (LevelManager* run = LevelManager::lvlmanager.get()) {
    run->AddKill();
  }
  if (GameObject* effect = deathEffect.get()) {
    GameObject* copy = w.Spawn(*effect, game_object().transform().position(), kIdentityRotation);
    w.Destroy(copy, 0.8f);
  }
  w.Destroy(&game_object());
  die = false;
}

// ---- EnemyAI ----

void EnemyAI::Fields(FieldList& f) {
  f.Add("target", target);
  f.Add("speed", speed, kSpeedRange);
  f.Add("nextWaypointDistance", nextWaypointDistance, kDistanceRange);
  f.Add("currentWaypoint", currentWaypoint);
  f.Add("seeker", seeker);
  f.Add("rb", rb);
}

void EnemyAI::OnStart() {
  seeker = game_object().Get<PathRequester>();
  rb = game_object().Get<Body>();
  // The handles are filled first because UpdatePath gives up without them, and its first call is
  // due with no delay.
  world().InvokeRepeating(
      *this, [this] { UpdatePath(); }, 0, kRepathInterval);
}

void EnemyAI::UpdatePath() {
  PathRequester* s = seeker.get();
  Body* body = rb.get();
  GameObject* t = target.get();
  // While a search is still running, this round is skipped instead of starting another; the next
  // repeat tries again.
  if (!s || !body || !t || !s->IsDone()) return;
  // The answer may arrive after this enemy is gone, so the callback holds a handle and checks it
  // instead of capturing `this`.
  Handle<EnemyAI> self(this);
  s->StartPath(body->position(), ToVec2(t->transform().position()), [self](const Path& p) {
    if (EnemyAI* ai = self.get()) ai->OnPathComplete(p);
  });
}

void EnemyAI::OnPathComplete(const Path& p) {
  // A failed search leaves the previous path and waypoint in force, so the enemy carries on along
  // the old route.
  if (p.error) return;
  path = p;
  has_path = true;
  // The index belongs to the old path and must restart with the new one.
  currentWaypoint = 0;
}

void EnemyAI::OnPhysics() {
  // Pushed once per physics step with the step's length: a force added from the frame tick
  // would act on the next step only, so the push would follow the frame rate (none on frames
  // without a step, one step's worth on frames with several).
  Body* body = rb.get();
  // Past the last waypoint the pushing stops until a new path resets the index.
  if (!has_path || !body || currentWaypoint < 0 || currentWaypoint >= static_cast<int>(path.waypoints.size()))
    return;
  const Vec2 w = path.waypoints[currentWaypoint];
  const Vec2 to = w - body->position();
  const float d = glm::length(to);
  // Dividing by the distance makes the push equally strong near and far, and the test avoids
  // dividing by zero. With speed 400, a step of 0.02 and an offset of (3, 4), the force is (0.6,
  // 0.8) x 8 = (4.8, 6.4).
  if (d > 0) body->AddForce(to / d * speed * world().clock().fixed_delta);
  // At most one waypoint is passed per physics step, and the push towards the next begins on the
  // following step.
  if (d < nextWaypointDistance) ++currentWaypoint;
}

// ---- EnemyPatrol ----

void EnemyPatrol::Fields(FieldList& f) {
  f.Add("speed", speed, kSpeedRange);
  f.Add("waitTime", waitTime, kSecondsRange);
  f.Add("startWaitTime", startWaitTime, kSecondsRange);
  f.Add("moveSpot", moveSpot);
  f.Add("minX", minX, kDistanceRange);
  f.Add("maxX", maxX, kDistanceRange);
  f.Add("minY", minY, kDistanceRange);
  f.Add("maxY", maxY, kDistanceRange);
  f.Add("startposX", startposX, kCoordinateRange);
  f.Add("startposY", startposY, kCoordinateRange);
}

void EnemyPatrol::NewTarget() {
  PlaceInWanderBox(moveSpot.get(), startposX, startposY, minX, maxX, minY, maxY);
}

// The box centre is fixed here for good, unlike Enemy2, which moves its centre after a chase. It
// must be set before NewTarget draws from it.
void EnemyPatrol::OnStart() {
  waitTime = startWaitTime;
  const Vec3 at = game_object().transform().position();
  startposX = at.x;
  startposY = at.y;
  NewTarget();
}

void EnemyPatrol::OnFrame() {
  const float dt = world().clock().delta;
  WalkToWanderTarget(game_object(), moveSpot.get(), speed * dt, dt, waitTime, startWaitTime,
                     [this] { NewTarget(); });
}

// Contact with anything but the player changes the destination and restores the full pause, on
// every physics step it lasts, so an obstacle does not hold the patrol up.
void EnemyPatrol::OnCollisionStay(Collider& other) {
  if (other.CompareTag("Player")) return;
  NewTarget();
  waitTime = startWaitTime;
}

}  // namespace emberfall
