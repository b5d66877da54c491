#pragma once
// A weapon lying in the arena. Touched by the player it becomes the current weapon, or adds to
// the stack of the current one that pays for ultimate attacks; a different kind ends a running
// ultimate and restarts the stack at 1. It vanishes on a wall and when left far behind.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class Weapon;

class WeaponPickUp : public Behaviour {
 public:
  Weapon* weapon = nullptr;
  float goneRange = 30;  // farther than this from the player, the pickup removes itself
  Handle<GameObject> player;
  Handle<GameObject> lvlManager;
  Handle<GameObject> btnGame;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnTriggerEnter(Collider& other) override;

  /// Ends the ultimate level of the run's current weapon and tints the player for `weapon`.
  void restartWeapon();

 private:
  void Collect(GameObject& toucher);
};

}  // namespace emberfall
