// The endless floor and the grid anchor: the floor's lattice is drawn wherever the camera looks,
// far from the origin as near it, with no objects built; an anchor keeps its object on the
// lattice point nearest its target.

#include <gtest/gtest.h>

#include "platform/render/grid_anchor.h"
#include "platform/render/tiled_floor.h"
#include "support/draw_fixture.h"

namespace emberfall::test {
namespace {

class EndlessFloorTest : public DrawTest {
 protected:
  /// Red tiles of 1 x 1 every 2 units, the middle of tile 0 0 at the origin.
  TiledFloor* MakeFloor() {
    GameObject* o = world().CreateObject("Floor");
    auto* f = o->Add<TiledFloor>();
    f->sprite = Sprite{"red"};
    f->size = {1, 1};
    f->spacing = {2, 2};
    f->endless = true;
    f->Build();
    return f;
  }
};

TEST_F(EndlessFloorTest, TilesAreDrawnOnTheirLatticeWhereverTheCameraLooks) {
  TiledFloor* floor = MakeFloor();
  EXPECT_TRUE(floor->game_object().children().empty()) << "an endless floor builds no objects";
  // A camera 10 units high over 100 x 100 pixels: 10 pixels a unit.
  for (Vec2 at : {Vec2{0, 0}, Vec2{1000, -700}, Vec2{-123456, 98764}}) {
    SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
    NewWorld();
    floor = MakeFloor();
    MakeCamera(at.x, at.y, 5);
    Render(100, 100);
    EXPECT_EQ(Pixel(50, 50), kRed) << "a tile's middle at the view's middle";
    EXPECT_EQ(Pixel(60, 50), kBlack) << "the gap one unit east";
    EXPECT_EQ(Pixel(70, 30), kRed) << "the tile two east, two north";
    EXPECT_EQ(Pixel(7, 93), kRed) << "the corner tile four units west and south";
    EXPECT_EQ(Pixel(2, 97), kBlack) << "the gap beyond it";
  }
}

TEST_F(EndlessFloorTest, TheFloorsColourTintsEveryTileAndAlphaZeroHidesThem) {
  // Red tiles tinted half red: a darker red; tinted green: nothing of red is left.
  struct Case {
    Color color;
    Rgba expected;
  };
  for (const Case& c :
       {Case{{0.5f, 1, 1, 1}, {128, 0, 0, 255}}, Case{{0, 1, 0, 1}, kBlack}, Case{{1, 1, 1, 0}, kBlack}}) {
    SCOPED_TRACE(testing::Message() << c.color.r << " " << c.color.g << " " << c.color.a);
    NewWorld();
    MakeFloor()->color = c.color;
    MakeCamera(0, 0, 5);
    Render(100, 100);
    const Rgba got = Pixel(50, 50);
    EXPECT_NEAR(got.r, c.expected.r, 1);
    EXPECT_EQ(got.g, c.expected.g);
    EXPECT_EQ(got.b, c.expected.b);
  }
}

TEST_F(EndlessFloorTest, AnEndlessFloorCoversEveryPointAGridOnlyItsTiles) {
  TiledFloor* endless = MakeFloor();
  EXPECT_TRUE(endless->Covers({1e6f, -1e6f}));
  GameObject* o = world().CreateObject("Grid");
  o->transform().set_position({10, 0, 0});
  auto* grid = o->Add<TiledFloor>();
  grid->sprite = Sprite{"red"};
  grid->size = {2, 2};
  grid->spacing = {2, 2};
  grid->columns = 3;
  grid->rows = 2;
  grid->Build();
  EXPECT_EQ(o->children().size(), 6u);
  // Tiles' middles at x 10, 12, 14 and y 0, 2: the grid spans 9..15 by -1..3.
  EXPECT_TRUE(grid->Covers({9.1f, -0.9f}));
  EXPECT_TRUE(grid->Covers({14.9f, 2.9f}));
  EXPECT_FALSE(grid->Covers({8.9f, 0}));
  EXPECT_FALSE(grid->Covers({12, 3.1f}));
}

TEST(GridAnchorTest, SnapsToTheNearestLatticePointAndKeepsAnAxisWithoutAStep) {
  // clang-format off
  struct Case { Vec2 p, step, want; };
  const Case cases[] = {
    {{29, -31}, {60, 60}, {0, -60}},
    {{31, 89}, {60, 60}, {60, 60}},
    {{-91, 0.4f}, {60, 1}, {-120, 0}},
    {{7.5f, 3}, {0, 10}, {7.5f, 0}},
    {{1234.5f, -0.2f}, {10, -1}, {1230, -0.2f}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const Vec2 got = GridAnchor::Snap(c.p, c.step);
    EXPECT_FLOAT_EQ(got.x, c.want.x) << c.p.x << ", " << c.p.y;
    EXPECT_FLOAT_EQ(got.y, c.want.y) << c.p.x << ", " << c.p.y;
  }
}

}  // namespace
}  // namespace emberfall::test
