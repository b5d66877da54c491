/*
 * Places the layer at its start point plus a share of the camera position, then moves the start
 * point when the camera has outrun the layer. OnStart must run first, since it measures the start
 * and the sprite size.
 */
#include "meta/parallax.h"

#include "platform/core/game_object.h"
#include "platform/render/sprite_renderer.h"

namespace emberfall {
namespace {

/// One sprite length further when the travel has passed start + length, one back below start − length.
void Wrap(float travel, float length, float& start) {
  if (travel > start + length)
    start += length;
  else if (travel < start - length)
    start -= length;
}

}  // namespace

void Parallax::OnStart() {
  Vec3 p = game_object().transform().position();
  startposX = p.x;
  startposY = p.y;
  if (auto* sprite = game_object().Get<SpriteRenderer>()) {
    Vec3 size = sprite->bounds().size();
    lengthX = size.x;
    lengthY = size.y;
  }
}

void Parallax::OnPhysics() {
  if (!cam) return;
  Vec3 c = cam->transform().position();
  Transform& t = game_object().transform();
  Vec2 travel{c.x * (1 - parallaxEffect), c.y * (1 - parallaxEffect)};
  Vec2 offset{c.x * parallaxEffect, c.y * parallaxEffect};
  t.set_position({startposX + offset.x, startposY + offset.y, t.position().z});
  // With effect 0.5, length 10 and start 0, a camera at 22 has travelled 11, so start becomes 10
  // for the next step.
  Wrap(travel.x, lengthX, startposX);
  Wrap(travel.y, lengthY, startposY);
}

}  // namespace emberfall
