#pragma once
// The contact field: a trigger area carried by the player that the skills switch on. Every
// enemy or boss part entering it takes `damage` once per entry.

#include <cstdint>
#include <unordered_map>

#include "platform/core/component.h"

namespace emberfall {

class sentuhColliderIniDestroy : public Behaviour {
 public:
  int damage = 100;

  void Fields(FieldList& f) override { f.Add("damage", damage); }
  void OnPhysics() override;
  void OnEnable() override { touching_.clear(); }
  void OnDisable() override { touching_.clear(); }
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;

 private:
  // The skills resize the field while it is on, and the engine rebuilds a resized shape, which
  // reports everything inside as entering again. An entry of a collider that touched the field
  // in the step before is such a rebuild, not a new entry, and deals nothing. Switching the
  // field off forgets everything, so that switching it on again hits what is inside.
  /// Colliders by entity index and generation (never reused), to the last step they touched.
  std::unordered_map<uint64_t, long> touching_;
  long step_ = 0;
};

}  // namespace emberfall
