#include "combat/level_manager.h"

#include <string>

#include "combat/stack_weapon_bar.h"
#include "combat/weapon.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "skills/skill.h"

namespace emberfall {

Handle<LevelManager> LevelManager::lvlmanager;

void LevelManager::Fields(FieldList& f) {
  f.Add("point", point);
  f.Add("txtpoint", txtpoint);
  f.Add("wp", wp);
  f.Add("skill", skill);
  f.Add("stackWeapon", stackWeapon);
  f.Add("imgWp", imgWp);
  f.Add("imgSkill", imgSkill);
  f.Add("swp1", swp1);
  f.Add("swp2", swp2);
  f.Add("swp3", swp3);
  f.Add("startScene", startScene, Range{-1, 1000});
}

void LevelManager::OnCreate() {
  LevelManager* live = lvlmanager.get();
  if (!live || live == this || &live->world() != &world()) return;
  // A run crosses into this scene: carry it over, and let this scene's HUD show it. The old run
  // state leaves the tag index at once, so the start steps of this scene find this one.
  point = live->point;
  wp = live->wp;
  skill = live->skill;
  stackWeapon = live->stackWeapon;
  startScene = live->startScene;
  taken_over_ = true;
  world().Destroy(&live->game_object());
  lvlmanager = this;
  world().KeepOnLoad(&game_object());
}

void LevelManager::OnStart() {
  if (taken_over_) {
    ShowPoint();
    // The stack bars set themselves to empty in their own start steps; show the stack after them.
    world().Invoke(
        *this,
        [this] {
          for (auto* bar : {swp1.get(), swp2.get(), swp3.get()})
            if (bar) bar->setStackWeapon(stackWeapon);
        },
        0);
    return;
  }
  if (LevelManager* live = lvlmanager.get(); live && live != this) {
    world().Destroy(&game_object());
    return;
  }
  lvlmanager = this;
  startScene = world().scene_index();
  ShowPoint();
  world().KeepOnLoad(&game_object());
  stackWeapon = 1;
  for (auto* bar : {swp1.get(), swp2.get(), swp3.get()})
    if (bar) bar->setStackWeapon(1);
}

void LevelManager::ShowPoint() {
  if (Text* t = txtpoint.get()) t->text = " : " + std::to_string(point);
}

void LevelManager::AddKill() {
  point += 1;
  ShowPoint();
}

void RefreshUltButton(GameObject* btnGame, int stack, const std::vector<Sprite>& btnUltWp) {
  GameObject* button = btnGame ? btnGame->child(2) : nullptr;
  if (!button) return;
  const size_t level = stack >= 12 ? 2 : stack >= 7 ? 1 : 0;
  const Sprite sprite = level < btnUltWp.size() ? btnUltWp[level] : Sprite{};
  if (Image* image = button->Get<Image>()) image->sprite = sprite;
  if (GameObject* inner = button->child(0))
    if (Image* fill = inner->Get<Image>()) {
      fill->sprite = sprite;
      fill->fillAmount = stack >= 3 ? 1.0f : 0.0f;
    }
}

}  // namespace emberfall
