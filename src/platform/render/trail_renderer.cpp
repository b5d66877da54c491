/*
 * Records where an object has been and draws it as one tapering strip. Simulate advances the
 * clock, drops expired points from the front and appends new ones at the back; Draw turns each
 * point's age into width and colour.
 */
#include "platform/render/trail_renderer.h"

#include <algorithm>
#include <vector>

#include "platform/core/game_object.h"

namespace emberfall {

void TrailRenderer::OnActiveChanged(bool active) {
  if (!active) Clear();
}

Color TrailRenderer::ColorAt(float life) const {
  if (colorGradient.keys.empty()) return {1, 1, 1, 1 - life};
  return colorGradient.Evaluate(life);
}

void TrailRenderer::Simulate(float dt) {
  now_ += dt;
  while (!points_.empty() && now_ - points_.front().born >= time) points_.pop_front();
  if (!emitting || !game_object().active_in_hierarchy()) return;
  const Vec3 p = game_object().transform().position();
  if (points_.empty() || Distance2D(points_.back().position, p) >= minVertexDistance)
    points_.push_back({p, now_});
}

void TrailRenderer::Draw(const RenderContext& ctx) {
  if (points_.empty() || time <= 0) return;
  std::vector<StripPoint> strip;
  strip.reserve(points_.size() + 1);
  auto add = [&](Vec3 position, double born) {
    // A point 0.5 s old with `time` 2 has life 0.25; widths 0.3 to 0 then give 0.225, passed on as
    // half that in pixels.
    const float life = std::clamp(static_cast<float>((now_ - born) / time), 0.0f, 1.0f);
    const float width = startWidth + (endWidth - startWidth) * life;
    strip.push_back({ctx.ToPixel(position), width * 0.5f * ctx.pixels_per_unit, ColorAt(life)});
  };
  for (const Point& p : points_) add(p.position, p.born);
  // The band reaches up to the object while it still lays points.
  if (emitting) add(game_object().transform().position(), now_);
  DrawStrip(ctx, strip.data(), static_cast<int>(strip.size()));
}

}  // namespace emberfall
