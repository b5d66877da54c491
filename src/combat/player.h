#pragma once
// The player character: walks with the movement stick through its body, turns toward the fire
// stick and fires while it is held, owns its health and HUD bar, and dies by leaving a death
// effect and deactivating its own object (which is how the rest of the game notices).

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class Body;
class HealthBar;
class Joystick;

class Player : public Behaviour {
 public:
  Handle<Joystick> joystick;
  Handle<Joystick> joystickFire;
  Handle<GameObject> GOJoystickMove;
  Handle<GameObject> GOJoystickMove2;
  Handle<GameObject> GOJoystickFire;
  Handle<GameObject> GOJoystickFire2;
  Handle<GameObject> textDamage2;
  float speed = 0;  // world units per second at full deflection
  Handle<Body> rb;
  Vec2 movement{0, 0};
  Vec2 move{0, 0};
  Handle<GameObject> deathEffect;
  int maxHealth = 100;
  int currentHealth = 0;
  Handle<HealthBar> healthBar;
  Handle<GameObject> lvlManager;
  bool kebal = false;  // invulnerable: every hit deals 0

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnPhysics() override;

  /// One hit: shakes the camera, shows the number, lowers health (none while kebal); dies at 0.
  void TakeDamage(int damage);
  /// Heals, never above maxHealth.
  void TakeHealth(int health);

 private:
  void Die();
};

}  // namespace emberfall
