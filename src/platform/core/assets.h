#pragma once
// Names of authored assets that fields refer to. The drawing and audio layers resolve them.

#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace emberfall {

/// A sprite: the name of an SVG file under data/sprites, without extension. Empty: no sprite.
struct Sprite {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const Sprite&) const = default;
};

/// An audio clip: the name of a description under data/sounds, without extension.
struct AudioClip {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

/// Colour over 0..1 from sorted keys, linear between them and constant outside.
struct Gradient {
  std::vector<std::pair<float, Color>> keys;
  Color Evaluate(float t) const;
  bool operator==(const Gradient&) const = default;
};

}  // namespace emberfall
