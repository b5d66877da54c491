/*
 * Draws textures and strips through SDL or, when the context carries one, a software rasteriser,
 * and ties a Drawable's membership in the renderer to its attachment and lifetime. Both back ends
 * queue their work, so Soft and RenderContext::Sdl flush the other queue when switching, which
 * keeps earlier drawing underneath. DrawStrip builds one set of edge points and feeds the same
 * triangles to either back end.
 */
#include "platform/render/drawable.h"

#include <algorithm>
#include <vector>

#include "platform/core/world.h"
#include "platform/render/renderer.h"
#include "platform/render/soft_raster.h"
#include "platform/render/texture_cache.h"

namespace emberfall {

namespace {

/// The software rasteriser, ready to queue after what SDL has queued; nullptr when drawing
/// through SDL.
SoftRaster* Soft(const RenderContext& context) {
  if (!context.soft) return nullptr;
  // Needed only while the software queue is empty: once it holds something, SDL was already
  // flushed, and Sdl() empties it before handing SDL out again.
  if (context.soft->empty()) SDL_RenderFlush(context.sdl);
  return context.soft;
}

}  // namespace

const std::vector<std::string>& RenderContext::SiblingsOf(const std::string& sprite) const {
  // Static, so that the returned reference stays valid when there is no list to point to.
  static const std::vector<std::string> kNone;
  if (!sprite_siblings) return kNone;
  auto it = sprite_siblings->find(sprite);
  return it == sprite_siblings->end() ? kNone : it->second;
}

SDL_Renderer* RenderContext::Sdl() const {
  if (soft && !soft->empty()) soft->Flush();
  return sdl;
}

void DrawTexture(const RenderContext& context, SDL_Texture* texture, const SDL_Rect* src,
                 const SDL_FRect& dst, float angle, bool flip_x, bool flip_y, Color tint) {
  // Draws that would show nothing return before either queue is touched.
  if (!texture || tint.a <= 0 || dst.w <= 0 || dst.h <= 0) return;
  if (const SDL_Surface* pixels = TextureCache::Pixels(texture); pixels && context.soft) {
    Soft(context)->QueueTexture(pixels, src ? *src : SDL_Rect{0, 0, pixels->w, pixels->h}, dst, angle, flip_x,
                                flip_y, tint);
    return;
  }
  // SDL keeps these modulations on the texture, so they are set for each copy; otherwise the
  // previous draw's tint would carry over.
  SDL_SetTextureColorMod(texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
  SDL_SetTextureAlphaMod(texture, ToByte(tint.a));
  if (angle == 0 && !flip_x && !flip_y) {
    SDL_RenderCopyF(context.sdl, texture, src, &dst);
    return;
  }
  const int flip = (flip_x ? SDL_FLIP_HORIZONTAL : 0) | (flip_y ? SDL_FLIP_VERTICAL : 0);
  // SDL turns clockwise on its y-down target.
  SDL_RenderCopyExF(context.sdl, texture, src, &dst, -angle, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void DrawStrip(const RenderContext& context, const StripPoint* points, int count) {
  if (count < 2) return;
  // Two edge points for each point; the band's edge there is square to the mean direction of
  // the two segments at it.
  std::vector<SoftRaster::Corner> edges;
  edges.reserve(count * 2);
  for (int i = 0; i < count; ++i) {
    // An end point has one neighbour and stands in for the missing one, so its edge is square to
    // its single segment.
    const Vec2 a = points[i > 0 ? i - 1 : i].pixel, b = points[i + 1 < count ? i + 1 : i].pixel;
    Vec2 d = b - a;
    const float len = glm::length(d);
    // Neighbours at the same place give no direction; a fixed one avoids dividing by zero.
    d = len > 1e-6f ? d / len : Vec2(1, 0);
    // The lower limit of 0.5 keeps thin strips at least one pixel wide.
    const Vec2 n = Vec2(-d.y, d.x) * std::max(points[i].half_width, 0.5f);
    edges.push_back({points[i].pixel + n, points[i].color});
    edges.push_back({points[i].pixel - n, points[i].color});
  }
  if (SoftRaster* soft = Soft(context)) {
    // Point i owns edges 2i and 2i + 1, so k - 2 to k + 1 are the four corners of one segment,
    // split along the diagonal from k - 1 to k. Three points give k = 2 and 4, hence four
    // triangles.
    for (int k = 2; k < 2 * count; k += 2) {
      soft->QueueTriangle(edges[k - 2], edges[k - 1], edges[k]);
      soft->QueueTriangle(edges[k - 1], edges[k + 1], edges[k]);
    }
    return;
  }
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  vertices.reserve(edges.size());
  indices.reserve((count - 1) * 6);
  for (const SoftRaster::Corner& e : edges) {
    const Color c = e.color;
    vertices.push_back({{e.at.x, e.at.y}, {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}, {0, 0}});
  }
  // Same corner order as the software path; three points give 12 indices, matching the reserve
  // above.
  for (int k = 2; k < 2 * count; k += 2)
    for (int v : {k - 2, k - 1, k, k - 1, k + 1, k}) indices.push_back(v);
  SDL_RenderGeometry(context.sdl, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()));
}

Drawable::~Drawable() {
  // Covers destruction while still listed, so that the renderer is not left with a dangling
  // pointer.
  if (renderer_) renderer_->Remove(*this);
}

void Drawable::OnAttach() {
  if (Renderer* r = world().system<Renderer>()) r->Add(*this);
}

void Drawable::OnDetach() {
  if (renderer_) renderer_->Remove(*this);
}

void Drawable::AddDrawFields(FieldList& f) {
  f.Add("enabled", enabled);
  f.Add("sortingLayer", sortingLayer);
  f.Add("sortingOrder", sortingOrder);
}

}  // namespace emberfall
