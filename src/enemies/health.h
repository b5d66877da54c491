#pragma once
// The health pickup: heals the player by a fixed amount (never above the maximum), vanishes on
// an obstacle and when left far behind. It is used up even at full health.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class health : public Behaviour {
 public:
  int addHealth = 10;
  float goneRange = 30;
  Handle<GameObject> player;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace emberfall
