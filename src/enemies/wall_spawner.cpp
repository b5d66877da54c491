/*
 * Places one obstacle at a time around the player in a sequence that restarts itself, so the
 * interval is read afresh on each turn.
 */
#include "enemies/wall_spawner.h"

#include "platform/core/random_spawn.h"
#include "platform/core/world.h"
#include "platform/physics/physics_world.h"

namespace emberfall {

void WallSpawner::Fields(FieldList& f) {
  f.Add("spawnRadius", spawnRadius, kDistanceRange);
  f.Add("delayTimeSpawn", delayTimeSpawn, kSecondsRange);
  f.Add("wall", wall);
}

void WallSpawner::OnStart() { world().StartSequence(*this, SpawnWall()); }

Sequence WallSpawner::SpawnWall() {
  // Without a player, a template or room the turn is skipped, but the wait still follows, so
  // spawning resumes later.
  if (GameObject* p = world().FindWithTag("Player")) {
    const Vec3 spot = RandomPointOnCircle(p->transform().position(), spawnRadius);
    if (GameObject* t = PickTemplate(wall); t && RoomToSpawn(world(), *t))
      world().Spawn(*t, spot, kIdentityRotation);
  }
  co_await Wait(delayTimeSpawn);
  world().StartSequence(*this, SpawnWall());
}

}  // namespace emberfall
