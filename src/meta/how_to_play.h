#pragma once
// The tutorial screen: three topics (weapon skill, dash, explosion skill), each shown by its own
// button; the weapon-skill and explosion-skill topics page through pictures with a text each.

#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace emberfall {

class Image;
class Text;

class HowToPlay : public Behaviour {
 public:
  std::vector<Sprite> imgUltWp;  // weapon-skill pictures, pages 0..2
  Handle<GameObject> getUltWp;
  Handle<Image> ImageWp;
  Handle<Text> textUltWp;
  int wpUrutan = 0;
  Handle<GameObject> getDash;
  std::vector<Sprite> imgExplo;  // explosion-skill pictures, pages 0..1
  Handle<GameObject> getExplo;
  Handle<Image> ImageExplo;
  Handle<Text> textExplo;
  int ExploUrutan = 0;
  Handle<GameObject> imgWhiteWp, imgWhiteDash, imgWhiteExplo;

  static constexpr const char* kWpTexts[3] = {"Loot the weapon and collect stack on your weapon",
                                              "After weapon stack full you can use your weapon skill",
                                              "and you have succeeded in bring out your weapon skills"};
  static constexpr const char* kExploTexts[2] = {
      "Loot the skill explosion in the field then you can use it by pressing once to use the "
      "invulnerable skill.",
      "Then press again to use the skill explosion (the longer the skill is held the smaller the "
      "resulting explosion)"};

  void Fields(FieldList& f) override;
  void OnFrame() override;

  void showWp();
  void showDash();
  void showExplo();
  void nextWp();
  void previousWp();
  void nextExplo();
  void previousExplo();
};

}  // namespace emberfall
