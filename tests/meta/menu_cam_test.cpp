// The menu camera's two phases: the first tick with both timers at 0, speeds, tile sprites.

#include "meta/menu_cam.h"

#include <gtest/gtest.h>

#include "platform/physics/body.h"
#include "platform/render/sprite_renderer.h"
#include "support/game_world.h"

namespace emberfall {
namespace {

// Runs the menu camera in fixed steps and reads back its timers, body velocity and tile sprites.
// The fixture leaves both timers as they are by default, so a test that wants a given phase sets
// them before its first step. The tiles vector holds the same renderers as the camera's list,
// which lets tests see the sprite swaps.
class Cam : public test::GameWorld {
 public:
  Cam() {
    GameObject* o = world->CreateObject("Menu Camera");
    body = o->Add<Body>();
    body->set_body_type(BodyType::Kinematic);
    cam = world->AddComponent<MenuCam>(*o);
    cam->speed = 2;
    cam->oldSprite = Sprite("arena_1");
    cam->newSprite = Sprite("arena_2");
    // Ten tiles, one more than the camera changes, so the last shows where the swap stops.
    for (int i = 0; i < 10; ++i) {
      tiles.push_back(world->AddComponent<SpriteRenderer>(*world->CreateObject("Tile")));
      tiles.back()->sprite = Sprite("floor_tile");
      cam->spriteRenderer.push_back(tiles.back());
    }
  }
  MenuCam* cam = nullptr;
  Body* body = nullptr;
  std::vector<SpriteRenderer*> tiles;
};

TEST(MenuCamTest, WithBothTimersAtZeroTheFirstTickOnlyRestartsTheCycle) {
  Cam c;
  c.Steps(1);
  EXPECT_FLOAT_EQ(c.cam->loopTimeA, 10);
  EXPECT_FLOAT_EQ(c.cam->loopTimeB, 4);
  EXPECT_FLOAT_EQ(c.body->velocity().x, 0);
  EXPECT_EQ(c.tiles[0]->sprite, Sprite("floor_tile"));
  c.Steps(1);  // then the normal phase comes first
  EXPECT_FLOAT_EQ(c.body->velocity().x, 2);
  EXPECT_EQ(c.tiles[0]->sprite, Sprite("arena_1"));
  EXPECT_NEAR(c.cam->loopTimeA, 10 - 0.02f, 1e-5);
}

TEST(MenuCamTest, TheCrazyPhaseIsFasterAndSwapsTheNineTiles) {
  Cam c;
  // With A used up and B still running, the first step goes straight into the crazy phase instead
  // of restarting the cycle.
  c.cam->loopTimeA = 0, c.cam->loopTimeB = 1;
  c.Steps(1);
  EXPECT_FLOAT_EQ(c.body->velocity().x, 7);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(c.tiles[i]->sprite, Sprite("arena_2")) << i;
  EXPECT_EQ(c.tiles[9]->sprite, Sprite("floor_tile"));  // only renderers 0 to 8
  EXPECT_NEAR(c.cam->loopTimeB, 1 - 0.02f, 1e-5);
}

TEST(MenuCamTest, TheDefaultCycleIsTenSecondsNormalThenFourCrazy) {
  Cam c;
  int normal = 0, crazy = 0;
  c.Steps(1);                      // the restart
  // At 0.02 s a step, 10 s gives 500 normal steps and 4 s gives 200 crazy ones. The limit of 5
  // lies between the two speeds, 2 and 7.
  for (int i = 0; i < 700; ++i) {  // 14 s of fixed steps
    c.Steps(1);
    (c.body->velocity().x > 5 ? crazy : normal) += 1;
  }
  // The margin of 2 steps allows for rounding as the float timers count down.
  EXPECT_NEAR(normal, 500, 2);
  EXPECT_NEAR(crazy, 200, 2);
}

}  // namespace
}  // namespace emberfall
