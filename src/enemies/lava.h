#pragma once
// A damaging area: its trigger hurts the player and every enemy kind on each physics step they
// spend in it, with an impact effect each time. Enemies it hurts are marked so that their death,
// whenever and however it comes, credits no kill.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class Lava : public Behaviour {
 public:
  Handle<GameObject> hitEffect;  // impact template with a particle emitter at its root
  int lavaDamage = 0;            // per physics step of contact

  void Fields(FieldList& f) override;
  void OnFrame() override;
  void OnTriggerStay(Collider& other) override;

 private:
  GameObject* Effect(Vec3 at);
};

}  // namespace emberfall
