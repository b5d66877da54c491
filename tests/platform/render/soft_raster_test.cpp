// The software target's rasteriser: where a texture lands (turned, mirrored, clipped), how it
// blends and tints, triangles, queue order, and the same picture on any number of threads.

#include "platform/render/soft_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace emberfall {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface MakeSurface(int w, int h, uint32_t fill) {
  Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = fill;
  return s;
}

uint32_t& At(SDL_Surface* s, int x, int y) {
  return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
}

/// A 61x45 texture with every texel different and clear, opaque and half-clear ones mixed; `green`
/// and `blue_scale` vary its colours between tests.
Surface MixedTexture(uint32_t green, uint32_t blue_scale) {
  Surface tex = MakeSurface(61, 45, 0);
  for (int y = 0; y < 45; ++y)
    for (int x = 0; x < 61; ++x) {
      const uint32_t alpha = (x * 7 + y * 3) % 11 == 0 ? 0 : (x + y) % 4 == 0 ? 255 : (x * 29 + y * 17) % 256;
      At(tex.get(), x, y) =
          (alpha << 24) | ((x * 4u) << 16) | ((y * 5u + green) << 8) | ((x ^ y) * blue_scale & 255u);
    }
  return tex;
}

constexpr uint32_t kBack = 0xFF000000;
constexpr Color kWhite{1, 1, 1, 1};

/// A 2 x 2 texture with a different opaque colour in each corner.
Surface Corners() {
  Surface t = MakeSurface(2, 2, 0);
  At(t.get(), 0, 0) = 0xFFFF0000;  // top left: red
  At(t.get(), 1, 0) = 0xFF00FF00;  // top right: green
  At(t.get(), 0, 1) = 0xFF0000FF;  // bottom left: blue
  At(t.get(), 1, 1) = 0xFFFFFFFF;  // bottom right: white
  return t;
}

struct Placement {
  const char* name;
  float angle;
  bool flip_x, flip_y;
  uint32_t top_left, top_right, bottom_left, bottom_right;  // where the corners land on screen
};

void PrintTo(const Placement& c, std::ostream* os) { *os << c.name; }

class PlacementTest : public ::testing::TestWithParam<Placement> {};

TEST_P(PlacementTest, CornersLandWhereTheTurnAndMirrorPutThem) {
  const Placement& c = GetParam();
  Surface target = MakeSurface(12, 12, kBack);
  Surface tex = Corners();
  SoftRaster raster(1);
  raster.set_target(target.get());
  // 8 x 8 pixels at (2, 2): each texel covers a 4 x 4 block.
  raster.QueueTexture(tex.get(), {0, 0, 2, 2}, {2, 2, 8, 8}, c.angle, c.flip_x, c.flip_y, kWhite);
  raster.Flush();
  EXPECT_EQ(At(target.get(), 3, 3), c.top_left);
  EXPECT_EQ(At(target.get(), 8, 3), c.top_right);
  EXPECT_EQ(At(target.get(), 3, 8), c.bottom_left);
  EXPECT_EQ(At(target.get(), 8, 8), c.bottom_right);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(At(target.get(), i, 0), kBack) << "nothing outside the box, row 0 x " << i;
    EXPECT_EQ(At(target.get(), 11, i), kBack) << "nothing outside the box, column 11 y " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlacementTest,
    ::testing::Values(
        Placement{"Straight", 0, false, false, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF},
        // Counter-clockwise on screen: the top edge becomes the left edge.
        Placement{"QuarterTurn", 90, false, false, 0xFF00FF00, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF},
        Placement{"QuarterTurnBack", -90, false, false, 0xFF0000FF, 0xFFFF0000, 0xFFFFFFFF, 0xFF00FF00},
        Placement{"HalfTurn", 180, false, false, 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000},
        Placement{"MirroredAcross", 0, true, false, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFF0000FF},
        Placement{"MirroredUpDown", 0, false, true, 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00}),
    [](const ::testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

TEST(SoftRasterTest, AStraightCopyAtItsOwnSizeReproducesTheTexture) {
  Surface tex = MakeSurface(5, 3, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) At(tex.get(), x, y) = 0xFF000000u | (x * 40 << 16) | (y * 70 << 8) | 9;
  Surface target = MakeSurface(9, 7, kBack);
  SoftRaster raster(1);
  raster.set_target(target.get());
  raster.QueueTexture(tex.get(), {0, 0, 5, 3}, {3, 2, 5, 3}, 0, false, false, kWhite);
  raster.Flush();
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool inside = x >= 3 && x < 8 && y >= 2 && y < 5;
      EXPECT_EQ(At(target.get(), x, y), inside ? At(tex.get(), x - 3, y - 2) : kBack) << x << ", " << y;
    }
}

struct BlendCase {
  const char* name;
  uint32_t texel, under;
  Color tint;
  uint32_t expected;
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class BlendTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendTest, MixesTheTexelOverWhatIsThere) {
  const BlendCase& c = GetParam();
  // Eleven pixels in a row: whole groups of four and single ones take different paths; so do
  // straight and turned copies.
  for (float angle : {0.0f, 180.0f}) {
    Surface tex = MakeSurface(1, 1, c.texel);
    Surface target = MakeSurface(11, 1, c.under);
    SoftRaster raster(1);
    raster.set_target(target.get());
    raster.QueueTexture(tex.get(), {0, 0, 1, 1}, {0, 0, 11, 1}, angle, false, false, c.tint);
    raster.Flush();
    for (int x = 0; x < 11; ++x) {
      const uint32_t got = At(target.get(), x, 0);
      for (int shift : {0, 8, 16, 24})
        EXPECT_NEAR(static_cast<int>((got >> shift) & 255), static_cast<int>((c.expected >> shift) & 255), 1)
            << std::hex << "got " << got << " expected " << c.expected << std::dec << " at " << x
            << ", turned " << angle;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BlendTest,
    ::testing::Values(BlendCase{"Opaque", 0xFF336699, 0xFF000000, kWhite, 0xFF336699},
                      BlendCase{"Transparent", 0x00FFFFFF, 0xFF102030, kWhite, 0xFF102030},
                      BlendCase{"HalfOverBlack", 0x80FFFFFF, 0xFF000000, kWhite, 0xFF808080},
                      BlendCase{"HalfOverWhite", 0x80000000, 0xFFFFFFFF, kWhite, 0xFF7F7F7F},
                      BlendCase{"TintedRed", 0xFFFFFFFF, 0xFF000000, Color{1, 0, 0, 1}, 0xFFFF0000},
                      BlendCase{"TintFadesIt", 0xFFFFFFFF, 0xFF000000, Color{1, 1, 1, 0.5f}, 0xFF808080},
                      BlendCase{"TintTimesTexel", 0xFF808080, 0xFF000000, Color{0.5f, 1, 0, 1}, 0xFF408000},
                      BlendCase{"OverAClearTarget", 0x80FF0000, 0x00000000, kWhite, 0x80800000},
                      BlendCase{"TintedAndHalfClear", 0x80FFFFFF, 0xFF000000, Color{0, 1, 0, 0.5f},
                                0xFF004000}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST(SoftRasterTest, DrawsPartlyOutsideTheTargetAndFarOutsideWithoutTouchingAnythingElse) {
  Surface tex = MakeSurface(4, 4, 0xFFFFFFFF);
  Surface target = MakeSurface(10, 10, kBack);
  SoftRaster raster(2);
  raster.set_target(target.get());
  raster.QueueTexture(tex.get(), {0, 0, 4, 4}, {-3, -3, 6, 6}, 30, false, false, kWhite);
  raster.QueueTexture(tex.get(), {0, 0, 4, 4}, {7, 7, 20, 20}, 0, false, false, kWhite);
  raster.QueueTexture(tex.get(), {0, 0, 4, 4}, {-1e6f, 5, 10, 10}, 45, false, false, kWhite);
  raster.QueueTexture(tex.get(), {0, 0, 4, 4}, {-500, -500, 1000, 1000}, 10, false, false, Color{1, 0, 0, 1});
  raster.Flush();
  EXPECT_EQ(At(target.get(), 5, 5), 0xFFFF0000u) << "the huge one covers everything";
  // A source rectangle reaching past the texture is cut to it.
  raster.QueueTexture(tex.get(), {2, 2, 50, 50}, {0, 0, 10, 10}, 0, false, false, kWhite);
  raster.Flush();
  EXPECT_EQ(At(target.get(), 9, 9), 0xFFFFFFFFu);
}

TEST(SoftRasterTest, LaterDrawsCoverEarlierOnesInEveryStripOfRows) {
  Surface red = MakeSurface(1, 1, 0xFFFF0000), blue = MakeSurface(1, 1, 0xFF0000FF);
  Surface target = MakeSurface(64, 200, kBack);
  SoftRaster raster(3);
  raster.set_target(target.get());
  raster.QueueTexture(red.get(), {0, 0, 1, 1}, {0, 0, 64, 200}, 0, false, false, kWhite);
  raster.QueueTexture(blue.get(), {0, 0, 1, 1}, {10, 5, 20, 190}, 0, false, false, kWhite);
  raster.Flush();
  for (int y = 0; y < 200; ++y) {
    EXPECT_EQ(At(target.get(), 15, y), (y >= 5 && y < 195) ? 0xFF0000FFu : 0xFFFF0000u) << y;
    EXPECT_EQ(At(target.get(), 40, y), 0xFFFF0000u) << y;
  }
}

TEST(SoftRasterTest, TriangleFillsItsInsideWithItsCornersColours) {
  Surface target = MakeSurface(20, 20, kBack);
  SoftRaster raster(1);
  raster.set_target(target.get());
  const Color green{0, 1, 0, 1};
  raster.QueueTriangle({{0, 0}, green}, {{20, 0}, green}, {{0, 20}, green});
  // Red fading to clear along a second one, wound the other way.
  raster.QueueTriangle({{20, 20}, {1, 0, 0, 0}}, {{20, 10}, {1, 0, 0, 1}}, {{10, 20}, {1, 0, 0, 0}});
  raster.Flush();
  EXPECT_EQ(At(target.get(), 2, 2), 0xFF00FF00u);
  EXPECT_EQ(At(target.get(), 12, 12), kBack) << "between the two";
  EXPECT_LT((At(target.get(), 11, 19) >> 16) & 255, 40u) << "near its clear corners";
  const uint32_t near_red = At(target.get(), 19, 11);
  EXPECT_GT((near_red >> 16) & 255, 200u) << std::hex << near_red;
  EXPECT_EQ(near_red & 0xFFFF, 0u) << std::hex << near_red;
}

// Triangles drawn only where their rows can be inside them, against drawn across their bounding
// boxes: the same pixels for slivers, far reaching and tiny ones, wound either way.
struct TriangleCase {
  const char* name;
  Vec2 a, b, c;
  int min_drawn;  // pixels the triangle must change, to show anything
};

void PrintTo(const TriangleCase& c, std::ostream* os) { *os << c.name; }

class TriangleRowTest : public ::testing::TestWithParam<TriangleCase> {};

TEST_P(TriangleRowTest, RowsCutToTheirInsideMatchWholeRows) {
  const TriangleCase& c = GetParam();
  auto paint = [&](bool draw, bool ranges) {
    Surface target = MakeSurface(97, 71, 0);
    for (int y = 0; y < 71; ++y)
      for (int x = 0; x < 97; ++x) At(target.get(), x, y) = 0xFF000000u | (x * 2u << 16) | (y * 3u << 8) | 77;
    if (draw) {
      SoftRaster::UseTriangleRowRanges(ranges);
      SoftRaster raster(1);
      raster.set_target(target.get());
      raster.QueueTriangle({c.a, {1, 0.2f, 0, 1}}, {c.b, {0, 1, 0.5f, 0.6f}}, {c.c, {0.3f, 0.3f, 1, 0.05f}});
      raster.Flush();
      SoftRaster::UseTriangleRowRanges(true);
    }
    return std::vector<uint32_t>(static_cast<uint32_t*>(target->pixels),
                                 static_cast<uint32_t*>(target->pixels) + target->h * (target->pitch / 4));
  };
  const std::vector<uint32_t> undrawn = paint(false, false), whole = paint(true, false),
                              cut = paint(true, true);
  int differ = 0, drawn = 0;
  for (size_t i = 0; i < cut.size(); ++i) {
    drawn += whole[i] != undrawn[i];
    if (cut[i] != whole[i] && differ++ < 5)
      ADD_FAILURE() << "pixel (" << i % 97 << ", " << i / 97 << "): " << std::hex << cut[i]
                    << " with rows cut, " << whole[i] << " with whole rows";
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GE(drawn, c.min_drawn) << "the triangle changed too few pixels to show anything";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TriangleRowTest,
    ::testing::Values(TriangleCase{"Large", {3.2f, 2.7f}, {90.5f, 10.1f}, {20.3f, 68.9f}, 2000},
                      TriangleCase{"WoundTheOtherWay", {20.3f, 68.9f}, {90.5f, 10.1f}, {3.2f, 2.7f}, 2000},
                      TriangleCase{"SliverNearlyLevel", {2, 30}, {95, 31.5f}, {50, 30.2f}, 15},
                      TriangleCase{"SliverNearlyUpright", {40, 1}, {41.3f, 70}, {40.2f, 35}, 10},
                      TriangleCase{
                          "LevelAndUprightEdges", {10.5f, 10.5f}, {80.5f, 10.5f}, {10.5f, 60.5f}, 1500},
                      TriangleCase{"ReachingPastEveryEdge", {-30, -20}, {140, 10}, {20, 110}, 5000},
                      TriangleCase{"OneCornerFarAway", {10, 10}, {60, 12}, {5000, 40}, 80},
                      TriangleCase{"SmallerThanAPixel", {30.2f, 30.3f}, {30.9f, 30.4f}, {30.5f, 30.8f}, 0},
                      TriangleCase{"ThinBandSegment", {5.25f, 50.75f}, {88.5f, 20.125f}, {6.0f, 52.5f}, 60}),
    [](const ::testing::TestParamInfo<TriangleCase>& info) { return std::string(info.param.name); });

TEST(SoftRasterTest, ThePictureIsTheSameOnAnyNumberOfThreadsAndBatches) {
  Surface tex = MakeSurface(16, 16, 0);
  for (int i = 0; i < 256; ++i)
    static_cast<uint32_t*>(tex->pixels)[i] = (static_cast<uint32_t>(i) << 24) | (i * 7919u);
  auto paint = [&](unsigned threads) {
    Surface target = MakeSurface(300, 170, kBack);
    SoftRaster raster(threads);
    raster.set_target(target.get());
    for (int i = 0; i < 3000; ++i) {  // several batches' worth
      const float x = (i * 37) % 320 - 10.f, y = (i * 53) % 190 - 10.f, size = 5 + i % 30;
      raster.QueueTexture(tex.get(), {0, 0, 16, 16}, {x, y, size, size * 0.7f}, i * 13.f, i % 2, i % 3 == 0,
                          Color{1, 0.5f + (i % 2) * 0.5f, 1, 0.3f + (i % 7) * 0.1f});
      if (i % 10 == 0)
        raster.QueueTriangle({{x, y}, {1, 1, 0, 0.5f}}, {{x + 30, y}, {0, 1, 1, 1}},
                             {{x, y + 25}, {1, 0, 1, 0}});
    }
    raster.Flush();
    return std::vector<uint32_t>(static_cast<uint32_t*>(target->pixels),
                                 static_cast<uint32_t*>(target->pixels) + target->h * (target->pitch / 4));
  };
  const std::vector<uint32_t> one = paint(1);
  EXPECT_EQ(paint(3), one);
  EXPECT_EQ(paint(8), one);
}

// Batches go on being drawn strip by strip without waiting for each other: half-clear bands
// reaching across many strips of rows and from one batch into the next, fills, parallel work
// and a target of another height between them, and the picture is still the one thread's.
TEST(SoftRasterTest, BatchesDrawnWithoutWaitingForEachOtherKeepEveryPixelsOrder) {
  Surface tex = MixedTexture(40, 3);
  struct Pictures {
    std::vector<uint32_t> tall, low;
  };
  auto pixels = [](SDL_Surface* s) {
    const auto* p = static_cast<const uint32_t*>(s->pixels);
    return std::vector<uint32_t>(p, p + s->h * (s->pitch / 4));
  };
  auto paint = [&](unsigned threads) {
    Surface tall = MakeSurface(150, 333, kBack), low = MakeSurface(97, 61, kBack);
    SoftRaster raster(threads);
    for (int pass = 0; pass < 3; ++pass) {
      SDL_Surface* target = pass == 1 ? low.get() : tall.get();
      raster.set_target(target);
      if (pass == 2) raster.QueueFill(10, 200, 30);
      for (int i = 0; i < (pass == 2 ? 150 : 6000); ++i) {  // the last pass leaves some of the fill
        const float x = (i * 37) % (target->w + 40) - 30.f, y = (i * 53) % (target->h + 40) - 30.f;
        const float w = 8 + (i * 13) % 90, h = 6 + (i * 29) % (target->h / 2);
        raster.QueueTexture(tex.get(), {0, 0, 61, 45}, {x, y, w, h}, i % 3 ? i * 7.f : 0, i % 2, i % 5 == 0,
                            Color{1, 0.4f + (i % 3) * 0.3f, 1, 0.25f + (i % 4) * 0.25f});
        if (i % 41 == 0)
          raster.QueueTriangle({{x, -5}, {1, 0, 0, 0.6f}}, {{x + 50, y}, {0, 1, 0, 0.3f}},
                               {{x - 20, target->h + 5.f}, {0, 0, 1, 0.9f}});
        if (pass == 0 && i == 3100) raster.QueueFill(200, 20, 90);  // all before it covered
        if (i == 4000) {
          // Work on all the threads, after what is queued is drawn; every index once.
          std::vector<int> seen(1000, 0);
          raster.ParallelFor(seen.size(), [&](size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k) ++seen[k];
          });
          EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1000) << threads << " threads, pass " << pass;
        }
      }
    }
    raster.Flush();
    return Pictures{pixels(tall.get()), pixels(low.get())};
  };
  const Pictures one = paint(1);
  EXPECT_NE(std::count(one.tall.begin(), one.tall.end(), 0xFF0AC81Eu), 0) << "the last fill shows";
  for (unsigned threads : {2u, 4u, 8u}) {
    const Pictures several = paint(threads);
    EXPECT_TRUE(several.tall == one.tall) << threads << " threads";
    EXPECT_TRUE(several.low == one.low) << threads << " threads";
  }
}

// Draws queued slowly, in bursts with pauses between them: each time the workers have drawn
// all they were given, what is queued goes to them before the batch is full, and half-clear
// copies reaching across many strips and from one batch into the next still draw over each
// other in queue order.
TEST(SoftRasterTest, BatchesHandedOutEarlyToIdleWorkersKeepEveryPixelsOrder) {
  Surface tex = MixedTexture(70, 7);
  auto paint = [&](unsigned threads, uint64_t* handed) {
    Surface target = MakeSurface(140, 230, kBack);
    SoftRaster raster(threads);
    raster.set_target(target.get());
    for (int i = 0; i < 1200; ++i) {
      const float x = (i * 41) % 180 - 30.f, y = (i * 67) % 260 - 30.f;
      raster.QueueTexture(tex.get(), {0, 0, 61, 45}, {x, y, 20.f + i % 50, 30.f + (i * 7) % 150},
                          i % 4 ? i * 11.f : 0, i % 3 == 0, false,
                          Color{1, 0.5f + (i % 2) * 0.5f, 1, 0.3f + (i % 5) * 0.15f});
      if (i % 37 == 0)
        raster.QueueTriangle({{x, -10}, {0, 1, 0, 0.5f}}, {{x + 60, y}, {1, 0, 1, 0.8f}},
                             {{x - 25, 240}, {0, 0, 1, 0.4f}});
      // Now and then until the workers have drawn everything handed to them.
      if (i % 100 == 99)
        for (int wait = 0; wait < 5000 && raster.batches_handed_out() > 0 && !raster.handed_out_drawn();
             ++wait)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    *handed = raster.batches_handed_out();
    raster.Flush();
    const auto* p = static_cast<const uint32_t*>(target->pixels);
    return std::vector<uint32_t>(p, p + target->h * (target->pitch / 4));
  };
  uint64_t handed = 0;
  const std::vector<uint32_t> one = paint(1, &handed);
  for (unsigned threads : {2u, 4u}) {
    const std::vector<uint32_t> several = paint(threads, &handed);
    // Full batches alone would be two by now (the first sooner, then one of 1,024 draws); the
    // workers were found idle after draws 200, 300 ... 1,100, each time with draws queued.
    EXPECT_GE(handed, 10u) << threads << " threads";
    EXPECT_TRUE(several == one) << threads << " threads";
  }
}

// Work started on the drawing threads while draws are queued: as far as AwaitParallel says
// it is done, every item is done exactly once, on one thread or several.
TEST(SoftRasterTest, StartedWorkIsDoneAsFarAsReportedWhileDrawsGoOn) {
  Surface tex = MixedTexture(10, 5);
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    Surface target = MakeSurface(120, 90, kBack);
    SoftRaster raster(threads);
    raster.set_target(target.get());
    std::vector<std::atomic<int>> seen(3000);
    const std::function<void(size_t, size_t)> work = [&](size_t begin, size_t end) {
      for (size_t k = begin; k < end; ++k) seen[k].fetch_add(1);
    };
    raster.StartParallel(seen.size(), work);
    for (size_t end = 1; end <= seen.size(); end += 97) {
      const size_t done = raster.AwaitParallel(end);
      ASSERT_GE(done, end);
      ASSERT_LE(done, seen.size());
      for (size_t k = 0; k < done; ++k) ASSERT_EQ(seen[k].load(), 1) << k << " of " << done;
      for (int i = 0; i < 40; ++i)
        raster.QueueTexture(tex.get(), {0, 0, 61, 45}, {i * 3.f, end % 80 * 1.f, 50, 40}, i * 9.f, false,
                            false, kWhite);
    }
    raster.FinishParallel();
    EXPECT_EQ(
        std::count_if(seen.begin(), seen.end(), [](const std::atomic<int>& n) { return n.load() == 1; }),
        3000);
    raster.Flush();
    EXPECT_TRUE(raster.empty());
  }
}

struct FillCase {
  const char* name;
  uint32_t format;
  unsigned threads;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillTest : public ::testing::TestWithParam<FillCase> {};

// A fill is the target cleared as SDL clears it, in its own pixel format, over what was queued
// before it and under what is queued after.
TEST_P(FillTest, ClearsTheTargetAsSdlDoesBetweenTheDrawsBeforeAndAfter) {
  const FillCase& c = GetParam();
  Surface red = MakeSurface(1, 1, 0xFFFF0000);
  Surface target(SDL_CreateRGBSurfaceWithFormat(0, 40, 37, 32, c.format));
  Surface expected(SDL_CreateRGBSurfaceWithFormat(0, 40, 37, 32, c.format));
  SDL_FillRect(target.get(), nullptr, 0x12345678);
  SDL_FillRect(expected.get(), nullptr, SDL_MapRGBA(expected->format, 30, 60, 90, 255));
  SoftRaster raster(c.threads);
  raster.set_target(target.get());
  raster.QueueTexture(red.get(), {0, 0, 1, 1}, {0, 0, 40, 37}, 0, false, false, kWhite);
  raster.QueueFill(30, 60, 90);
  raster.QueueTexture(red.get(), {0, 0, 1, 1}, {5, 9, 10, 20}, 0, false, false, kWhite);
  raster.Flush();
  EXPECT_TRUE(raster.empty());
  for (int y = 0; y < 37; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool under = x >= 5 && x < 15 && y >= 9 && y < 29;
      ASSERT_EQ(At(target.get(), x, y) & 0xFFFFFF, under ? 0xFF0000u : At(expected.get(), x, y) & 0xFFFFFF)
          << x << ", " << y;
      if (!under) {
        ASSERT_EQ(At(target.get(), x, y), At(expected.get(), x, y)) << x << ", " << y;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FillTest,
                         ::testing::Values(FillCase{"WithAlphaOneThread", SDL_PIXELFORMAT_ARGB8888, 1},
                                           FillCase{"WithAlphaFourThreads", SDL_PIXELFORMAT_ARGB8888, 4},
                                           FillCase{"WithoutAlphaOneThread", SDL_PIXELFORMAT_RGB888, 1},
                                           FillCase{"WithoutAlphaFourThreads", SDL_PIXELFORMAT_RGB888, 4}),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                           return std::string(info.param.name);
                         });

// A crowd of every kind of copy: opaque, clear and half-clear texels; untinted, faded and
// tinted; at the texture's own size, scaled, turned, mirrored; wider than sixteen pixels and
// narrower, and cut by the target's edges.
// `row_pixels`: rows drawn that many pixels at a time.
std::vector<uint32_t> PaintCrowd(unsigned threads, int row_pixels) {
  Surface tex = MakeSurface(24, 20, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      const uint32_t alpha = (x + y) % 5 == 0 ? 0 : (x * y) % 3 == 0 ? 255 : (x * 37 + y * 11) % 256;
      At(tex.get(), x, y) = (alpha << 24) | ((x * 10u) << 16) | ((y * 12u) << 8) | ((x * y) & 255u);
    }
  Surface opaque = MakeSurface(13, 9, 0xFF30A0C0);
  SoftRaster::UseRowPixels(row_pixels);
  Surface target = MakeSurface(203, 117, kBack);
  SoftRaster raster(threads);
  raster.set_target(target.get());
  const Color tints[] = {kWhite, {1, 1, 1, 0.6f}, {0.9f, 0.3f, 0.7f, 1}, {0.2f, 1, 0.5f, 0.45f}};
  for (int i = 0; i < 1500; ++i) {
    const float x = (i * 41) % 230 - 20.f, y = (i * 29) % 140 - 15.f;
    const float w = i % 4 == 0 ? 24.f : 3.f + (i * 7) % 61, h = i % 4 == 0 ? 20.f : 2.f + (i * 5) % 43;
    const float angle = i % 3 == 0 ? 0 : i * 17.f;
    const SDL_Surface* source = i % 9 == 0 ? opaque.get() : tex.get();
    raster.QueueTexture(source, {0, 0, source->w, source->h}, {x, y, w, h}, angle, i % 5 == 0, i % 7 == 0,
                        tints[i % 4]);
  }
  raster.Flush();
  SoftRaster::UseWideRows(true);
  return std::vector<uint32_t>(static_cast<uint32_t*>(target->pixels),
                               static_cast<uint32_t*>(target->pixels) + target->h * (target->pitch / 4));
}

// The widths of rows drawn at a time besides four, as many as this CPU can.
std::vector<int> WideRowPixels() {
  std::vector<int> widths;
  for (int pixels : {8, 16}) {
    SoftRaster::UseRowPixels(pixels);
    if (SoftRaster::row_pixels() == pixels) widths.push_back(pixels);
  }
  SoftRaster::UseWideRows(true);
  return widths;
}

TEST(SoftRasterTest, RowsDrawnEightOrSixteenPixelsAtATimeMatchRowsDrawnFour) {
  const std::vector<uint32_t> narrow = PaintCrowd(1, 4);
  for (int pixels : WideRowPixels()) {
    EXPECT_EQ(PaintCrowd(1, pixels), narrow) << pixels << " pixels at a time";
    EXPECT_EQ(PaintCrowd(4, pixels), narrow) << pixels << " pixels at a time, four threads";
  }
  // The crowd left most pixels changed, so that the comparison says something.
  const auto untouched = std::count(narrow.begin(), narrow.end(), kBack);
  EXPECT_LT(untouched, static_cast<long>(narrow.size() / 10));
}

// Copies where rows of eight or sixteen fetch their texels in other ways than one at a time: steps
// of exactly one texel, runs spanning up to eight, sixteen or 32 texels or more, turned rows meeting a
// few texture rows or many; starting at a texel's edge or between, cut by the target's edges,
// reaching the last texel of a part of a larger texture. Each is drawn every way over a
// patterned target and must match pixel for pixel.
struct RowCase {
  const char* name;
  SDL_Rect src;
  SDL_FRect dst;
  float angle;
  bool flip_x, flip_y;
  Color tint;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class WideRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(WideRowTest, RowsOfEightOrSixteenMatchRowsOfFour) {
  const RowCase& c = GetParam();
  Surface tex = MixedTexture(0, 1);
  // A patterned target, drawn over (or not) in rows of `row_pixels` at a time.
  auto paint = [&](bool draw, int row_pixels) {
    Surface target = MakeSurface(83, 61, 0);
    for (int y = 0; y < 61; ++y)
      for (int x = 0; x < 83; ++x) At(target.get(), x, y) = 0xFF000000u | (x * 3u << 16) | (y * 4u << 8) | 77;
    if (draw) {
      SoftRaster::UseRowPixels(row_pixels);
      SoftRaster raster(1);
      raster.set_target(target.get());
      raster.QueueTexture(tex.get(), c.src, c.dst, c.angle, c.flip_x, c.flip_y, c.tint);
      raster.Flush();
      SoftRaster::UseWideRows(true);
    }
    return std::vector<uint32_t>(static_cast<uint32_t*>(target->pixels),
                                 static_cast<uint32_t*>(target->pixels) + target->h * (target->pitch / 4));
  };
  const std::vector<uint32_t> undrawn = paint(false, 4), narrow = paint(true, 4);
  int drawn = 0;
  for (size_t i = 0; i < narrow.size(); ++i) drawn += narrow[i] != undrawn[i];
  EXPECT_GT(drawn, 150) << "the copy changed too few pixels to show anything";
  for (int pixels : WideRowPixels()) {
    const std::vector<uint32_t> wide = paint(true, pixels);
    int differ = 0;
    for (size_t i = 0; i < wide.size(); ++i)
      if (wide[i] != narrow[i] && differ++ < 5)
        ADD_FAILURE() << "pixel (" << i % 83 << ", " << i / 83 << "): " << std::hex << wide[i] << " drawn "
                      << std::dec << pixels << " at a time, " << std::hex << narrow[i] << " four at a time";
    EXPECT_EQ(differ, 0) << pixels << " pixels at a time";
  }
}

constexpr Color kTinted{0.8f, 0.4f, 1, 0.7f};

INSTANTIATE_TEST_SUITE_P(
    Rows, WideRowTest,
    ::testing::Values(
        RowCase{"OneTexelAPixelFromATexelEdge", {0, 0, 61, 45}, {7, 5, 61, 45}, 0, false, false, kWhite},
        RowCase{"OneTexelAPixelBetweenTexels", {0, 0, 61, 45}, {6.5f, 4.7f, 61, 45}, 0, false, false, kWhite},
        RowCase{"OneTexelAPixelMirrored", {0, 0, 61, 45}, {9.3f, 3, 61, 45}, 0, true, false, kTinted},
        RowCase{"CutByTheLeftAndTopEdges", {0, 0, 61, 45}, {-13.4f, -9.6f, 61, 45}, 0, false, true, kWhite},
        RowCase{
            "CutByTheRightAndBottomEdges", {0, 0, 61, 45}, {40.2f, 30.5f, 61, 45}, 0, false, false, kTinted},
        RowCase{"ScaledUp", {0, 0, 61, 45}, {-20, -10, 130, 95}, 0, false, false, kWhite},
        RowCase{"ScaledDownALittle", {0, 0, 61, 45}, {4.2f, 3, 54, 41}, 0, false, false, kWhite},
        RowCase{"ScaledDownUpToSixteenTexelsARun",
                {0, 0, 61, 45},
                {3.3f, 2.2f, 35, 27},
                0,
                false,
                false,
                kTinted},
        RowCase{"ScaledDownPastSixteenTexelsARun", {0, 0, 61, 45}, {5, 5, 19.5f, 14}, 0, true, false, kWhite},
        RowCase{
            "PartOfTheTextureToItsLastTexel", {37, 11, 24, 30}, {4.5f, 6, 71, 40}, 0, false, false, kTinted},
        RowCase{"PartOfTheTextureScaledDown", {20, 4, 41, 41}, {50.5f, 3, 29, 30}, 0, false, false, kWhite},
        RowCase{"TurnedALittle", {0, 0, 61, 45}, {10, 8, 61, 45}, 4, false, false, kWhite},
        RowCase{
            "TurnedAcrossAFewTextureRowsARun", {0, 0, 61, 45}, {11, 7, 61, 45}, 11, false, false, kTinted},
        RowCase{"APartNarrowerThanARunScaledUp", {40, 10, 12, 9}, {9.5f, 8, 60, 45}, 0, false, false, kWhite},
        RowCase{"APartNarrowerThanARunTurned", {40, 10, 12, 9}, {9.5f, 8, 60, 45}, 21, true, false, kWhite},
        RowCase{"TurnedAndMirrored", {0, 0, 61, 45}, {10, 8, 61, 45}, 33, true, false, kTinted},
        RowCase{"TurnedFar", {0, 0, 61, 45}, {12, 6, 61, 45}, 131, false, true, kWhite},
        RowCase{"TurnedScaledDown", {0, 0, 61, 45}, {20, 15, 23, 17}, 62, false, false, kTinted},
        RowCase{"TurnedAQuarterCutByTheEdges", {0, 0, 61, 45}, {40, -20, 61, 45}, 90, false, false, kWhite}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// Textures tinted again and again are drawn from a copy tinted once: the same pixels as tinting
// each pixel. Each case draws one copy sixteen times over a patterned target (the later draws
// from the tinted copy), with copies and without, and the two pictures must match.
struct TintCase {
  const char* name;
  Color tint;
  SDL_Rect src;
  float w, h;  // the drawn size
  float angle;
  bool flip_x, flip_y;
};

void PrintTo(const TintCase& c, std::ostream* os) { *os << c.name; }

class TintedCopyTest : public ::testing::TestWithParam<TintCase> {};

TEST_P(TintedCopyTest, DrawsTheSamePixelsAsTintingEachPixel) {
  const TintCase& c = GetParam();
  Surface tex = MixedTexture(30, 3);
  size_t copy_bytes = 0;
  auto paint = [&](bool copies, int row_pixels) {
    Surface target = MakeSurface(97, 71, 0);
    for (int y = 0; y < 71; ++y)
      for (int x = 0; x < 97; ++x) At(target.get(), x, y) = 0xFF000000u | (x * 2u << 16) | (y * 3u << 8) | 77;
    SoftRaster::UseTintedCopies(copies);
    SoftRaster::UseRowPixels(row_pixels);
    {
      SoftRaster raster(1);
      raster.set_target(target.get());
      for (int i = 0; i < 16; ++i)
        raster.QueueTexture(tex.get(), c.src, {(i * 13) % 50 - 6.5f, (i * 7) % 35 - 4.25f, c.w, c.h},
                            c.angle + i * 3.f * (c.angle != 0), c.flip_x, c.flip_y, c.tint);
      raster.Flush();
      if (copies) copy_bytes = SoftRaster::tinted_bytes();
    }
    SoftRaster::UseTintedCopies(true);
    SoftRaster::UseWideRows(true);
    return std::vector<uint32_t>(static_cast<uint32_t*>(target->pixels),
                                 static_cast<uint32_t*>(target->pixels) + target->h * (target->pitch / 4));
  };
  const std::vector<uint32_t> per_pixel = paint(false, 4);
  std::vector<int> widths = WideRowPixels();
  widths.insert(widths.begin(), 4);
  for (const int pixels : widths) {
    const std::vector<uint32_t> copied = paint(true, pixels);
    int differ = 0;
    for (size_t i = 0; i < copied.size(); ++i)
      if (copied[i] != per_pixel[i] && differ++ < 5)
        ADD_FAILURE() << "pixel (" << i % 97 << ", " << i / 97 << "): " << std::hex << copied[i]
                      << " from the tinted copy, " << per_pixel[i] << " tinted per pixel"
                      << " (rows of " << pixels << ")";
    EXPECT_EQ(differ, 0);
    if (c.tint.a > 0) {
      EXPECT_EQ(copy_bytes, 61u * 45u * 4u) << "the later draws came from a tinted copy";
    } else {
      EXPECT_EQ(copy_bytes, 0u) << "nothing drawn, nothing copied";
    }
  }
  const auto changed =
      std::count_if(per_pixel.begin(), per_pixel.end(), [](uint32_t p) { return (p & 255) != 77; });
  if (c.tint.a >= 0.1f) {
    EXPECT_GT(changed, 500) << "the draws changed too few pixels to show anything";
  }
  EXPECT_EQ(SoftRaster::tinted_bytes(), 0u) << "a rasteriser's copies go with it";
}

INSTANTIATE_TEST_SUITE_P(
    Tints, TintedCopyTest,
    ::testing::Values(
        TintCase{"ColourOpaque", {1, 0.48f, 0.18f, 1}, {0, 0, 61, 45}, 61, 45, 0, false, false},
        TintCase{"ColourAndAlpha", {1, 0.48f, 0.18f, 0.8f}, {0, 0, 61, 45}, 61, 45, 0, false, false},
        TintCase{"ChannelsAtNoneAndFull", {0, 1, 0, 0.5f}, {0, 0, 61, 45}, 61, 45, 0, true, false},
        TintCase{"AlphaOnly", {1, 1, 1, 0.35f}, {0, 0, 61, 45}, 61, 45, 0, false, true},
        TintCase{"AlmostClear", {0.9f, 0.2f, 0.6f, 0.004f}, {0, 0, 61, 45}, 61, 45, 0, false, false},
        TintCase{"Clear", {0.9f, 0.2f, 0.6f, 0}, {0, 0, 61, 45}, 61, 45, 0, false, false},
        TintCase{"ScaledUp", {0.3f, 0.7f, 1, 0.9f}, {0, 0, 61, 45}, 77, 77, 0, false, false},
        TintCase{"ScaledDown", {0.3f, 0.7f, 1, 1}, {0, 0, 61, 45}, 23, 17, 0, true, true},
        TintCase{"PartOfTheTexture", {1, 0.5f, 0.25f, 0.75f}, {20, 4, 41, 41}, 50, 44, 0, false, false},
        TintCase{"Turned", {1, 0.48f, 0.18f, 0.8f}, {0, 0, 61, 45}, 61, 45, 33, false, false},
        TintCase{"TurnedScaledAndMirrored", {0.5f, 1, 0.25f, 1}, {0, 0, 61, 45}, 40, 30, 131, true, false}),
    [](const ::testing::TestParamInfo<TintCase>& info) { return std::string(info.param.name); });

// What the tinted copies hold: only tints that recur, and only while they do.
TEST(SoftRasterTest, TintedCopiesAreMadeForRecurringTintsAndLetGoWhenUnused) {
  Surface tex = MakeSurface(16, 16, 0x80FFFFFF);
  Surface target = MakeSurface(32, 32, kBack);
  const size_t one = 16 * 16 * 4;
  SoftRaster raster(2);
  raster.set_target(target.get());
  // A frame of `draws` copies tinted `tint`; what the copies hold once it has ended.
  auto frame = [&](Color tint, int draws) {
    for (int i = 0; i < draws; ++i)
      raster.QueueTexture(tex.get(), {0, 0, 16, 16}, {4, 4, 16, 16}, 0, false, false, tint);
    raster.Flush();
    raster.EndFrame();
    return SoftRaster::tinted_bytes();
  };
  // A tint new every frame, drawn a few times: a fading particle.
  for (int f = 0; f < 6; ++f) EXPECT_EQ(frame({1, 0.5f, 0.2f, 1 - f * 0.1f}, 3), 0u) << "frame " << f;
  // Drawn many times in one frame: copied at once.
  EXPECT_EQ(frame({1, 0.5f, 0.2f, 0.8f}, 40), one);
  // Once a frame: copied from the third frame in a row; the other tint's copy is let go after a
  // frame without it.
  const Color rare{0.2f, 0.9f, 0.4f, 1};
  EXPECT_EQ(frame(rare, 1), 0u);
  EXPECT_EQ(frame(rare, 1), 0u);
  EXPECT_EQ(frame(rare, 1), one);
  EXPECT_EQ(frame(rare, 1), one);
  // Untinted draws need no copy.
  EXPECT_EQ(frame(kWhite, 40), 0u);
}

}  // namespace
}  // namespace emberfall
