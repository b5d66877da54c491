#include "skills/sentuh_collider_ini_destroy.h"

#include "enemies/damage_by_tag.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace emberfall {
namespace {

uint64_t Key(const Collider& c) { return uint64_t{c.entity_generation()} << 32 | c.entity_index(); }

}  // namespace

void sentuhColliderIniDestroy::OnPhysics() {
  ++step_;
  // A field whose collider is off (the invulnerability skill switches only the collider)
  // touches nothing.
  auto* collider = game_object().Get<Collider>();
  if (!collider || !collider->enabled()) touching_.clear();
}

void sentuhColliderIniDestroy::OnTriggerEnter(Collider& other) {
  auto [at, fresh] = touching_.try_emplace(Key(other), step_);
  const bool continued = !fresh && at->second >= step_ - 1;
  at->second = step_;
  if (continued) return;
  // "Enemy", "Enemy2Patchfinder", "Enemy2", "Boss": the receivers the damage table names.
  DamageByTag(other.game_object(), damage);
}

void sentuhColliderIniDestroy::OnTriggerStay(Collider& other) {
  if (auto it = touching_.find(Key(other)); it != touching_.end()) it->second = step_;
}

}  // namespace emberfall
