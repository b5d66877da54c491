/*
 * Runs the invulnerable phase as a state machine on direction, advanced by UpdateKbl once a frame.
 * PressKebal only starts the phase or records the second press; a tick shrinks the scales, carries
 * out the explosion and sets kebalTime to 0, and the tick after that starts the cooldown. The
 * field's collider stays on from the second press until the first cooldown tick switches it off.
 * An idle tick resets a SkillDash on the same object, just as an idle dash resets this skill, so
 * the two must not be driven together.
 */
#include "skills/skill_kebal.h"

#include <charconv>
#include <string>

#include "combat/player.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "presentation/audio_manager.h"
#include "presentation/camera_shake.h"
#include "skills/skill.h"
#include "skills/skill_dash.h"

namespace emberfall {
namespace {

/// The shortest text that reads back as the same float ("9.5", "0.90000004").
std::string Number(float v) {
  // to_chars writes no terminator, so the string is built from the returned end; 32 characters
  // hold any float's shortest form.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

}  // namespace

void SkillKebal::Fields(FieldList& f) {
  f.Add("effekKebal", effekKebal);
  f.Add("direction", direction);
  f.Add("secondClick", secondClick);
  f.Add("secondClickOn", secondClickOn);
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
  f.Add("colliderkebal", colliderkebal);
}

CircleCollider* SkillKebal::FieldCollider() const {
  GameObject* field = sentuhColliderDestroy.get();
  return field ? field->Get<CircleCollider>() : nullptr;
}

void SkillKebal::OnStart() {
  colliderkebal = true;
  // The authored scales are kept here because the phase shrinks the working copies; a first press
  // starts from these again.
  localScaleEfffekdefault = localScaleEfffek;
  localScaleColliderdefault = localScaleCollider;
  resetKebal();
}

// Leaves shrunken scales as they are, since the next first press restores them.
void SkillKebal::resetKebal() {
  direction = 0;
  delayKebal = 0;
  kebalTime = startKebalTime;
  if (GameObject* field = sentuhColliderDestroy.get()) field->transform().set_local_scale({1, 1, 1});
  SetPlayerKebal(game_object(), false);
  if (CircleCollider* c = FieldCollider()) c->set_enabled(false);
  secondClick = false;
  secondClickOn = false;
  SetPlayerColor(game_object(), {1, 1, 1, 1});
}

void SkillKebal::PressKebal() {
  if (direction != 0) {
    if (secondClick) {
      LogInfo("h");
      PlaySound("EffekSkillKebal2");
      // The collider comes on at the field's present scale; the explosion tick sets the size
      // reached and rebuilds the shape.
      if (CircleCollider* c = FieldCollider()) c->set_enabled(true);
      secondClickOn = true;
    }
    return;
  }
  if (delayKebal > 0) return;
  PlaySound("EffekSkillKebal1");
  LogInfo("g");
  direction = 1;
  colliderkebal = true;
  secondClick = true;
  localScaleEfffek = localScaleEfffekdefault;
  localScaleCollider = localScaleColliderdefault;
}

void SkillKebal::UpdateKbl() {
  const float dt = world().clock().delta;
  if (direction == 0) {
    if (auto* dash = game_object().Get<SkillDash>()) dash->resetDash();
    if (delayKebal > 0) {
      if (CircleCollider* c = FieldCollider()) c->set_enabled(false);
      delayKebal -= dt;
    }
    return;
  }
  // Ends both a phase that ran out and one that the explosion cut short.
  if (kebalTime <= 0) {
    LogInfo("f");
    delayKebal = startDelayKebal;
    kebalTime = startKebalTime;
    SetPlayerKebal(game_object(), false);
    SetPlayerColor(game_object(), {1, 1, 1, 1});
    secondClick = false;
    direction = 0;
    return;
  }
  if (colliderkebal) {
    colliderkebal = false;
    localScaleEfffek = localScaleEfffekdefault;
    localScaleCollider = localScaleColliderdefault;
  }
  SetPlayerKebal(game_object(), true);
  kebalTime -= dt;
  SetPlayerColor(game_object(), RandomFlickerColor());
  const float now = static_cast<float>(world().clock().time);
  // With startKebalTime at 10 a step falls due every 0.1 s, at most one a frame, and takes 0.5 off
  // the field: from 5, four steps leave 3. nextTimeOfFire carries over between phases, so a
  // phase's first tick can already shrink.
  if ((localScaleEfffek > 0 || localScaleCollider > 0) && now >= nextTimeOfFire) {
    localScaleEfffek -= 0.05f;
    localScaleCollider -= 0.5f;
    LogInfo("localscaleCollider: " + Number(localScaleCollider) +
            " localscaleEffek: " + Number(localScaleEfffek));
    nextTimeOfFire = now + 1 / startKebalTime;
    LogInfo("nxtofFire: " + Number(nextTimeOfFire));
  }
  if (secondClickOn) {
    LogInfo("e");
    if (GameObject* field = sentuhColliderDestroy.get()) {
      const float s = localScaleCollider;
      field->transform().set_local_scale({s, s, s});
      // The shape is built from the scale when the collider comes on; build it anew at this size.
      if (CircleCollider* c = FieldCollider()) c->Refresh();
    }
    // Sends the next tick into the end branch; the player stays invulnerable through this one.
    kebalTime = 0;
    if (CameraShake* shaker = CameraShake::Instance.get()) shaker->ShakeCamera(5, 0.1f);
    if (GameObject* effect = effekKebal.get()) {
      const float s = localScaleEfffek;
      effect->transform().set_local_scale({s, s, s});
      GameObject* copy = world().Spawn(*effect, game_object().transform().position(), kIdentityRotation);
      world().Destroy(copy, 1.2f);
    }
    secondClickOn = false;
  }
}

}  // namespace emberfall
