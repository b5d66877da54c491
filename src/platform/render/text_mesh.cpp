/*
 * Draws a string as one texture from the cache, sized in whole pixels from the font size, the
 * object's y scale and the view's pixels per unit. Prepare queues glyphs at the sizes Draw would
 * use.
 */
#include "platform/render/text_mesh.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace emberfall {

void TextMesh::OnAttach() {
  Drawable::OnAttach();
  parsed_alignment_ = alignment;
  if (!ParseTextAlignment(alignment, align_))
    LogWarning("TextMesh on " + game_object().Path() + ": unknown alignment \"" + alignment + "\"");
}

void TextMesh::Prepare(const RenderContext& ctx) {
  // At y scale 1 and 64 pixels per unit this is 6.4, so font size 10 gives 64 pixels.
  const float per_size =
      kWorldUnitsPerFontSize * std::abs(game_object().transform().lossy_scale().y) * ctx.pixels_per_unit;
  auto prepare = [&](float size) {
    const float px = size * per_size;
    if (px >= 1) ctx.textures->PrepareGlyphs(text + kNumberGlyphs, static_cast<int>(std::lround(px)), bold);
  };
  prepare(fontSize);
  for (float size : alsoPrepareSizes) prepare(size);
}

void TextMesh::Draw(const RenderContext& ctx) {
  if (text.empty() || color.a <= 0) return;
  if (alignment != parsed_alignment_) {
    // Stored before parsing, so an unknown word is not parsed again every frame.
    parsed_alignment_ = alignment;
    ParseTextAlignment(alignment, align_);
  }
  const Transform& t = game_object().transform();
  const float px = fontSize * kWorldUnitsPerFontSize * std::abs(t.lossy_scale().y) * ctx.pixels_per_unit;
  if (px < 1) return;
  const TextureCache::Texture tex =
      ctx.textures->Text(text, static_cast<int>(std::lround(px)), bold, 0, align_.x, &memo_);
  if (!tex.texture) return;
  const Vec2 c = ctx.ToPixel(t.position());
  const float w = static_cast<float>(tex.width), h = static_cast<float>(tex.height);
  // Pixel y grows downwards, hence 1 - y: a 100 x 20 "top-right" text anchored at (300, 200)
  // starts at (200, 200) and hangs below its anchor.
  const SDL_FRect dst{c.x - w * align_.x, c.y - h * (1 - align_.y), w, h};
  if (dst.x > ctx.target_size.x || dst.y > ctx.target_size.y || dst.x + w < 0 || dst.y + h < 0) return;
  DrawTexture(ctx, tex.texture, nullptr, dst, 0, false, false, color);
}

}  // namespace emberfall
