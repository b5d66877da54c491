/*
 * Helpers shared by the skill behaviours and the skill button. A null panel or run state comes out
 * as a null image, which the picture functions skip, so the rest is still updated. The player
 * functions look the component up on the object they are given and do nothing if it has none.
 */
#include "skills/skill.h"

#include <algorithm>

#include "combat/level_manager.h"
#include "combat/player.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/image.h"

namespace emberfall {
namespace {

constexpr float kButtonBackAlpha = 0x70 / 255.0f;  // as the ultimate button's back

void Show(Image* image, const Sprite& sprite, float alpha) {
  if (!image) return;
  image->sprite = sprite;
  // The larger alpha wins, so a repeated call never dims an image: 0.2 against the back's 0.44
  // becomes 0.44, while 1 stays 1.
  image->color.a = std::max(image->color.a, alpha);
}

Image* ImageOf(GameObject* o) { return o ? o->Get<Image>() : nullptr; }

}  // namespace

Image* SkillButtonImage(GameObject* btnGame) { return ImageOf(btnGame ? btnGame->child(3) : nullptr); }

Image* SkillButtonFill(GameObject* btnGame) {
  GameObject* button = btnGame ? btnGame->child(3) : nullptr;
  return ImageOf(button ? button->child(0) : nullptr);
}

void PrepareSkillPictures(World& world, LevelManager* run, GameObject* btnGame) {
  const DataLoader* data = world.data();
  if (!data) return;
  Image* images[] = {SkillButtonImage(btnGame), SkillButtonFill(btnGame),
                     run ? run->imgSkill.get() : nullptr};
  // The list can hold other kinds of record; the cast keeps the skills, including those not held
  // yet.
  for (Record* record : data->LoadedRecords())
    if (const auto* skill = dynamic_cast<const Skill*>(record))
      for (const Sprite& picture : skill->btnSkill)
        for (Image* image : images)
          if (image) image->ShowsLater(picture);
}

void ShowHeldSkill(const Skill& skill, LevelManager* run, GameObject* btnGame) {
  const Sprite first = skill.Picture(0);
  Show(SkillButtonImage(btnGame), first, kButtonBackAlpha);
  Show(SkillButtonFill(btnGame), first, 1);
  Show(run ? run->imgSkill.get() : nullptr, first, 1);
}

Color RandomFlickerColor() {
  Random& random = GameRandom();
  // Separate statements fix the order of the draws, which C++ leaves open for function arguments.
  const float r = random.Range(0.0f, 1.0f);
  const float g = random.Range(0.0f, 1.0f);
  const float b = random.Range(0.0f, 1.0f);
  return {r, g, b, 1};
}

void SetPlayerColor(GameObject& player, Color c) {
  if (auto* sprite = player.Get<SpriteRenderer>()) sprite->color = c;
}

void SetPlayerKebal(GameObject& player, bool on) {
  // Looked up each time: a stored pointer to the player's behaviour may be stale.
  if (auto* p = player.Get<Player>()) p->kebal = on;
}

}  // namespace emberfall
