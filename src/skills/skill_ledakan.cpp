/*
 * An invulnerable phase with a shrinking explosion, which a second press sets off at once inside
 * PressKebal. SkillLedakanControl drives it: Press forwards the button, and OnFrame runs sKebal
 * and then swaps the two button objects by the cooldown. The explosion sets kebalTime to 0, so the
 * next sKebal ends the phase and starts the cooldown. The contact field stays active after that
 * until resetKebal switches it off. An idle tick resets a SkillDash on the same object, dropping
 * its dash and cooldown.
 */
#include "skills/skill_ledakan.h"

#include "combat/player.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "presentation/camera_shake.h"
#include "skills/skill.h"
#include "skills/skill_dash.h"

namespace emberfall {

void SkillLedakan::Fields(FieldList& f) {
  f.Add("btnOn", btnOn);
  f.Add("btnOff", btnOff);
  f.Add("effekKebal", effekKebal);
  f.Add("direction", direction);
  f.Add("player", player);
  f.Add("kebalTime", kebalTime);
  f.Add("startKebalTime", startKebalTime);
  f.Add("delayKebal", delayKebal);
  f.Add("startDelayKebal", startDelayKebal);
  f.Add("localScaleEfffek", localScaleEfffek);
  f.Add("localScaleCollider", localScaleCollider);
  f.Add("localScaleEfffekdefault", localScaleEfffekdefault);
  f.Add("localScaleColliderdefault", localScaleColliderdefault);
  f.Add("nextTimeOfFire", nextTimeOfFire);
  f.Add("sentuhColliderDestroy", sentuhColliderDestroy);
}

void SkillLedakan::OnStart() {
  // Saved before resetKebal, which copies these defaults back into the working scales.
  localScaleEfffekdefault = localScaleEfffek;
  localScaleColliderdefault = localScaleCollider;
  player = game_object().Get<Player>();
  localScaleEfffek = localScaleEfffekdefault;
  localScaleCollider = localScaleColliderdefault;
  resetKebal();
}

void SkillLedakan::resetKebal() {
  direction = 0;
  delayKebal = 0;
  localScaleEfffek = localScaleEfffekdefault;
  localScaleCollider = localScaleColliderdefault;
  kebalTime = startKebalTime;
  if (GameObject* field = sentuhColliderDestroy.get()) field->transform().set_local_scale({1, 1, 1});
  SetPlayerKebal(game_object(), false);
  if (GameObject* field = sentuhColliderDestroy.get()) field->SetActive(false);
  SetPlayerColor(game_object(), {1, 1, 1, 1});
}

void SkillLedakan::PressKebal() {
  if (direction != 0) {
    if (GameObject* field = sentuhColliderDestroy.get()) {
      const float s = localScaleCollider;
      const Vec3 scale{s, s, s};
      // Compared before the new scale is written; afterwards the two would be equal and a field
      // already on would keep its old shape.
      const bool resized = field->transform().local_scale() != scale;
      field->transform().set_local_scale(scale);
      if (!field->active_self()) {
        field->SetActive(true);  // builds the shape at this size
      } else if (resized) {
        // A field left on by the last explosion takes the new size; what is inside both stays in.
        if (auto* c = field->Get<CircleCollider>()) c->Refresh();
      }
    }
    kebalTime = 0;
    if (CameraShake* shaker = CameraShake::Instance.get()) shaker->ShakeCamera(5, 0.1f);
    if (GameObject* effect = effekKebal.get()) {
      const float s = localScaleEfffek;
      effect->transform().set_local_scale({s, s, s});
      GameObject* copy = world().Spawn(*effect, game_object().transform().position(), kIdentityRotation);
      world().Destroy(copy, 1.2f);
    }
    return;
  }
  // A press during the cooldown does nothing. Invulnerability itself begins with the next sKebal.
  if (delayKebal <= 0) {
    direction = 1;
    localScaleEfffek = localScaleEfffekdefault;
    localScaleCollider = localScaleColliderdefault;
  }
}

void SkillLedakan::sKebal() {
  const float dt = world().clock().delta;
  if (direction == 0) {
    if (auto* dash = game_object().Get<SkillDash>()) dash->resetDash();
    if (delayKebal > 0) delayKebal -= dt;
    return;
  }
  // Reached when the time runs out or in the first tick after an explosion; the player stays
  // invulnerable until then.
  if (kebalTime <= 0) {
    delayKebal = startDelayKebal;
    kebalTime = startKebalTime;
    SetPlayerKebal(game_object(), false);
    SetPlayerColor(game_object(), {1, 1, 1, 1});
    direction = 0;
    return;
  }
  SetPlayerKebal(game_object(), true);
  kebalTime -= dt;
  SetPlayerColor(game_object(), RandomFlickerColor());
  const float now = static_cast<float>(world().clock().time);
  // Steps come at least 1 / startKebalTime seconds apart, 0.1 s if it is 10; three of them take a
  // field scale of 5 to 3.5 and an effect scale of 0.5 to 0.35.
  if ((localScaleEfffek > 0 || localScaleCollider > 0) && now >= nextTimeOfFire) {
    localScaleEfffek -= 0.05f;
    localScaleCollider -= 0.5f;
    nextTimeOfFire = now + 1 / startKebalTime;
  }
}

void SkillLedakanControl::OnFrame() {
  SkillLedakan* s = skill.get();
  if (!s) return;
  // Runs first so that the buttons show this frame's state: the tick that starts the cooldown
  // already swaps them.
  s->sKebal();
  const bool cooling = s->delayKebal > 0;
  if (GameObject* on = s->btnOn.get()) on->SetActive(!cooling);
  if (GameObject* off = s->btnOff.get()) off->SetActive(cooling);
}

void SkillLedakanControl::Press() {
  if (SkillLedakan* s = skill.get()) s->PressKebal();
}

}  // namespace emberfall
