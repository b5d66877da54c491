/*
 * Uses the tag to choose which damage behaviour to look for, then passes the damage on only if the
 * object has it.
 */
#include "enemies/damage_by_tag.h"

#include "enemies/enemy.h"
#include "enemies/enemy2.h"
#include "enemies/path_enemies.h"
#include "levels/boss.h"

namespace emberfall {

bool DamageByTag(GameObject& target, int damage) {
  const std::string& tag = target.tag();
  if (tag == "Enemy") {
    // The comma operator applies the damage first and then returns true; a missing behaviour falls
    // through to the final false.
    if (auto* e = target.Get<Enemy>()) return e->TakeDamage(damage), true;
  } else if (tag == "Enemy2") {
    if (auto* e = target.Get<Enemy2>()) return e->TakeDamage2(damage), true;
  } else if (tag == "Enemy2Patchfinder") {
    if (auto* e = target.Get<EnemyPatchfinder>()) return e->TakeDamage(damage), true;
  } else if (tag == "Boss") {
    if (auto* e = target.Get<BossBodyHealth>()) return e->TakeDamage(damage), true;
  }
  return false;
}

}  // namespace emberfall
