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

}  // namespace emberfall
