/*
 * Shows a floor of equal sprite tiles, either as child objects or by direct drawing. Activation
 * calls Build, which makes one child with a SpriteRenderer per grid cell and skips endless floors;
 * Draw in turn skips floors that are not endless. Both forms and Covers place tile (c, r) at
 * origin + (c, r) * spacing from the object.
 */
#include "platform/render/tiled_floor.h"

#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/sprite_library.h"
#include "platform/render/sprite_renderer.h"

namespace emberfall {

void TiledFloor::Fields(FieldList& f) {
  f.Add("sprite", sprite);
  f.Add("size", size);
  f.Add("spacing", spacing);
  f.Add("columns", columns);
  f.Add("rows", rows);
  f.Add("origin", origin);
  f.Add("endless", endless);
  f.Add("sortingLayer", sortingLayer);
  f.Add("sortingOrder", sortingOrder);
  f.Add("color", color);
}

void TiledFloor::OnActiveChanged(bool active) {
  if (active) Build();
}

// Each tile takes a copy of the fields as they are now, so changing them on the floor afterwards
// does not reach tiles already built.
void TiledFloor::Build() {
  if (built_ || endless) return;
  built_ = true;
  GameObject& floor = game_object();
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      GameObject* tile = world().CreateObject("Tile " + std::to_string(c) + " " + std::to_string(r), &floor);
      tile->transform().set_local_position({origin.x + c * spacing.x, origin.y + r * spacing.y, 0});
      auto* s = tile->Add<SpriteRenderer>();
      s->sprite = sprite;
      s->size = size;
      s->color = color;
      s->sortingLayer = sortingLayer;
      s->sortingOrder = sortingOrder;
    }
  }
}

// Falls back from `size` to the SVG's size, then to the spacing, made positive because a grid may
// run towards negative x or y.
Vec2 TiledFloor::TileSize() const {
  if (size.x > 0 && size.y > 0) return size;
  const SpriteSource* src = sprite ? SpriteLibrary::Get().Find(sprite.name) : nullptr;
  return src ? src->world_size() : glm::abs(spacing);
}

bool TiledFloor::Covers(Vec2 point) const {
  if (endless) return true;
  if (columns <= 0 || rows <= 0) return false;
  const Vec2 half = TileSize() * 0.5f;
  const Vec2 first = ToVec2(game_object().transform().position()) + origin;
  const Vec2 last = first + Vec2(columns - 1, rows - 1) * spacing;
  // Negative spacing puts the last tile below the first, hence min and max. Three columns of
  // 2-unit tiles spaced 2 apart from x = 0 cover -1 to 5.
  const Vec2 lo = glm::min(first, last) - half, hi = glm::max(first, last) + half;
  return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y;
}

void TiledFloor::Draw(const RenderContext& ctx) {
  // Written as !(x > 0) so that NaN is turned away too.
  if (!endless || !sprite || color.a <= 0 || !(spacing.x > 0) || !(spacing.y > 0) ||
      !(ctx.pixels_per_unit > 0))
    return;
  const Vec2 tile = TileSize();
  const float w = tile.x * ctx.pixels_per_unit, h = tile.y * ctx.pixels_per_unit;
  if (w < 0.5f || h < 0.5f) return;
  // The tiles whose middles lie within half a tile of the view, on the lattice through origin.
  const Vec2 base = ToVec2(game_object().transform().position()) + origin;
  // With an 8-unit view centred on the base and 1-unit tiles spaced 1 apart, this is 4.5, giving
  // columns -4 to 4.
  const Vec2 half_view = ctx.target_size * (0.5f / ctx.pixels_per_unit) + tile * 0.5f;
  const Vec2 lo = (ctx.view_center - half_view - base) / spacing;
  const Vec2 hi = (ctx.view_center + half_view - base) / spacing;
  // Must come before the casts below: converting an infinity or NaN to int is undefined.
  if (!std::isfinite(lo.x + lo.y + hi.x + hi.y)) return;
  const int c0 = static_cast<int>(std::ceil(lo.x)), c1 = static_cast<int>(std::floor(hi.x));
  const int r0 = static_cast<int>(std::ceil(lo.y)), r1 = static_cast<int>(std::floor(hi.y));
  if (c1 - c0 > 4096 || r1 - r0 > 4096) return;  // a view of millions of tiles draws none
  const TextureCache::Texture tex = ctx.textures->Sprite(sprite.name, static_cast<int>(std::lround(w)),
                                                         static_cast<int>(std::lround(h)), &memo_);
  for (int c = c0; c <= c1; ++c) {
    for (int r = r0; r <= r1; ++r) {
      const Vec2 at = base + Vec2(c, r) * spacing;
      const Vec2 p = ctx.ToPixel({at.x, at.y, 0});
      const SDL_FRect dst{p.x - w * 0.5f, p.y - h * 0.5f, w, h};
      DrawTexture(ctx, tex.texture, nullptr, dst, 0, false, false, color);
    }
  }
}

}  // namespace emberfall
