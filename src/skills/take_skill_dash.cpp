#include "skills/take_skill_dash.h"

#include "combat/level_manager.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/ui/image.h"
#include "presentation/audio_manager.h"
#include "skills/skill.h"
#include "skills/skill_dash.h"
#include "skills/skill_kebal.h"

namespace emberfall {

void TakeSkillDash::Fields(FieldList& f) {
  f.Add("goneRange", goneRange);
  f.Add("player", player);
  f.Add("lvlManager", lvlManager);
  f.Add("skill", skill);
  f.Add("btnGame", btnGame);
}

void TakeSkillDash::OnStart() {
  lvlManager = world().FindWithTag("LevelManager");
  player = world().FindWithTag("Player");
  btnGame = world().FindWithTag("btnGame");
}

void TakeSkillDash::OnFrame() {
  // Without a player at the start step there is nothing to measure against; the pickup stays.
  GameObject* p = player.get();
  if (p && Distance2D(game_object().transform().position(), p->transform().position()) > goneRange)
    world().Destroy(&game_object(), 1);
}

void TakeSkillDash::OnTriggerEnter(Collider& other) {
  const std::string& tag = other.game_object().tag();
  if (tag == "Player") {
    Collect();
  } else if (tag == "Wall") {
    world().Destroy(&game_object());  // dropped onto an obstacle
  }
}

void TakeSkillDash::Collect() {
  PlaySound("CollectItem");
  // Both resets run whatever the old and the new skill are: a running dash or invulnerable
  // phase ends at once and leaves no cooldown.
  if (GameObject* p = world().FindWithTag("Player"))
    if (auto* kebal = p->Get<SkillKebal>()) kebal->resetKebal();
  if (GameObject* p = world().FindWithTag("Player"))
    if (auto* dash = p->Get<SkillDash>()) dash->resetDash();
  GameObject* holder = lvlManager.get();
  LevelManager* run = holder ? holder->Get<LevelManager>() : nullptr;
  if (run) run->skill = skill;
  if (skill) {
    ShowHeldSkill(*skill, run, btnGame.get());
    if (Image* fill = SkillButtonFill(btnGame.get())) fill->fillAmount = 1;  // ready
  }
  world().Destroy(&game_object());
}

}  // namespace emberfall
