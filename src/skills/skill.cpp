#include "skills/skill.h"

#include <algorithm>

#include "combat/level_manager.h"
#include "platform/core/game_object.h"
#include "platform/ui/image.h"

namespace emberfall {
namespace {

constexpr float kButtonBackAlpha = 0x70 / 255.0f;  // as the ultimate button's back

void Show(Image* image, const Sprite& sprite, float alpha) {
  if (!image) return;
  image->sprite = sprite;
  image->color.a = std::max(image->color.a, alpha);
}

Image* ImageOf(GameObject* o) { return o ? o->Get<Image>() : nullptr; }

}  // namespace

Image* SkillButtonImage(GameObject* btnGame) { return ImageOf(btnGame ? btnGame->child(3) : nullptr); }

Image* SkillButtonFill(GameObject* btnGame) {
  GameObject* button = btnGame ? btnGame->child(3) : nullptr;
  return ImageOf(button ? button->child(0) : nullptr);
}

void ShowHeldSkill(const Skill& skill, LevelManager* run, GameObject* btnGame) {
  const Sprite first = skill.Picture(0);
  Show(SkillButtonImage(btnGame), first, kButtonBackAlpha);
  Show(SkillButtonFill(btnGame), first, 1);
  Show(run ? run->imgSkill.get() : nullptr, first, 1);
}

}  // namespace emberfall
