/*
 * Runs an endless chain of timed attempts to drop one item near the player.
 */
#include "enemies/item_spawner.h"

#include "platform/core/random_spawn.h"
#include "platform/core/world.h"
#include "platform/physics/physics_world.h"

namespace emberfall {

void ItemSpawner::Fields(FieldList& f) {
  f.Add("spawnRadius", spawnRadius, kDistanceRange);
  f.Add("delayTimeSpawn", delayTimeSpawn, kSecondsRange);
  f.Add("banyaknyaSpawn", banyaknyaSpawn, kCountRange);
  f.Add("item", item);
}

void ItemSpawner::OnStart() { world().StartSequence(*this, SpawnAWeapon()); }

Sequence ItemSpawner::SpawnAWeapon() {
  // The player's position is read after this wait, so the circle is centred on where the player
  // stands at the drop.
  co_await Wait(delayTimeSpawn);
  if (GameObject* p = world().FindWithTag("Player")) {
    const Vec3 spot = RandomPointOnCircle(p->transform().position(), spawnRadius);
    // At most, not below: up to banyaknyaSpawn + 1 items can lie in the arena.
    const size_t lying = world().FindAllWithTag("Item").size();
    if (static_cast<int>(lying) <= banyaknyaSpawn)
      if (GameObject* t = PickTemplate(item); t && RoomToSpawn(world(), *t))
        world().Spawn(*t, spot, kIdentityRotation);
  }
  // Outside the player check on purpose of the chain: an attempt that drops nothing still starts
  // the next one. With a delay of 3, attempts come at about 3, 6 and 9 s.
  world().StartSequence(*this, SpawnAWeapon());
}

}  // namespace emberfall
