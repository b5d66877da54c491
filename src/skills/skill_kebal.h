#pragma once
// The invulnerability skill ("SkillKebal"): a first press makes the player invulnerable for up
// to 10 s, flickering in random colours, while the coming explosion shrinks step by step; a
// second press sets the explosion off at the size reached (the explosion field switched on,
// an effect, a shake) and ends the phase. A cooldown of 1.5 s follows either way. The shooting
// controller drives it and draws the skill button from its timers.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class CircleCollider;

class SkillKebal : public Behaviour {
 public:
  Handle<GameObject> effekKebal;  // explosion effect template; its scale is set before each copy
  int direction = 0;              // 1 during the invulnerable phase
  bool secondClick = false;       // a second press is taken: from the first press to the phase end
  bool secondClickOn = false;     // a second press was made; the explosion comes in the next tick
  float kebalTime = 0;            // seconds left of the phase
  float startKebalTime = 10;      // its reciprocal is also the interval of the shrink steps
  float delayKebal = 0;           // cooldown left; a first press is taken only at 0 or less
  float startDelayKebal = 1.5f;
  float localScaleEfffek = 0;    // current scale of the explosion effect (authored: the largest)
  float localScaleCollider = 0;  // current scale of the explosion field (authored: the largest)
  float localScaleEfffekdefault = 0;
  float localScaleColliderdefault = 0;
  float nextTimeOfFire = 0;  // game-clock time of the next shrink step
  /// The explosion field: a contact field with a circle collider, a child of the player that
  /// stays active; only its collider is switched.
  Handle<GameObject> sentuhColliderDestroy;
  bool colliderkebal = false;  // the scales go back to their start values at the next phase tick

  void Fields(FieldList& f) override;
  void OnStart() override;

  /// First press (the phase) or second press (the explosion, due in the next tick).
  void PressKebal();
  /// One frame of the phase, the explosion or the cooldown.
  void UpdateKbl();
  /// Stops the skill and clears its cooldown.
  void resetKebal();

 private:
  CircleCollider* FieldCollider() const;
};

}  // namespace emberfall
