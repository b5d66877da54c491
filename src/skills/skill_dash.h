#pragma once
// The dash ("SkillDash"): a press makes the player run at ten times its walking speed for a
// tenth of a second, with a trail, a burst effect, a sound and a shake, while the contact field
// is on; then the skill cools down for 1.5 s. It only publishes the speed factor `dashSpeed`,
// which the player's physics tick multiplies in. The shooting controller drives it.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class TrailRenderer;

class SkillDash : public Behaviour {
 public:
  Handle<GameObject> effekDash;  // burst effect template, spawned where a dash starts
  int direction1 = 0;            // 1 while a dash runs
  Handle<TrailRenderer> trail;   // on the player's own object; shown only during a dash
  float dashSpeed = 1;           // dashSpeedZero outside a dash, dashSpeedFull during it
  float dashSpeedZero = 1;       // set at the start step
  float dashSpeedFull = 10;
  float dashTime = 0;       // seconds left of the running dash
  float startDashTime = 0;  // set to 0.1 s at the start step
  float delayDash = 0;      // cooldown left; a press is taken only at 0 or less
  float startDelayDash = 1.5f;
  Handle<GameObject> sentuhColliderDestroy;  // the dash's contact field, switched by its active flag

  void Fields(FieldList& f) override;
  void OnStart() override;

  /// Starts a dash if none runs and the cooldown is over.
  void PressDash();
  /// One frame of the dash or the cooldown.
  void UpdateDsh();
  /// Stops any dash and clears the cooldown.
  void resetDash();

 private:
  void ShowTrail(bool shown);
};

}  // namespace emberfall
