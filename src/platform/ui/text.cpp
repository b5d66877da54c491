/*
 * Draws a string as one cached texture, placed in its element's box by alignment fractions.
 * PrepareUi and DrawUi derive the pixel size alike, font size times vertical scale, rounded, so
 * the glyphs prepared are those drawn.
 */
#include "platform/ui/text.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace emberfall {

void Text::OnAttach() {
  parsed_alignment_ = alignment;
  if (!ParseTextAlignment(alignment, align_))
    LogWarning("Text on " + game_object().Path() + ": unknown alignment \"" + alignment + "\"");
}

void Text::PrepareUi(const RenderContext& ctx, const UiNode& node) {
  const float px = fontSize * node.scale.y;
  if (px >= 1) ctx.textures->PrepareGlyphs(text + kNumberGlyphs, static_cast<int>(std::lround(px)), bold);
}

void Text::DrawUi(const RenderContext& ctx, const UiNode& node) {
  if (text.empty() || color.a <= 0) return;
  // Game code can assign alignment directly, so it is parsed again here, but only when the string
  // has changed.
  if (alignment != parsed_alignment_) {
    parsed_alignment_ = alignment;
    ParseTextAlignment(alignment, align_);
  }
  const float px = fontSize * node.scale.y;
  if (px < 1) return;
  const Vec2 size = node.screen.size();
  const int wrap_width = wrap ? std::max(1, static_cast<int>(size.x)) : 0;
  const TextureCache::Texture tex =
      ctx.textures->Text(text, static_cast<int>(std::lround(px)), bold, wrap_width, align_.x, &memo_);
  if (!tex.texture) return;
  const float w = static_cast<float>(tex.width), h = static_cast<float>(tex.height);
  // The spare room is shared out by the fraction: a 120 pixel texture centred in a 200 pixel box
  // starts 40 in.
  const float x = node.screen.min.x + (size.x - w) * align_.x;
  const float y = node.screen.min.y + (size.y - h) * align_.y;  // bottom edge, y up
  DrawTexture(ctx, tex.texture, nullptr, {x, ctx.target_size.y - (y + h), w, h}, 0, false, false, color);
}

}  // namespace emberfall
