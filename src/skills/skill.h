#pragma once
// A skill kind: its display name and the pictures of the skill button. The kind itself is told
// by the record's asset name ("SkillDash", "SkillKebal").

#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/data/record.h"

namespace emberfall {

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
};

}  // namespace emberfall
