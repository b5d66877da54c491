/*
 * The run state owns the weapon and skill, and the frame step copies both from it, so a change
 * there takes effect here by the next frame. UltWp trades weapon stack for an ultimate level and
 * sets `a`; the frame step then drains ultTime, and once it has run out clears the level and
 * restores the clock. Skill presses and skill frames are routed by the held skill's name to the
 * dash or kebal component on this object.
 */
#include "combat/shooting.h"

#include "combat/level_manager.h"
#include "combat/stack_weapon_bar.h"
#include "combat/weapon.h"
#include "platform/core/world.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/image.h"
#include "skills/skill.h"
#include "skills/skill_dash.h"
#include "skills/skill_kebal.h"

namespace emberfall {
namespace {

// Gives null for an empty holder as well as for one without a LevelManager, so callers need a
// single check.
LevelManager* RunState(const Handle<GameObject>& holder) {
  GameObject* o = holder.get();
  return o ? o->Get<LevelManager>() : nullptr;
}

Image* ImageAt(GameObject* o) { return o ? o->Get<Image>() : nullptr; }

}  // namespace

Color WeaponTint(const std::string& name) {
  if (name == "SenjataBiru") return {0, 1, 0.924437f, 1};
  if (name == "SenjataPink") return {1, 0, 0, 1};
  if (name == "SenjataApi") return {1, 0.5947854f, 0, 1};
  return {1, 1, 1, 1};
}

void shooting::Fields(FieldList& f) {
  f.Add("nextTimeOfFire", nextTimeOfFire, kSecondsRange);
  f.Add("currentWeapon", currentWeapon);
  f.Add("currentSkill", currentSkill);
  f.Add("lvlManager", lvlManager);
  f.Add("ultTime", ultTime, kSecondsRange);
  f.Add("ultTimeFull", ultTimeFull, kSecondsRange);
  f.Add("a", a);
  f.Add("btnGame", btnGame);
  f.Add("ult1", ult1);
  f.Add("ult2", ult2);
  f.Add("ult3", ult3);
}

void shooting::OnStart() {
  // These overwrite values from the data file. RefreshUltButton repeats 3, 7 and 12 as literals,
  // so the two places must change together.
  ult1 = 3;
  ult2 = 7;
  ult3 = 12;
  lvlManager = world().FindWithTag("LevelManager");
  LevelManager* run = RunState(lvlManager);
  currentWeapon = run ? run->wp : nullptr;
  currentSkill = run ? run->skill : nullptr;
  // A full clock means the ultimate is ready; UltWp tests for exactly this value.
  ultTime = ultTimeFull;
  a = 0;
  btnGame = world().FindWithTag("btnGame");
  GameObject* panel = btnGame.get();
  if (currentWeapon) {
    GameObject& me = game_object();
    if (GameObject* tint = me.child(7))
      if (auto* r = tint->Get<SpriteRenderer>()) r->color = WeaponTint(currentWeapon->name());
    // The first two icons each keep their picture on their own first child.
    if (GameObject* icons = panel ? panel->child(0) : nullptr)
      for (int i = 0; i < 2; ++i)
        if (GameObject* icon = icons->child(i))
          if (Image* image = ImageAt(icon->child(0))) image->sprite = currentWeapon->btnMenembakWp;
    if (GameObject* held = me.child(2))
      if (auto* r = held->Get<SpriteRenderer>()) r->sprite = currentWeapon->currentWeaponSpr;
    if (Image* icon = run ? run->imgWp.get() : nullptr) icon->sprite = currentWeapon->IconWeapon;
    RefreshUltButton(panel, run ? run->stackWeapon : 0, currentWeapon->btnUltWp);
    // The level is stored on the weapon, so any level left on it is cleared before this player
    // fires.
    currentWeapon->ult = 0;
  }
  PrepareSkillPictures(world(), run, panel);
  if (currentSkill) ShowHeldSkill(*currentSkill, run, panel);
}

void shooting::ShootWp() {
  if (!currentWeapon) return;
  const float now = static_cast<float>(world().clock().time);
  if (now >= nextTimeOfFire) {
    currentWeapon->Shoot();
    // fireRate is in shots per second: at rate 4, a shot at time 10 allows the next at 10.25.
    nextTimeOfFire = now + 1 / currentWeapon->fireRate;
  }
}

void shooting::UltWp() {
  // Once the countdown has begun, ultTime differs from ultTimeFull and presses are ignored. The
  // exact comparison works because the clock is restored by assignment, not by adding time back.
  if (!currentWeapon || ultTime != ultTimeFull) return;
  LevelManager* run = RunState(lvlManager);
  if (!run) return;
  for (const char* kind : {"SenjataBiru", "SenjataPink", "SenjataApi"}) {
    if (currentWeapon->name() != kind) continue;
    // A reference, so spending changes the run's own count. A stack of 5 pays 3 for level 1 and
    // keeps 2; 9 pays 7 for level 2 and keeps 2; 15 gives level 3 and drops to 0.
    int& s = run->stackWeapon;
    if (s < ult1) {
      currentWeapon->ult = 0;
    } else if (s < ult2) {
      a = 1;
      s -= ult1;
      currentWeapon->ult = 1;
      StackWpBar();
    } else if (s < ult3) {
      a = 1;
      s -= ult2;
      currentWeapon->ult = 2;
      StackWpBar();
    } else {
      a = 1;
      s = 0;
      currentWeapon->ult = 3;
      StackWpBar();
    }
  }
}

void shooting::PressSkill() {
  if (!currentSkill) return;
  LevelManager* run = RunState(lvlManager);
  // The run's skill decides which component is pressed, since currentSkill is only a copy from the
  // last frame or start step.
  const Skill* held = run ? run->skill : nullptr;
  if (!held) return;
  if (held->name() == "SkillDash") {
    if (auto* dash = game_object().Get<SkillDash>()) dash->PressDash();
  } else if (held->name() == "SkillKebal") {
    if (auto* kebal = game_object().Get<SkillKebal>()) kebal->PressKebal();
  }
}

void shooting::StackWpBar() {
  LevelManager* run = LevelManager::lvlmanager.get();
  if (!run) return;
  for (auto* bar : {run->swp1.get(), run->swp2.get(), run->swp3.get()})
    if (bar) bar->setStackWeapon(run->stackWeapon);
}

void shooting::OnFrame() {
  LevelManager* run = RunState(lvlManager);
  currentSkill = run ? run->skill : nullptr;
  currentWeapon = run ? run->wp : nullptr;
  // The countdown needs a weapon: without one, both `a` and ultTime hold until a weapon returns.
  if (currentWeapon && a != 0) {
    if (ultTime <= 0) {
      a = 0;
      ultTime = ultTimeFull;
      currentWeapon->ult = 0;
      // The countdown drained the button's fill, so it is set back to what the remaining stack
      // shows.
      RefreshUltButton(btnGame.get(), run ? run->stackWeapon : 0, currentWeapon->btnUltWp);
    } else {
      ultTime -= world().clock().delta;
      GameObject* panel = btnGame.get();
      // The fill shows the share of time left: 2 of 5 seconds gives 0.4.
      if (GameObject* button = panel ? panel->child(2) : nullptr)
        if (Image* fill = ImageAt(button->child(0))) fill->fillAmount = ultTime / ultTimeFull;
    }
  }
  if (currentSkill) SkillFrame(currentSkill);
}

void shooting::SkillFrame(const Skill* held) {
  GameObject* panel = btnGame.get();
  Image* image = SkillButtonImage(panel);
  Image* fill = SkillButtonFill(panel);
  if (held->name() == "SkillDash") {
    SkillDash* dash = game_object().Get<SkillDash>();
    if (!dash) return;
    // The dash is advanced before its delay is read. The fill then shrinks with the remaining
    // delay, 1 of 4 giving 0.25, and returns to 1 when none is left.
    dash->UpdateDsh();
    if (fill) fill->fillAmount = dash->delayDash > 0 ? dash->delayDash / dash->startDelayDash : 1;
  } else if (held->name() == "SkillKebal") {
    SkillKebal* kebal = game_object().Get<SkillKebal>();
    if (!kebal) return;
    kebal->UpdateKbl();
    // secondClick selects picture 1 and the kebalTime share; otherwise picture 0 shows with the
    // remaining delay, or a full fill when there is none.
    const Sprite picture = held->Picture(kebal->secondClick ? 1 : 0);
    if (image) image->sprite = picture;
    if (fill) {
      fill->sprite = picture;
      if (kebal->secondClick)
        fill->fillAmount = kebal->kebalTime / kebal->startKebalTime;
      else if (kebal->delayKebal > 0)
        fill->fillAmount = kebal->delayKebal / kebal->startDelayKebal;
      else
        fill->fillAmount = 1;
    }
  }
}

}  // namespace emberfall
