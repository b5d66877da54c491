#pragma once
// The player's firing controller: times the volleys of the current weapon, turns a weapon stack
// into a timed ultimate attack, forwards the skill button, and keeps the button panel in step.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class Skill;
class Weapon;

class shooting : public Behaviour {
 public:
  float nextTimeOfFire = 0;  // game-clock seconds
  Weapon* currentWeapon = nullptr;
  Skill* currentSkill = nullptr;
  Handle<GameObject> lvlManager;
  float ultTime = 10;  // remaining ultimate time; equal to ultTimeFull when none runs
  float ultTimeFull = 10;
  int a = 0;  // 1 while an ultimate attack runs
  Handle<GameObject> btnGame;
  int ult1 = 3, ult2 = 7, ult3 = 12;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;

  /// Fires a volley when the fire interval has passed.
  void ShootWp();
  /// The ultimate button: pays 3, 7 or the whole stack for 10 s of level 1, 2 or 3.
  void UltWp();
  /// The skill button: the dash's or the invulnerability skill's press, by the held skill's name.
  void PressSkill();
  /// Shows the stack count on the run state's three stack bars.
  void StackWpBar();

 private:
  /// The skill half of the frame tick: drives the held skill and redraws the skill button.
  void SkillFrame(const Skill* held);
};

/// The tint of the held weapon by weapon name.
Color WeaponTint(const std::string& weapon_name);

}  // namespace emberfall
