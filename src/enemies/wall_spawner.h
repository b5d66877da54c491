#pragma once
// Drops a random obstacle on a circle around the player at a fixed interval, the first one at
// the start step. There is no cap: the obstacles clean themselves up behind the player.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/sequence.h"

namespace emberfall {

class WallSpawner : public Behaviour {
 public:
  float spawnRadius = 7;
  float delayTimeSpawn = 1.5f;
  std::vector<Handle<GameObject>> wall;  // obstacle templates, equally likely

  void Fields(FieldList& f) override;
  void OnStart() override;

 private:
  Sequence SpawnWall();
};

}  // namespace emberfall
