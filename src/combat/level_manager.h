#pragma once
// The run state: what one run has gathered (kills, weapon, skill, weapon stack) and the HUD
// elements that show it. The first one to start survives scene loads. Each play scene brings its
// own run state with the HUD that scene's player and buttons are wired to: when one is created
// while a run is live, it takes the run over (kills, weapon, stack, skill), the old one with its
// HUD goes, and the newcomer survives the next load in its place. So a run keeps its state from
// level to level, and every scene's references reach the live HUD.

#include "platform/core/component.h"

namespace emberfall {

class Image;
class Skill;
class StackWeaponBar;
class Text;
class Weapon;

class LevelManager : public Behaviour {
 public:
  int point = 0;
  Handle<Text> txtpoint;
  Weapon* wp = nullptr;
  Skill* skill = nullptr;
  int stackWeapon = 0;
  Handle<Image> imgWp;
  Handle<Image> imgSkill;
  Handle<StackWeaponBar> swp1, swp2, swp3;
  /// The scene the run began in (set when it is claimed, carried from level to level).
  int startScene = -1;
  /// The live run state; empty until the first run state's start step.
  static Handle<LevelManager> lvlmanager;

  void Fields(FieldList& f) override;
  void OnCreate() override;
  void OnStart() override;

  /// Kill credit: point + 1, shown as " : " and the new count.
  void AddKill();
  /// The kill text, " : " followed by `point`.
  void ShowPoint();

 private:
  bool taken_over_ = false;  // created while a run was live: it carries that run on
};

/// Shows the stack count `stack` on the ultimate button (child 2 of the button panel `btnGame`):
/// a full fill from 3 on, and the sprite of the level the stack pays for.
void RefreshUltButton(GameObject* btnGame, int stack, const std::vector<Sprite>& btnUltWp);

}  // namespace emberfall
