#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_library.h"
#include "platform/ui/canvas.h"

namespace emberfall {
namespace {

Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

void Image::Fields(FieldList& f) {
  static const char* const kMethods[] = {"none", "horizontal", "vertical", "radial360", "radial"};
  static const char* const kOrigins[] = {"default", "left", "right", "bottom", "top"};
  f.Add("sprite", sprite);
  f.Add("color", color);
  f.Add("enabled", enabled);
  f.Add("raycastTarget", raycastTarget);
  f.AddChoice("fillMethod", fillMethod, kMethods);
  f.Add("fillAmount", fillAmount);
  f.AddChoice("fillOrigin", fillOrigin, kOrigins);
  f.Add("fillClockwise", fillClockwise);
  f.Add("preserveAspect", preserveAspect);
}

UiBox Image::SpriteBox(const UiBox& screen, const std::string& name) const {
  if (preserveAspect && !name.empty()) {
    if (const SpriteSource* src = SpriteLibrary::Get().Find(name)) {
      const Vec2 s = screen.size();
      const float k = std::min(s.x / src->svg_size.x, s.y / src->svg_size.y);
      const Vec2 fit = src->svg_size * k;
      return {screen.center() - fit * 0.5f, screen.center() + fit * 0.5f};
    }
  }
  return screen;
}

void Image::PrepareUi(const RenderContext& ctx, const UiBox& screen, bool soon) {
  auto prepare = [&](const std::string& name, bool later) {
    const Vec2 size = SpriteBox(screen, name).size();
    if (size.x < 0.5f || size.y < 0.5f || !(size.x < 1e6f) || !(size.y < 1e6f)) return;
    ctx.textures->PrepareSprite(name, static_cast<int>(std::lround(size.x)),
                                static_cast<int>(std::lround(size.y)), later);
  };
  if (sprite) {
    prepare(sprite.name, soon || !enabled);
    for (const std::string& other : ctx.SiblingsOf(sprite.name)) prepare(other, true);
  }
  for (const std::string& name : later_) {
    prepare(name, true);
    for (const std::string& other : ctx.SiblingsOf(name)) prepare(other, true);
  }
}

void Image::ShowsLater(const Sprite& later) {
  if (!later || std::find(later_.begin(), later_.end(), later.name) != later_.end()) return;
  later_.push_back(later.name);
  for (GameObject* o = &game_object(); o; o = o->parent())
    if (Canvas* canvas = o->Get<Canvas>()) {
      if (Renderer* renderer = world().system<Renderer>()) renderer->PrepareAgain(*canvas);
      return;
    }
}

void Image::DrawUi(const RenderContext& ctx, const UiBox& screen, Color tint) {
  const Color c = Times(color, tint);
  if (c.a <= 0) return;
  const UiBox box = SpriteBox(screen, sprite.name);
  const Vec2 size = box.size();
  if (size.x < 0.5f || size.y < 0.5f) return;
  if (box.max.x < 0 || box.max.y < 0 || box.min.x > ctx.target_size.x || box.min.y > ctx.target_size.y)
    return;

  const bool filled = fillMethod != FillMethod::None;
  const bool radial = fillMethod == FillMethod::Radial360 || fillMethod == FillMethod::Radial;
  const float amount = filled ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
  if (amount <= 0) return;

  TextureCache::Texture tex;
  if (sprite)
    tex = ctx.textures->Sprite(sprite.name, static_cast<int>(std::lround(size.x)),
                               static_cast<int>(std::lround(size.y)), &memo_);
  if (sprite && !tex.texture) return;

  if (radial && amount < 1) {
    DrawRadial(ctx, box, tex.texture, c, amount);
    return;
  }

  // The part shown, as fractions of the box from its bottom-left: [u0, u1] x [v0, v1].
  float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
  if (fillMethod == FillMethod::Horizontal) {
    if (fillOrigin == FillOrigin::Right)
      u0 = 1 - amount;
    else
      u1 = amount;
  } else if (fillMethod == FillMethod::Vertical) {
    if (fillOrigin == FillOrigin::Top)
      v0 = 1 - amount;
    else
      v1 = amount;
  }
  // Screen y grows upwards; SDL's target grows downwards.
  const SDL_FRect dst{box.min.x + size.x * u0, ctx.target_size.y - (box.min.y + size.y * v1),
                      size.x * (u1 - u0), size.y * (v1 - v0)};
  if (!tex.texture) {
    SDL_Renderer* sdl = ctx.Sdl();
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_RenderFillRectF(sdl, &dst);
    return;
  }
  const SDL_Rect src{static_cast<int>(std::lround(tex.width * u0)),
                     static_cast<int>(std::lround(tex.height * (1 - v1))),
                     std::max(1, static_cast<int>(std::lround(tex.width * (u1 - u0)))),
                     std::max(1, static_cast<int>(std::lround(tex.height * (v1 - v0))))};
  DrawTexture(ctx, tex.texture, amount < 1 ? &src : nullptr, dst, 0, false, false, c);
}

void Image::DrawRadial(const RenderContext& ctx, const UiBox& box, SDL_Texture* texture, Color c,
                       float amount) {
  const Vec2 mid = box.center(), half = box.size() * 0.5f;
  float start = -90;  // degrees, counter-clockwise from +x
  if (fillOrigin == FillOrigin::Right)
    start = 0;
  else if (fillOrigin == FillOrigin::Top)
    start = 90;
  else if (fillOrigin == FillOrigin::Left)
    start = 180;
  const float sweep = amount * 360;
  const float dir = fillClockwise ? -1.0f : 1.0f;

  // On the software target: the fan texel row by texel row, each row's swept spans copied from the
  // texture as the whole image would be (the rasteriser takes textured rectangles). SDL's geometry
  // would stop the rasteriser mid-frame and draw on one thread: a millisecond a frame while a
  // cooldown turns.
  if (const SDL_Surface* pixels = texture ? TextureCache::Pixels(texture) : nullptr; pixels && ctx.soft) {
    const int tw = pixels->w, th = pixels->h;
    const float sx = box.size().x / tw, sy = box.size().y / th;
    const float top = ctx.target_size.y - box.max.y;  // target pixels, y down
    const float end = start + dir * sweep;
    const Vec2 rays[2] = {{std::cos(start * kDegToRad), std::sin(start * kDegToRad)},
                          {std::cos(end * kDegToRad), std::sin(end * kDegToRad)}};
    auto inside = [&](Vec2 p) {  // within the swept part, by the angle about the middle
      const float a = std::atan2(p.y - mid.y, p.x - mid.x) * kRadToDeg;
      return std::fmod((a - start) * dir + 720.0f, 360.0f) <= sweep;
    };
    for (int row = 0; row < th; ++row) {
      const float y = box.max.y - (row + 0.5f) * sy;  // the row's middle, screen y up
      // Along a row the angle turns one way only: the part swept changes only where a hand
      // crosses it.
      // (Also at the middle, where a hand lying along the row would otherwise be missed.)
      int cuts[5] = {0, std::clamp(static_cast<int>(std::lround((mid.x - box.min.x) / sx)), 0, tw), tw, tw,
                     tw};
      int n = 2;
      for (const Vec2& d : rays) {
        if (std::abs(d.y) < 1e-6f) continue;
        const float t = (y - mid.y) / d.y;
        if (t <= 0) continue;
        const int column = static_cast<int>(std::lround((mid.x + t * d.x - box.min.x) / sx));
        if (column > 0 && column < tw) cuts[n++] = column;
      }
      cuts[n++] = tw;
      // At most five: sorted in place (std::sort's general code trips GCC's bounds warning here).
      for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
      int from = -1;  // the start of the span being gathered
      for (int k = 0; k + 1 < n; ++k) {
        const int c0 = cuts[k], c1 = cuts[k + 1];
        if (c1 <= c0) continue;
        const bool lit = inside({box.min.x + (c0 + c1) * 0.5f * sx, y});
        if (lit && from < 0) from = c0;
        if (!lit && from >= 0) {
          const SDL_Rect src{from, row, c0 - from, 1};
          DrawTexture(ctx, texture, &src, {box.min.x + from * sx, top + row * sy, (c0 - from) * sx, sy}, 0,
                      false, false, c);
          from = -1;
        }
      }
      if (from >= 0) {
        const SDL_Rect src{from, row, tw - from, 1};
        DrawTexture(ctx, texture, &src, {box.min.x + from * sx, top + row * sy, (tw - from) * sx, sy}, 0,
                    false, false, c);
      }
    }
    return;
  }

  // Through SDL: a fan from the middle of the box, to the boundary points where the hand starts
  // and stops and every corner of the box that it sweeps past in between.
  auto boundary = [&](float degrees) {
    const float a = degrees * kDegToRad;
    const Vec2 d{std::cos(a), std::sin(a)};
    const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    return mid + d * std::min(tx, ty);
  };
  std::vector<float> along = {0, sweep};  // degrees swept from the start
  for (Vec2 corner : {Vec2(1, 1), Vec2(-1, 1), Vec2(-1, -1), Vec2(1, -1)}) {
    const float a = std::atan2(corner.y * half.y, corner.x * half.x) * kRadToDeg;
    const float swept = std::fmod((a - start) * dir + 720.0f, 360.0f);
    if (swept > 0 && swept < sweep) along.push_back(swept);
  }
  std::sort(along.begin(), along.end());

  const SDL_Color col{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  const Vec2 size = box.size();
  auto vertex = [&](Vec2 p) {
    const SDL_FPoint uv{(p.x - box.min.x) / size.x, (box.max.y - p.y) / size.y};
    return SDL_Vertex{{p.x, ctx.target_size.y - p.y}, col, uv};
  };
  std::vector<SDL_Vertex> v;
  v.reserve((along.size() - 1) * 3);
  for (size_t i = 0; i + 1 < along.size(); ++i) {
    v.push_back(vertex(mid));
    v.push_back(vertex(boundary(start + dir * along[i])));
    v.push_back(vertex(boundary(start + dir * along[i + 1])));
  }
  if (texture) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  }
  SDL_RenderGeometry(ctx.Sdl(), texture, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

}  // namespace emberfall
