// Vectors, angles and colours shared by the engine and the game.

#include "platform/core/math.h"

#include <gtest/gtest.h>

#include <string>

namespace emberfall {
namespace {

// Checks the value helpers for colours, movement, angles and blending against results worked out
// by hand. Colour parsing runs from a table in which each case carries its text, whether it should
// parse and the colour expected; the colour is ignored for texts that must fail. The remaining
// tests call the helpers directly, mostly at their limits.
struct HexCase {
  const char* text;
  bool ok;
  Color color;
};

class HexColorTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexColorTest, Parses) {
  const HexCase& c = GetParam();
  Color out{0.5f, 0.5f, 0.5f, 0.5f};
  EXPECT_EQ(ParseHexColor(c.text, out), c.ok);
  const Color want = c.ok ? c.color : Color{0.5f, 0.5f, 0.5f, 0.5f};  // untouched on failure
  EXPECT_FLOAT_EQ(out.r, want.r);
  EXPECT_FLOAT_EQ(out.g, want.g);
  EXPECT_FLOAT_EQ(out.b, want.b);
  EXPECT_FLOAT_EQ(out.a, want.a);
}

// Six digits imply alpha 1, eight carry their own, and 80 in hex is 128 of 255. The rejected texts
// lack the '#', have four or seven digits, contain non-hex letters or are empty.
INSTANTIATE_TEST_SUITE_P(Texts, HexColorTest,
                         ::testing::Values(HexCase{"#FF0000", true, {1, 0, 0, 1}},
                                           HexCase{"#00ff8080", true, {0, 1, 128 / 255.0f, 128 / 255.0f}},
                                           HexCase{"#FFFFFF00", true, {1, 1, 1, 0}},
                                           HexCase{"FF0000", false, {}}, HexCase{"#FF00", false, {}},
                                           HexCase{"#GG0000", false, {}}, HexCase{"#FF0000F", false, {}},
                                           HexCase{"", false, {}}));

TEST(MathTest, HexColorRoundTrips) {
  Color c;
  ASSERT_TRUE(ParseHexColor(HexColor({0.2f, 0.4f, 0.6f, 1}), c));
  EXPECT_EQ(HexColor(c), "#336699FF");
  // 0.5 * 255 is 127.5, which has to round up to 128, or 80 in hex.
  EXPECT_EQ(HexColor({2, -1, 0.5f, 1}), "#FF0080FF") << "channels clamped into 0..1";
}

TEST(MathTest, MoveTowardsStopsExactlyOnTheTarget) {
  const Vec3 target{3, 4, 0};
  EXPECT_EQ(MoveTowards({0, 0, 0}, target, 1), Vec3(0.6f, 0.8f, 0));
  EXPECT_EQ(MoveTowards({0, 0, 0}, target, 5), target);
  EXPECT_EQ(MoveTowards({0, 0, 0}, target, 50), target);
  // With no distance left there is no direction to normalise, so this case must not divide by
  // zero.
  EXPECT_EQ(MoveTowards(target, target, 1), target);
}

TEST(MathTest, FacingAngleAndPlaneDistance) {
  EXPECT_NEAR(ZDegrees(RotationZ(135)), 135, 1e-4);
  EXPECT_NEAR(ZDegrees(RotationZ(-90)), -90, 1e-4);
  // The planar offset (3,4) gives 5; counting the z difference of 12 would give 13.
  EXPECT_FLOAT_EQ(Distance2D({0, 0, 5}, {3, 4, -7}), 5) << "z does not count";
  const Color mid = Lerp({0, 0, 0, 0}, {1, 1, 1, 1}, 0.25f);
  EXPECT_FLOAT_EQ(mid.g, 0.25f);
  EXPECT_FLOAT_EQ(Lerp({0, 0, 0, 0}, {1, 1, 1, 1}, 7).r, 1);
}

}  // namespace
}  // namespace emberfall
