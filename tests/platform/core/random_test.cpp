// The game's generator: range ends, the unit circle and reproducible sequences.

#include "platform/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "platform/core/world.h"

namespace emberfall {
namespace {

// Checks the random generator's range limits, distribution and repeatability. Range tests draw
// many numbers from a fixed seed and test each one against its case, then check that the expected
// values or ends came up. Sequence tests compare generators with equal and different seeds, and
// the last one shows that a World draws from the shared GameRandom.
struct IntCase {
  int min, max;
  bool every_value;  // small ranges: every value must come up
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << "[" << c.min << ", " << c.max << ")"; }

class IntRangeTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntRangeTest, ExcludesTheUpperEnd) {
  const IntCase c = GetParam();
  Random random(7);
  std::set<int> seen;
  for (int i = 0; i < 100000; ++i) {
    const int v = random.Range(c.min, c.max);
    ASSERT_GE(v, c.min);
    ASSERT_LT(v, c.max);
    seen.insert(v);
  }
  if (c.every_value) {
    // The upper end is widened before the subtraction, so the span is not computed in int. For
    // [-3, 3) six distinct values are expected.
    EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.max) - c.min);
  }
}

// The INT_MIN to INT_MAX span is 4294967295, too large for int, so it exercises the width
// arithmetic. The two widest ranges cannot be covered by 100000 draws and skip the completeness
// check.
INSTANTIATE_TEST_SUITE_P(Ranges, IntRangeTest,
                         ::testing::Values(IntCase{0, 100, true}, IntCase{-3, 3, true}, IntCase{5, 6, true},
                                           IntCase{0, 2, true}, IntCase{INT_MIN, INT_MAX, false},
                                           IntCase{-1000000, 1000000, false}));

TEST(RandomTest, EmptyIntRangeGivesItsLowerEnd) {
  Random random(3);
  EXPECT_EQ(random.Range(4, 4), 4);
  // Reversed ends count as empty too: the first argument comes back, not the smaller one.
  EXPECT_EQ(random.Range(9, 2), 9);
}

// Seed 95 draws exactly 1 at draw 346841 and exactly 0 at draw 716833: enough draws to reach
// both ends of a float range.
constexpr uint64_t kEndsSeed = 95;
// Must stay above 716833, the later of the two draws. A change to the generator's sequence would
// call for a new seed and count.
constexpr int kEndsDraws = 720000;

TEST(RandomTest, ValueReachesBothEndsOfZeroToOne) {
  Random random(kEndsSeed);
  bool zero = false, one = false;
  for (int i = 0; i < kEndsDraws; ++i) {
    const float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    zero = zero || v == 0.0f;
    one = one || v == 1.0f;
  }
  EXPECT_TRUE(zero);
  EXPECT_TRUE(one);
}

struct FloatCase {
  float min, max;
};

void PrintTo(const FloatCase& c, std::ostream* os) { *os << "[" << c.min << ", " << c.max << "]"; }

class FloatRangeTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatRangeTest, IncludesBothEndsAndNothingBeyond) {
  const FloatCase c = GetParam();
  // The seed reaches both ends here only if Range takes its draws from the sequence the way Value
  // does.
  Random random(kEndsSeed);
  bool min_seen = false, max_seen = false;
  for (int i = 0; i < kEndsDraws; ++i) {
    const float v = random.Range(c.min, c.max);
    ASSERT_GE(v, c.min) << "draw " << i;
    ASSERT_LE(v, c.max) << "draw " << i;
    min_seen = min_seen || v == c.min;
    // Exact equality is meant: min + (max - min) * 1 in float can round to a neighbour of max,
    // which would either miss the end or pass it.
    max_seen = max_seen || v == c.max;
  }
  EXPECT_TRUE(min_seen);
  EXPECT_TRUE(max_seen);
}

INSTANTIATE_TEST_SUITE_P(Ranges, FloatRangeTest,
                         ::testing::Values(FloatCase{0, 1}, FloatCase{-1.1f, 2.3f}, FloatCase{-5.3f, 7.9f},
                                           FloatCase{-2.2f, -0.1f}, FloatCase{-20.5f, 3.3f},
                                           FloatCase{0, 6.28318530718f}, FloatCase{2.5f, 2.5f}));

TEST(RandomTest, InsideUnitCircleStaysInsideAndFillsIt) {
  Random random(11);
  int quadrant[4] = {0, 0, 0, 0};
  double sum_sq = 0;
  const int n = 400000;
  for (int i = 0; i < n; ++i) {
    const Vec2 p = random.InsideUnitCircle();
    ASSERT_LE(glm::dot(p, p), 1.0f) << "draw " << i;
    sum_sq += glm::dot(p, p);
    ++quadrant[(p.x < 0) + 2 * (p.y < 0)];
  }
  // For points uniform over the disc the mean squared distance is 1/2; a uniformly drawn radius
  // would give 1/3.
  EXPECT_NEAR(sum_sq / n, 0.5, 0.01) << "uniform over the area, not the radius";
  // Each quadrant should get 100000 points, give or take 4000.
  for (int q : quadrant) EXPECT_NEAR(q, n / 4, n / 100);
}

TEST(RandomTest, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  std::vector<int> from_a, from_b, from_c;
  for (int i = 0; i < 1000; ++i) {
    from_a.push_back(a.Range(0, 1 << 30));
    from_b.push_back(b.Range(0, 1 << 30));
    from_c.push_back(c.Range(0, 1 << 30));
  }
  EXPECT_EQ(from_a, from_b);
  EXPECT_NE(from_a, from_c);
  a.Seed(42);
  EXPECT_EQ(a.Range(0, 1 << 30), from_a[0]) << "Seed restarts the sequence";
}

TEST(RandomTest, SequenceIsPinned) {
  // The same numbers on every platform and build: runs and replays depend on it.
  Random random(1);
  // A braced list evaluates its elements left to right, so the four draws land in a defined order.
  const std::vector<int> drawn = {random.Range(0, 1000000), random.Range(0, 1000000),
                                  random.Range(0, 1000000), random.Range(0, 1000000)};
  EXPECT_EQ(drawn, (std::vector<int>{394672, 331344, 147750, 248716}));
}

TEST(RandomTest, WorldUsesTheGameGenerator) {
  World world;
  // Seeding comes after the World is built, so draws made during construction could not shift the
  // comparison.
  GameRandom().Seed(5);
  const int first = world.random().Range(0, 1 << 30);
  GameRandom().Seed(5);
  EXPECT_EQ(GameRandom().Range(0, 1 << 30), first);
}

}  // namespace
}  // namespace emberfall
