/*
 * Rounds the target's position to a lattice and moves the object there, at start and on each
 * frame.
 */
#include "platform/render/grid_anchor.h"

#include <cmath>

#include "platform/core/game_object.h"

namespace emberfall {

Vec2 GridAnchor::Snap(Vec2 p, Vec2 step) {
  // With step 4, 9 becomes round(2.25) * 4 = 8; a non-finite value passes through for Follow to
  // reject.
  auto axis = [](float v, float s) { return s > 0 && std::isfinite(v) ? std::round(v / s) * s : v; };
  return {axis(p.x, step.x), axis(p.y, step.y)};
}

void GridAnchor::Follow() {
  GameObject* t = target.get();
  if (!t) return;
  const Vec2 at = Snap(ToVec2(t->transform().position()), step);
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
  Transform& own = game_object().transform();
  const Vec3 now = own.position();
  if (now.x != at.x || now.y != at.y) own.set_position({at.x, at.y, now.z});
}

}  // namespace emberfall
