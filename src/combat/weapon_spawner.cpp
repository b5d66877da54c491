#include "combat/weapon_spawner.h"

#include "platform/core/random_spawn.h"
#include "platform/core/world.h"
#include "platform/physics/physics_world.h"

namespace emberfall {

void WeaponSpawner::Fields(FieldList& f) {
  f.Add("spawnRadius", spawnRadius, kDistanceRange);
  f.Add("delayTimeSpawn", delayTimeSpawn, kSecondsRange);
  f.Add("banyaknyaSpawn", banyaknyaSpawn, kCountRange);
  f.Add("weapons", weapons);
}

void WeaponSpawner::OnStart() { world().StartSequence(*this, SpawnAWeapon()); }

Sequence WeaponSpawner::SpawnAWeapon() {
  co_await Wait(delayTimeSpawn);
  if (GameObject* p = world().FindWithTag("Player")) {
    const Vec3 spot = RandomPointOnCircle(p->transform().position(), spawnRadius);
    // At most, not below: with banyaknyaSpawn = 2 a third pickup can still be dropped.
    const size_t lying = world().FindAllWithTag("Weapon").size();
    if (static_cast<int>(lying) <= banyaknyaSpawn)
      if (GameObject* t = PickTemplate(weapons); t && RoomToSpawn(world(), *t))
        world().Spawn(*t, spot, kIdentityRotation);
  }
  // Re-armed also while the player is dead: the spawner waits and retries for its whole life.
  world().StartSequence(*this, SpawnAWeapon());
}

}  // namespace emberfall
