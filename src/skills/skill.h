#pragma once
// A skill kind: its display name and the pictures of the skill button. The kind itself is told
// by the record's asset name ("SkillDash", "SkillKebal").

#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/data/record.h"

namespace emberfall {

class GameObject;
class Image;
class LevelManager;
class World;

class Skill : public Record {
 public:
  std::string namaskill;
  /// [0]: the normal picture (also the HUD icon); [1]: shown while the invulnerability skill
  /// waits for its second press.
  std::vector<Sprite> btnSkill;

  void Fields(FieldList& f) override {
    f.Add("namaskill", namaskill);
    f.Add("btnSkill", btnSkill);
  }

  /// btnSkill[i], or no sprite when the record has fewer pictures.
  Sprite Picture(size_t i) const { return i < btnSkill.size() ? btnSkill[i] : Sprite{}; }
};

/// Shows the skill `skill` holds: the run state's skill icon and both images of the skill button
/// (child 3 of the button panel `btnGame`, and its child 0, the fill) take `btnSkill[0]`. The HUD
/// authors these images faint while no skill is held; once one is, the icon and the fill are
/// drawn opaque and the button's back at the strength of the ultimate button's, so the fill
/// reads against it.
void ShowHeldSkill(const Skill& skill, LevelManager* run, GameObject* btnGame);

/// Tells the skill button's images and the run state's skill icon every picture of the skill
/// records loaded (a skill picked up later shows one of them), so that they are made ready with
/// the scene rather than at the first draw after the pick-up.
void PrepareSkillPictures(World& world, LevelManager* run, GameObject* btnGame);

/// The skill button's two images (the button, then its fill), either may be nullptr.
Image* SkillButtonImage(GameObject* btnGame);
Image* SkillButtonFill(GameObject* btnGame);

/// The invulnerable phase's flicker: a colour of three draws (red, green, blue) from the game's
/// generator.
Color RandomFlickerColor();
/// The tint of the player's sprite and its invulnerability (`kebal`), on the player's object.
void SetPlayerColor(GameObject& player, Color c);
void SetPlayerKebal(GameObject& player, bool on);

}  // namespace emberfall
