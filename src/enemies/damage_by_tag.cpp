#include "enemies/damage_by_tag.h"

#include "enemies/enemy.h"
#include "enemies/enemy2.h"

namespace emberfall {

bool DamageByTag(GameObject& target, int damage) {
  const std::string& tag = target.tag();
  if (tag == "Enemy") {
    if (auto* e = target.Get<Enemy>()) return e->TakeDamage(damage), true;
  } else if (tag == "Enemy2") {
    if (auto* e = target.Get<Enemy2>()) return e->TakeDamage2(damage), true;
  }
  // "Enemy2Patchfinder" and "Boss" join with the path-following enemies and the boss.
  return false;
}

}  // namespace emberfall
