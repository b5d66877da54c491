/*
 * Seed stretches one 64-bit value into four state words, and Next steps that state. Each public
 * draw goes through Next, so a reproducible run needs the same draws in the same order, not just
 * the same seed.
 */
#include "platform/core/random.h"

#include <algorithm>
#include <cmath>

namespace emberfall {
namespace {

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Needs k in 1..31, as shifting a 32-bit value by 32 is undefined.
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  state_[0] = static_cast<uint32_t>(a);
  state_[1] = static_cast<uint32_t>(a >> 32);
  state_[2] = static_cast<uint32_t>(b);
  state_[3] = static_cast<uint32_t>(b >> 32);
}

uint32_t Random::Next() {
  const uint32_t result = Rotl(state_[1] * 5, 7) * 9;
  const uint32_t t = state_[1] << 9;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 11);
  return result;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Subtracting in 64 bits keeps a span wider than int from overflowing. The product's high half
  // scales the draw: with span 6, a draw of 0x80000000 gives 3.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(Next()) * span) >> 32));
}

// 24 bits fit a float exactly, and dividing by the largest such value makes 1 reachable.
float Random::Value() { return static_cast<float>(Next() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::Range(float min, float max) {
  // min + span * v rounds past max for some ranges and short of it for others: the top draw
  // gives max itself, and the rest is kept inside the ends.
  const float v = Value();
  if (v >= 1.0f) return max;
  return std::clamp(min + (max - min) * v, std::min(min, max), std::max(min, max));
}

Vec2 Random::InsideUnitCircle() {
  const float angle = Range(0.0f, 6.28318530718f);
  // Area grows with the square of the radius, so the root keeps points from crowding the centre:
  // 0.25 becomes 0.5.
  const float radius = std::sqrt(Value());
  return {std::cos(angle) * radius, std::sin(angle) * radius};
}

Random& GameRandom() {
  static Random random(1);
  return random;
}

}  // namespace emberfall
