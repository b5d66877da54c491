#pragma once
// The SVG sprites under data/sprites: their source text and natural size, read once per name for
// the whole program. Sizes are known without any renderer, so layout code (sprite bounds, the
// menu's parallax layers) works headless too.

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/math.h"

namespace emberfall {

/// SVG user units per world unit: a 120 x 120 SVG is 1.2 x 1.2 world units.
inline constexpr float kSvgUnitsPerWorldUnit = 100;

struct SpriteSource {
  std::string svg;  // the file's text, handed to the rasteriser
  Vec2 svg_size;    // width and height in SVG user units
  /// Natural size in world units.
  Vec2 world_size() const { return svg_size / kSvgUnitsPerWorldUnit; }
};

class SpriteLibrary {
 public:
  /// The process-wide library, reading from GameDataPath()/sprites.
  static SpriteLibrary& Get();

  /// The sprite of that name, or nullptr when its file is missing or unreadable (logged as an
  /// error the first time only).
  const SpriteSource* Find(const std::string& name);
  /// Forgets what was read (tests that switch the data folder).
  void Clear() { sprites_.clear(); }

 private:
  std::unordered_map<std::string, std::unique_ptr<SpriteSource>> sprites_;  // null: failed
};

}  // namespace emberfall
