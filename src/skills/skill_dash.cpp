/*
 * A small state machine: direction1 tells a running dash from the idle state, and dashTime and
 * delayDash each count down in their own state. PressDash only starts the dash and its effects;
 * the speed factor and the contact field follow in UpdateDsh, which therefore has to run every
 * frame. While idle it also resets a SkillKebal on the same object, and that skill's idle tick
 * resets the dash, so only one of the two may be driven at a time.
 */
#include "skills/skill_dash.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/trail_renderer.h"
#include "presentation/audio_manager.h"
#include "presentation/camera_shake.h"
#include "skills/skill_kebal.h"

namespace emberfall {

void SkillDash::Fields(FieldList& f) {
  f.Add("effekDash", effekDash);
  f.Add("direction1", direction1);
  f.Add("trail", trail);
  f.Add("dashSpeed", dashSpeed);
  f.Add("dashSpeedZero", dashSpeedZero);
  f.Add("dashSpeedFull", dashSpeedFull);
  f.Add("dashTime", dashTime);
  f.Add("startDashTime", startDashTime);
  f.Add("delayDash", delayDash);
  f.Add("startDelayDash", startDelayDash);
  f.Add("sentuhColliderDestroy", sentuhColliderDestroy);
}

void SkillDash::OnStart() {
  // Replaces the loaded values of these two fields, and has to come before resetDash, which copies
  // them into the running ones.
  dashSpeedZero = 1;
  startDashTime = 0.1f;
  trail = game_object().Get<TrailRenderer>();
  dashSpeed = dashSpeedZero;
  resetDash();
}

void SkillDash::ShowTrail(bool shown) {
  if (TrailRenderer* t = trail.get()) {
    t->enabled = shown;
    // A hidden trail lays no points either, so a dash never shows a band from before it.
    t->emitting = shown;
  }
}

void SkillDash::resetDash() {
  direction1 = 0;
  delayDash = 0;
  dashTime = startDashTime;
  dashSpeed = dashSpeedZero;
  if (GameObject* field = sentuhColliderDestroy.get()) field->SetActive(false);
  ShowTrail(false);
}

void SkillDash::PressDash() {
  if (direction1 != 0) {
    LogInfo("direc1 1");
    return;
  }
  if (delayDash > 0) return;
  LogInfo("direc1 0");
  PlaySound("EffekSkillDash");
  direction1 = 1;
  if (CameraShake* shaker = CameraShake::Instance.get()) shaker->ShakeCamera(5, 0.1f);
  ShowTrail(true);
  if (GameObject* effect = effekDash.get()) {
    GameObject* copy = world().Spawn(*effect, game_object().transform().position(), kIdentityRotation);
    world().Destroy(copy, 0.5f);
  }
}

void SkillDash::UpdateDsh() {
  GameObject* field = sentuhColliderDestroy.get();
  if (direction1 != 0) {
    // Checked before the subtraction, so the frame that uses up the time still runs at full speed:
    // 0.1 s at 0.04 s a frame gives three dash frames, and the fourth call ends it.
    if (dashTime <= 0) {
      direction1 = 0;
      delayDash = startDelayDash;
      dashTime = startDashTime;
      dashSpeed = dashSpeedZero;
      if (field) field->SetActive(false);
      ShowTrail(false);
      return;
    }
    dashSpeed = dashSpeedFull;
    dashTime -= world().clock().delta;
    if (field) field->SetActive(true);
    return;
  }
  if (auto* kebal = game_object().Get<SkillKebal>()) kebal->resetKebal();
  if (delayDash > 0) delayDash -= world().clock().delta;
}

}  // namespace emberfall
