#pragma once
// One projectile of the blue or pink gun (the child with the trigger; its parent root carries
// the body). It takes its damage when it starts, lives the weapon's bullet lifetime, and on a
// touch decides by the other collider's tag whether to damage, to burst, or to fly on.

#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class Weapon;

class bullet : public Behaviour {
 public:
  Handle<GameObject> hitEffect;
  float waktuPeluruHilang = 0;
  int damage = 0;
  Handle<GameObject> player;
  std::string namaSenjata;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  void Burst(GameObject* receiver, const std::string& tag, bool deal_damage);
  /// The current weapon of `p`'s shooting controller, if any.
  static Weapon* CurrentWeapon(GameObject* p);
};

}  // namespace emberfall
