#pragma once
// A sprite drawn in the world, centred on its object, turned and scaled with it. Its natural
// size is the SVG's size (100 SVG units per world unit); `size` overrides it.

#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/render/drawable.h"
#include "platform/render/texture_cache.h"

namespace emberfall {

/// An axis-aligned box in world units.
struct Bounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
};

class SpriteRenderer : public Drawable {
 public:
  Sprite sprite;
  /// Multiplies the sprite's colours; alpha 0 hides it.
  Color color;
  /// Mirrors across the sprite's vertical (flipX) or horizontal (flipY) centre line.
  bool flipX = false;
  bool flipY = false;
  /// Size in world units before the object's scale; (0, 0) takes the SVG's natural size.
  Vec2 size{0, 0};
  /// Other pictures the object's code may switch `sprite` to (a phase mark's second picture):
  /// rasterised ahead with its own, so that the switch costs nothing.
  std::vector<Sprite> alsoPrepare;

  void Fields(FieldList& f) override {
    f.Add("sprite", sprite);
    f.Add("color", color);
    f.Add("flipX", flipX);
    f.Add("flipY", flipY);
    f.Add("size", size);
    f.Add("alsoPrepare", alsoPrepare);
    AddDrawFields(f);
  }

  /// Width and height in world units before the object's scale; (0, 0) without a sprite.
  Vec2 local_size() const;
  /// The world box around the drawn sprite (its turned and scaled rectangle); empty at the
  /// object's position without a sprite.
  Bounds bounds() const;

  void Draw(const RenderContext& context) override;
  void Prepare(const RenderContext& context) override;
  void Place(const RenderContext& context) override;

 private:
  /// Where the sprite lands on the target this frame.
  struct Placement {
    bool shown = false;  // on the target, big enough to see
    float w = 0, h = 0;  // pixels
    Vec2 center{0, 0};   // pixels
    float angle = 0;     // degrees counter-clockwise
    bool mirrored = false;
  };
  Placement PlaceWith(const RenderContext& context, Vec2 world_size) const;

  TextureCache::Memo memo_;
  // The last Place, for the frame it was made for.
  Placement placed_;
  uint64_t placed_frame_ = 0;
  // The natural size of the sprite named `sized_name_`, looked up by the calling thread (the
  // sprite library is not for other threads).
  std::string sized_name_;
  Vec2 natural_size_{0, 0};
};

}  // namespace emberfall
