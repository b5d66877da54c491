#pragma once
// The explosion skill: a second, self-contained form of the invulnerability skill. A first
// press starts the invulnerable phase in which the coming explosion shrinks; every further
// press during the phase explodes at once at the size reached; a cooldown follows. The field is
// switched through its object's active flag and only a reset switches it off. No sounds, no log
// lines, no button pictures; nothing in the game drives it but an authored control.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class Player;

class SkillLedakan : public Behaviour {
 public:
  Handle<GameObject> btnOn;       // on-state button object (read by the control, not here)
  Handle<GameObject> btnOff;      // off-state button object (read by the control, not here)
  Handle<GameObject> effekKebal;  // explosion effect template; its scale is set before each copy
  int direction = 0;              // 1 during the invulnerable phase
  Handle<Player> player;          // taken at the start step
  float kebalTime = 0;
  float startKebalTime = 10;  // its reciprocal is also the interval of the shrink steps
  float delayKebal = 0;       // cooldown left; a first press is taken only at 0 or less
  float startDelayKebal = 1.5f;
  float localScaleEfffek = 0;
  float localScaleCollider = 0;
  float localScaleEfffekdefault = 0;
  float localScaleColliderdefault = 0;
  float nextTimeOfFire = 0;                  // game-clock time of the next shrink step
  Handle<GameObject> sentuhColliderDestroy;  // the explosion field, switched by its active flag

  void Fields(FieldList& f) override;
  void OnStart() override;

  /// One frame of the phase or the cooldown; the control calls it every frame tick.
  void sKebal();
  /// First press, or an explosion during the phase.
  void PressKebal();
  /// Stops the skill, clears the cooldown and switches the field off.
  void resetKebal();
};

/// An authored control for SkillLedakan: drives `skill` every frame tick and presses it from a
/// button bound to Press. While the skill can be pressed (ready or in its phase) the skill's
/// btnOn is shown, during the cooldown its btnOff.
class SkillLedakanControl : public Behaviour {
 public:
  Handle<SkillLedakan> skill;

  void Fields(FieldList& f) override { f.Add("skill", skill); }
  void OnFrame() override;
  /// The button's press.
  void Press();
};

}  // namespace emberfall
