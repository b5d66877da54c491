#pragma once
// A skill lying in a level. Touched by the player it becomes the run's skill: both skill
// behaviours on the player are stopped and their cooldowns cleared, and the HUD shows the new
// skill as ready. It vanishes on an obstacle and when left far behind.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class Skill;

class TakeSkillDash : public Behaviour {
 public:
  float goneRange = 30;  // farther than this from the player, the pickup removes itself
  Handle<GameObject> player;
  Handle<GameObject> lvlManager;
  Skill* skill = nullptr;
  Handle<GameObject> btnGame;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  void Collect();
};

}  // namespace emberfall
