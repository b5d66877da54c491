#pragma once
// The flame thrower's damage: every particle hit the emitter reports deals the weapon's damage
// once to the enemy or boss part it touched.

#include "platform/core/component.h"

namespace emberfall {

class particleFire : public Behaviour {
 public:
  int damage = 0;  // re-read from the weapon at every hit while the player lives

  void Fields(FieldList& f) override { f.Add("damage", damage, kHealthRange); }
  void OnParticleHit(GameObject& other) override;
};

}  // namespace emberfall
