#pragma once
// Drops random item pickups (tag "Item") on a circle around the player at a fixed interval,
// waiting before the first, up to a small cap.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/sequence.h"

namespace emberfall {

class ItemSpawner : public Behaviour {
 public:
  float spawnRadius = 10;
  float delayTimeSpawn = 3;
  int banyaknyaSpawn = 5;                // no drop while more than this many items lie in the arena
  std::vector<Handle<GameObject>> item;  // pickup templates, equally likely

  void Fields(FieldList& f) override;
  void OnStart() override;

 private:
  Sequence SpawnAWeapon();
};

}  // namespace emberfall
