#pragma once
// Base of what the renderer draws in the world (sprites, texts, lines, trails, particles,
// world-space canvases). Every frame the drawables are sorted by sorting layer, then order in
// layer, then the order in which they entered the scene, and drawn back to front.

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace emberfall {

class Renderer;
class TextureCache;

/// One frame's target and view, handed to every Draw.
class SoftRaster;

struct RenderContext {
  SDL_Renderer* sdl = nullptr;  // draw through Sdl(), which keeps the order with `soft`
  SoftRaster* soft = nullptr;   // the software target's own rasteriser, when drawing there
  TextureCache* textures = nullptr;
  Vec2 target_size{0, 0};     // pixels
  Vec2 view_center{0, 0};     // world point at the middle of the target
  float pixels_per_unit = 1;  // target pixels per world unit
  uint64_t frame = 0;         // counts the frames drawn; what Place left is for this frame's Draw
  /// While preparing: what is asked for is not drawn yet (hidden, or a template's), so it may
  /// be made in the background (TextureCache::PrepareSprite's `soon`).
  bool prepare_soon = false;
  /// While preparing: the sprites a picture may be swapped for (the other weapons' icons where
  /// a weapon's is shown), or null; see Renderer.
  const std::unordered_map<std::string, std::vector<std::string>>* sprite_siblings = nullptr;
  /// Those of `sprite`, or an empty list.
  const std::vector<std::string>& SiblingsOf(const std::string& sprite) const;

  /// The SDL renderer, after whatever `soft` has queued is drawn.
  SDL_Renderer* Sdl() const;

  /// A world point in target pixels (SDL's: origin top-left, y down).
  Vec2 ToPixel(Vec3 world) const {
    return {(world.x - view_center.x) * pixels_per_unit + target_size.x * 0.5f,
            target_size.y * 0.5f - (world.y - view_center.y) * pixels_per_unit};
  }
};

/// Copies `texture` (or its `src` part) tinted by `tint` into `dst` (target pixels), turned
/// `angle` degrees counter-clockwise on screen about the middle of `dst` and mirrored as asked.
void DrawTexture(const RenderContext& context, SDL_Texture* texture, const SDL_Rect* src,
                 const SDL_FRect& dst, float angle, bool flip_x, bool flip_y, Color tint);
/// One point of a strip (a line or a trail): middle in target pixels, half its width, colour.
struct StripPoint {
  Vec2 pixel;
  float half_width;
  Color color;
};
/// Draws a band through `points` (at least two), colours blended along it.
void DrawStrip(const RenderContext& context, const StripPoint* points, int count);
/// Channel 0..1 to 0..255.
inline Uint8 ToByte(float v) { return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255 + 0.5f); }

class Drawable : public Component {
 public:
  /// Hidden while false; a hidden emitter or trail still simulates.
  bool enabled = true;
  /// Layers draw in increasing order; inside a layer, increasing `sortingOrder` draws on top.
  int sortingLayer = 0;
  int sortingOrder = 0;

  ~Drawable() override;
  /// Joins the world's renderer, if it has one. Subclasses that override these call them.
  void OnAttach() override;
  void OnDetach() override;

  /// Draws this frame's picture; called only while enabled and active in the hierarchy.
  virtual void Draw(const RenderContext& context) = 0;
  /// Makes ready what drawing will need (a sprite rasterised at the size it is drawn with this
  /// view), so that the first draw costs no more than any other. The renderer calls it once,
  /// in the first frame after the drawable joins it, hidden or not (templates included).
  virtual void Prepare(const RenderContext& context) {}
  /// The part of Draw that only reads the world (where the drawable lands on the target, how
  /// big, turned how), for `context.frame`: the renderer calls it on many drawables at once on
  /// its drawing threads before drawing them in order, so that the calling thread does less.
  /// It may change nothing but the drawable's own note of the result, and may leave it undone.
  virtual void Place(const RenderContext& context) {}
  /// False for what the world pass leaves out (a canvas drawn over the screen).
  virtual bool DrawsInWorld() const { return true; }
  /// Advances by the scaled frame delta after the late frame ticks (particles, trails); only
  /// for drawables constructed with `simulates` true, whether enabled or not.
  virtual void Simulate(float dt) {}

 protected:
  /// Declares `enabled`, `sortingLayer` and `sortingOrder`.
  void AddDrawFields(FieldList& f);
  Renderer* renderer() const { return renderer_; }
  /// Subclasses that have a Simulate step set this in their constructor.
  bool simulates_ = false;

 private:
  friend class Renderer;
  Renderer* renderer_ = nullptr;
  uint64_t sequence_ = 0;  // entry order, the last sort key
  int slot_ = -1;          // place in the renderer's list
  /// Place in the renderer's list of those not prepared yet; -1 when not in it.
  int unprepared_slot_ = -1;
};

}  // namespace emberfall
