/*
 * Converts between world points and screen pixels for an orthographic view, and picks the camera
 * to draw with. Both directions share the centre from view_position and the scale from
 * PixelsPerUnit, so a change to one must be mirrored in the other. The overloads without a screen
 * size take it from the world's input.
 */
#include "platform/render/camera.h"

#include <algorithm>

#include "platform/core/world.h"

namespace emberfall {

Camera* Camera::Main(World& world) {
  if (GameObject* tagged = world.FindWithTag("MainCamera"))
    if (Camera* c = tagged->Get<Camera>(); c && c->enabled) return c;
  Camera* first = world.FindFirst<Camera>();
  return first && first->enabled && first->game_object().active_in_hierarchy() ? first : nullptr;
}

Vec3 Camera::view_position() const { return game_object().transform().position() + view_offset; }

// With size 5, a 1920x1080 screen gives 1080 / 10 = 108; 1080x1920 gives 192, or 108 with
// fitShorterSide.
float Camera::PixelsPerUnit(Vec2 screen) const {
  const float side = fitShorterSide ? std::min(screen.x, screen.y) : screen.y;
  return side / (2 * std::max(orthographicSize, 1e-4f));
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, Vec2 screen) const {
  const Vec3 eye = view_position();
  const float ppu = PixelsPerUnit(screen);
  return {(world.x - eye.x) * ppu + screen.x * 0.5f, (world.y - eye.y) * ppu + screen.y * 0.5f,
          world.z - eye.z};
}

// Depth is not scaled: p.z = 0 lands on the camera's own z.
Vec3 Camera::ScreenToWorldPoint(Vec3 p, Vec2 screen) const {
  const Vec3 eye = view_position();
  const float ppu = PixelsPerUnit(screen);
  return {(p.x - screen.x * 0.5f) / ppu + eye.x, (p.y - screen.y * 0.5f) / ppu + eye.y, p.z + eye.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  return WorldToScreenPoint(world, game_object().world().input().screen_size);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 p) const {
  return ScreenToWorldPoint(p, game_object().world().input().screen_size);
}

}  // namespace emberfall
