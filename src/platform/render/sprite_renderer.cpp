/*
 * Turns an object's transform into a pixel size, centre, angle and mirroring, then draws the
 * raster of that size from the texture cache. Prepare asks for rasters ahead, using the same size
 * arithmetic as Draw. Place may work out a frame's placement before Draw, which reuses it when the
 * frame numbers match and otherwise computes its own. Place stays off the sprite library by
 * relying on the natural size an earlier Draw stored.
 */
#include "platform/render/sprite_renderer.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/sprite_library.h"

namespace emberfall {
namespace {

/// The object's x and y axes in the x-y plane, scaled: a turn of 180 degrees about y mirrors x.
void PlaneAxes(const Transform& t, Vec2& right, Vec2& up) {
  const Quat q = t.rotation();
  const Vec3 s = t.lossy_scale();
  // Dropping z foreshortens a tilted sprite: at scale 1, a turn of 60 degrees about y leaves a
  // right axis of length 0.5.
  const Vec3 r = q * Vec3(s.x, 0, 0), u = q * Vec3(0, s.y, 0);
  right = {r.x, r.y};
  up = {u.x, u.y};
}

}  // namespace

Vec2 SpriteRenderer::local_size() const {
  if (size.x > 0 && size.y > 0) return size;
  if (!sprite) return {0, 0};
  const SpriteSource* src = SpriteLibrary::Get().Find(sprite.name);
  return src ? src->world_size() : Vec2(0, 0);
}

Bounds SpriteRenderer::bounds() const {
  const Transform& t = game_object().transform();
  const Vec3 p = t.position();
  Vec2 right, up;
  PlaneAxes(t, right, up);
  const Vec2 half = local_size() * 0.5f;
  // A 2 x 1 sprite turned 90 degrees has right (0, 1) and up (-1, 0), so the extent is (0.5, 1).
  const Vec2 extent = glm::abs(right) * half.x + glm::abs(up) * half.y;
  return {{p.x - extent.x, p.y - extent.y, p.z}, {p.x + extent.x, p.y + extent.y, p.z}};
}

void SpriteRenderer::Prepare(const RenderContext& ctx) {
  Vec2 right, up;
  PlaneAxes(game_object().transform(), right, up);
  auto prepare = [&](const Sprite& picture, bool soon) {
    if (!picture) return;
    Vec2 world_size = size;
    if (!(size.x > 0 && size.y > 0)) {
      const SpriteSource* src = SpriteLibrary::Get().Find(picture.name);
      world_size = src ? src->world_size() : Vec2(0, 0);
    }
    const float w = glm::length(right) * world_size.x * ctx.pixels_per_unit;
    const float h = glm::length(up) * world_size.y * ctx.pixels_per_unit;
    // The negated comparisons also reject NaN, and the upper limit keeps the rounded sizes within
    // int.
    if (w < 0.5f || h < 0.5f || !(w < 1e6f) || !(h < 1e6f)) return;
    ctx.textures->PrepareSprite(picture.name, static_cast<int>(std::lround(w)),
                                static_cast<int>(std::lround(h)), soon);
  };
  prepare(sprite, ctx.prepare_soon);
  for (const Sprite& other : alsoPrepare) prepare(other, true);  // shown later, if ever
  if (sprite)
    for (const std::string& other : ctx.SiblingsOf(sprite.name)) prepare(Sprite{other}, true);
}

SpriteRenderer::Placement SpriteRenderer::PlaceWith(const RenderContext& ctx, Vec2 world_size) const {
  Placement p;
  if (world_size.x <= 0) return p;
  const Transform& t = game_object().transform();
  Vec2 right, up;
  PlaneAxes(t, right, up);
  const float w = glm::length(right) * world_size.x * ctx.pixels_per_unit;
  const float h = glm::length(up) * world_size.y * ctx.pixels_per_unit;
  if (w < 0.5f || h < 0.5f) return p;
  const Vec2 c = ctx.ToPixel(t.position());
  // Half the diagonal covers the box at any angle, so a sprite just off a corner may be kept but a
  // visible one is not dropped.
  const float reach = 0.5f * std::sqrt(w * w + h * h);
  if (c.x + reach < 0 || c.y + reach < 0 || c.x - reach > ctx.target_size.x ||
      c.y - reach > ctx.target_size.y)
    return p;
  p.shown = true;
  p.w = w, p.h = h, p.center = c;
  // Measured from up, which a half turn about y leaves alone: that turn gives angle 0 and a
  // mirror.
  p.angle = glm::length(up) > 1e-6f ? std::atan2(-up.x, up.y) * kRadToDeg
                                    : std::atan2(right.y, right.x) * kRadToDeg;
  p.mirrored = right.x * up.y - right.y * up.x < 0;
  return p;
}

void SpriteRenderer::Place(const RenderContext& ctx) {
  // Only with a size known without the sprite library; otherwise Draw places it.
  if (!sprite || color.a <= 0) return;
  Vec2 world_size = size;
  if (!(size.x > 0 && size.y > 0)) {
    // After a switch of sprite the stored size belongs to the old picture, so Draw must look up
    // the new one first.
    if (sprite.name != sized_name_) return;
    world_size = natural_size_;
  }
  placed_ = PlaceWith(ctx, world_size);
  placed_frame_ = ctx.frame;
}

void SpriteRenderer::Draw(const RenderContext& ctx) {
  if (!sprite || color.a <= 0) return;
  Placement p;
  // Frame 0 is excluded because placed_frame_ starts at 0, before any Place.
  if (ctx.frame != 0 && placed_frame_ == ctx.frame) {
    p = placed_;
  } else {
    const Vec2 world_size = local_size();
    if (!(size.x > 0 && size.y > 0)) sized_name_ = sprite.name, natural_size_ = world_size;
    p = PlaceWith(ctx, world_size);
  }
  if (!p.shown) return;
  const TextureCache::Texture tex = ctx.textures->Sprite(sprite.name, static_cast<int>(std::lround(p.w)),
                                                         static_cast<int>(std::lround(p.h)), &memo_);
  const SDL_FRect dst{p.center.x - p.w * 0.5f, p.center.y - p.h * 0.5f, p.w, p.h};
  // A mirroring transform and flipX cancel each other out.
  DrawTexture(ctx, tex.texture, nullptr, dst, std::abs(p.angle) < 1e-3f ? 0 : p.angle, p.mirrored != flipX,
              flipY, color);
}

}  // namespace emberfall
