#include "combat/weapon_spawner.h"

#include <glm/geometric.hpp>

#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/physics/physics_world.h"

namespace emberfall {

Vec3 RandomPointOnCircle(Vec3 centre, float radius) {
  Vec2 d = GameRandom().InsideUnitCircle();
  while (glm::length(d) == 0) d = GameRandom().InsideUnitCircle();
  d = glm::normalize(d);
  return {centre.x + d.x * radius, centre.y + d.y * radius, 0};
}

GameObject* PickTemplate(const std::vector<Handle<GameObject>>& templates) {
  if (templates.empty()) return nullptr;
  const int i = GameRandom().Range(0, static_cast<int>(templates.size()));
  return templates[i].get();
}

void WeaponSpawner::Fields(FieldList& f) {
  f.Add("spawnRadius", spawnRadius);
  f.Add("delayTimeSpawn", delayTimeSpawn);
  f.Add("banyaknyaSpawn", banyaknyaSpawn);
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
        world().Spawn(*t, spot, Quat(1, 0, 0, 0));
  }
  // Re-armed also while the player is dead: the spawner waits and retries for its whole life.
  world().StartSequence(*this, SpawnAWeapon());
}

}  // namespace emberfall
