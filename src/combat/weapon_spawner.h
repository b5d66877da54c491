#pragma once
// Keeps dropping random weapon pickups on a circle around the player, a few at a time.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/sequence.h"

namespace emberfall {

class WeaponSpawner : public Behaviour {
 public:
  float spawnRadius = 10;                   // distance from the player of every drop
  float delayTimeSpawn = 3;                 // seconds between two attempts
  int banyaknyaSpawn = 2;                   // a drop happens only while at most this many pickups exist
  std::vector<Handle<GameObject>> weapons;  // pickup templates, equally likely

  void Fields(FieldList& f) override;
  void OnStart() override;

 private:
  Sequence SpawnAWeapon();
};

/// A point exactly `radius` from `centre` (x, y) in a random direction, z = 0. The direction is
/// a random point of the unit circle made unit length; a draw at the very centre has no
/// direction and is drawn again rather than spawning at a NaN position.
Vec3 RandomPointOnCircle(Vec3 centre, float radius);

/// A uniformly chosen entry of `templates`, or nullptr when the list is empty (nothing to drop)
/// or the chosen entry is missing.
GameObject* PickTemplate(const std::vector<Handle<GameObject>>& templates);

}  // namespace emberfall
