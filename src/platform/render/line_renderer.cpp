/*
 * Turns the two ends into pixel positions and half widths, and leaves the blending between them to
 * DrawStrip.
 */
#include "platform/render/line_renderer.h"

#include "platform/core/game_object.h"

namespace emberfall {

void LineRenderer::SetPosition(int index, Vec3 position) {
  if (index == 0)
    position0 = position;
  else if (index == 1)
    position1 = position;
}

Vec3 LineRenderer::WorldPosition(int index) const {
  const Vec3 p = GetPosition(index);
  return useWorldSpace ? p : game_object().transform().TransformPoint(p);
}

void LineRenderer::Draw(const RenderContext& ctx) {
  // Half the width, in pixels: a width of 0.1 at 100 pixels per unit gives 5.
  const StripPoint points[2] = {
      {ctx.ToPixel(WorldPosition(0)), startWidth * 0.5f * ctx.pixels_per_unit, startColor},
      {ctx.ToPixel(WorldPosition(1)), endWidth * 0.5f * ctx.pixels_per_unit, endColor}};
  DrawStrip(ctx, points, 2);
}

}  // namespace emberfall
