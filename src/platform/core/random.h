#pragma once
// The game's one seeded random generator (xoshiro128**), identical on every platform so that
// a seed reproduces a run.

#include <cstdint>

#include "platform/core/math.h"

namespace emberfall {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }

  /// Restarts the sequence from `seed`.
  void Seed(uint64_t seed);
  /// Integer in [min, max): the upper end is excluded. Returns min when max <= min.
  int Range(int min, int max);
  /// Float in [min, max]: both ends included.
  float Range(float min, float max);
  /// Float in [0, 1].
  float Value();
  /// A point inside the unit circle (length <= 1), uniformly distributed.
  Vec2 InsideUnitCircle();

 private:
  uint32_t Next();
  uint32_t state_[4];
};

/// The game's generator. Seeded by the runner (headless) or by the clock (window).
Random& GameRandom();

}  // namespace emberfall
