/*
 * Finds a gradient's colour with a linear scan for the first key at or past t, then blends towards
 * it from its predecessor.
 */
#include "platform/core/assets.h"

namespace emberfall {

Color Gradient::Evaluate(float t) const {
  if (keys.empty()) return {};
  if (t <= keys.front().first) return keys.front().second;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].first) {
      const auto& [t0, c0] = keys[i - 1];
      const auto& [t1, c1] = keys[i];
      return t1 > t0 ? Lerp(c0, c1, (t - t0) / (t1 - t0)) : c1;
    }
  }
  return keys.back().second;
}

}  // namespace emberfall
