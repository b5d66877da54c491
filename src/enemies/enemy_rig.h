#pragma once
// Steps every walking enemy shares: 2D moves placed by position, the wander box, facing a
// target through the body, the critical-hit roll, and the death with its kill credit.

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace emberfall {

class Body;
class HealthBar;

/// The move-towards step in the x-y plane: toward `target` by `step` (away by |step| when
/// negative), landing on the target when it is within a non-negative step. z becomes 0.
Vec3 StepToward(Vec3 from, Vec3 target, float step);

/// Places `spot` at a random point of the box [cx - minX, cx + maxX] x [cy - minY, cy + maxY]:
/// x first, then y, both ends included, z = 0.
void PlaceInWanderBox(GameObject* spot, float cx, float cy, float minX, float maxX, float minY, float maxY);

/// Turns the body so that its up axis points at `target`: atan2(v.y, v.x) x 57.29578 - 90.
void FaceToward(Body* body, Vec2 target);

/// Rolls the critical hit (an integer in [0, 100) below 20): returns the damage dealt, doubled
/// on a critical hit, and sets `critical`.
int RollCriticalHit(int damage, bool& critical);

/// What a walking enemy faces in its physics tick: the player within `chase`, its move spot when
/// wandering (no player, or between `chase` and `gone`), or nullptr to keep its rotation.
GameObject* FacingTarget(GameObject& self, GameObject* moveSpot, float chase, float gone);

/// One hit on an enemy: the critical roll, the damage number from `textDamage2`, the health and
/// its bar. Returns true when health is now 0 or below.
bool TakeEnemyHit(GameObject& self, GameObject* textDamage2, HealthBar* bar, int& currentHealth, int damage);

/// The walk to the wander target and the pause there: when closer than 0.2 to `moveSpot` the
/// countdown runs, and at 0 `new_target` draws the next target and the countdown restarts.
template <class NewTarget>
void WalkToWanderTarget(GameObject& self, GameObject* moveSpot, float step, float dt, float& waitTime,
                        float startWaitTime, NewTarget&& new_target) {
  if (!moveSpot) return;
  Transform& t = self.transform();
  t.set_position(StepToward(t.position(), moveSpot->transform().position(), step));
  if (Distance2D(t.position(), moveSpot->transform().position()) >= 0.2f) return;
  if (waitTime <= 0) {
    new_target();
    waitTime = startWaitTime;
  } else {
    waitTime -= dt;
  }
}

/// Removes the enemy's rig (the container above the behaviour's object) after 1 s, crediting
/// nothing: the player left it far behind.
void DespawnRig(GameObject& self);

/// The death of an enemy or boss part: a kill for the run unless lava touched it (which clears
/// the flag instead), the death effect for 0.8 s where it stood, and the rig destroyed.
void DieAsEnemy(GameObject& self, GameObject* deathEffect, bool& deathByLava);

}  // namespace emberfall
