/*
 * Gives the walking enemies their shared movement, aiming, damage and death steps as free
 * functions. They keep no state of their own: health and the lava flag belong to the caller and
 * are changed through references. TakeEnemyHit only reports that health has run out; the caller
 * decides whether to go on to DieAsEnemy.
 */
#include "enemies/enemy_rig.h"

#include <cmath>

#include "combat/health_bar.h"
#include "combat/level_manager.h"
#include "combat/text_damage_handler2.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"

namespace emberfall {

Vec3 StepToward(Vec3 from, Vec3 target, float step) {
  const Vec2 p = ToVec2(from), t = ToVec2(target);
  const Vec2 delta = t - p;
  const float dist = glm::length(delta);
  // Also keeps the division below from meeting a zero distance. From (0, 0) to (3, 4) the distance
  // is 5: step 2 gives (1.2, 1.6), step 6 lands on (3, 4), and step -1 gives (-0.6, -0.8).
  if (dist == 0 || (step >= 0 && dist <= step)) return {t.x, t.y, 0};
  const Vec2 r = p + delta / dist * step;
  return {r.x, r.y, 0};
}

// The four limits are distances from the centre, not coordinates. Centre (10, 2) with all four at
// 4 gives x from 6 to 14 and y from -2 to 6.
void PlaceInWanderBox(GameObject* spot, float cx, float cy, float minX, float maxX, float minY, float maxY) {
  if (!spot) return;
  Random& random = GameRandom();
  const float x = random.Range(cx - minX, cx + maxX);
  const float y = random.Range(cy - minY, cy + maxY);
  spot->transform().set_position({x, y, 0});
}

void FaceToward(Body* body, Vec2 target) {
  if (!body) return;
  // Face from where the frame tick walked the object; the body follows that walk at the next step.
  const Vec2 v = target - ToVec2(body->game_object().transform().position());
  // atan2 measures from the x axis, while the up axis already stands at 90 degrees. A target
  // straight above gives 90 - 90 = 0, one to the right gives 0 - 90 = -90.
  body->SetRotation(std::atan2(v.y, v.x) * kRadToDeg - 90);
}

int RollCriticalHit(int damage, bool& critical) {
  critical = GameRandom().Range(0, 100) < 20;
  return critical ? damage * 2 : damage;
}

GameObject* FacingTarget(GameObject& self, GameObject* moveSpot, float chase, float gone) {
  GameObject* player = self.world().FindWithTag("Player");
  if (!player) return moveSpot;
  const float d = Distance2D(self.transform().position(), player->transform().position());
  if (d < chase) return player;
  // At exactly `chase` or `gone` neither test holds, so the rotation is kept.
  if (d > chase && d < gone) return moveSpot;
  return nullptr;
}

bool TakeEnemyHit(GameObject& self, GameObject* textDamage2, HealthBar* bar, int& currentHealth, int damage) {
  bool critical = false;
  const int dealt = RollCriticalHit(damage, critical);
  TextDamageHandler2::Create(textDamage2, self.transform().position(), dealt, critical);
  // Health is not clamped: 10 left and 30 dealt gives -20, which also goes to the bar. Later hits
  // return true again, so callers need their own guard against dying twice.
  currentHealth -= dealt;
  if (bar) bar->SetHealth(currentHealth);
  return currentHealth <= 0;
}

void DespawnRig(GameObject& self) { self.world().Destroy(self.parent() ? self.parent() : &self, 1); }

void DieAsEnemy(GameObject& self, GameObject* deathEffect, bool& deathByLava) {
  World& world = self.world();
  if (deathByLava) {
    deathByLava = false;
  } else if (LevelManager* run = LevelManager::lvlmanager.get()) {
    run->AddKill();
  }
  if (deathEffect) {
    GameObject* copy = world.Spawn(*deathEffect, self.transform().position(), kIdentityRotation);
    world.Destroy(copy, 0.8f);
  }
  world.Destroy(self.parent() ? self.parent() : &self);
}

}  // namespace emberfall
