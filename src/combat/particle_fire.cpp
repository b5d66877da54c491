/*
 * Each particle hit refreshes damage from the player's current weapon before DamageByTag applies
 * it; without a player or weapon, the last value is used.
 */
#include "combat/particle_fire.h"

#include "combat/shooting.h"
#include "combat/weapon.h"
#include "enemies/damage_by_tag.h"
#include "platform/core/world.h"

namespace emberfall {

void particleFire::OnParticleHit(GameObject& other) {
  if (GameObject* player = world().FindWithTag("Player"))
    if (auto* controller = player->Get<shooting>(); controller && controller->currentWeapon)
      damage = controller->currentWeapon->damage;
  DamageByTag(other, damage);
}

}  // namespace emberfall
