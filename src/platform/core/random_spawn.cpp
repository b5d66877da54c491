/*
 * Both choices advance the shared game generator, so they affect later draws elsewhere; an empty
 * template list takes no draw.
 */
#include "platform/core/random_spawn.h"

#include <glm/geometric.hpp>

#include "platform/core/random.h"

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
  // A destroyed template resolves to null, and no other entry is tried.
  return templates[i].get();
}

}  // namespace emberfall
