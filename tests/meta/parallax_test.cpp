// Backdrop layers: following the camera by the effect, and repeating by one sprite length.

#include "meta/parallax.h"

#include <gtest/gtest.h>

#include "platform/render/sprite_renderer.h"
#include "support/game_world.h"

namespace emberfall {
namespace {

class Layers : public test::GameWorld {
 public:
  Parallax* Layer(float effect, Vec3 at, Vec2 size = {4, 2}) {
    GameObject* o = world->CreateObject("Layer");
    o->transform().set_position(at);
    auto* sprite = world->AddComponent<SpriteRenderer>(*o);
    sprite->sprite = Sprite("floor_tile");
    sprite->size = size;
    auto* p = world->AddComponent<Parallax>(*o);
    p->cam = camera;
    p->parallaxEffect = effect;
    return p;
  }
  void MoveCamera(Vec3 to) { camera->transform().set_position(to); }
  Vec3 At(Parallax* p) const { return p->game_object().transform().position(); }

  GameObject* camera = world->CreateObject("Camera");
};

TEST(ParallaxTest, StartTakesThePlaceAndTheSpriteSize) {
  Layers l;
  Parallax* p = l.Layer(0.5f, {1, 2, 3});
  l.Steps(1);
  EXPECT_FLOAT_EQ(p->lengthX, 4);
  EXPECT_FLOAT_EQ(p->lengthY, 2);
}

TEST(ParallaxTest, EffectOneKeepsItsPlaceToTheCameraAndZeroStaysPut) {
  Layers l;
  Parallax* follows = l.Layer(1, {1, 2, 5});
  Parallax* fixed = l.Layer(0, {-3, 0.5f, 7}, {100, 100});
  l.Steps(1);
  for (Vec3 c : {Vec3{3, 0, -10}, Vec3{11.5f, -4, -10}, Vec3{40, 9, -10}}) {
    l.MoveCamera(c);
    l.Steps(1);
    EXPECT_NEAR(l.At(follows).x - c.x, 1, 1e-4);
    EXPECT_NEAR(l.At(follows).y - c.y, 2, 1e-4);
    EXPECT_FLOAT_EQ(l.At(follows).z, 5);
    EXPECT_FLOAT_EQ(l.At(fixed).x, -3);
    EXPECT_FLOAT_EQ(l.At(fixed).y, 0.5f);
    EXPECT_FLOAT_EQ(l.At(fixed).z, 7);
  }
}

TEST(ParallaxTest, ALayerJumpsOneLengthOnceTheCameraHasPassedItByThat) {
  Layers l;
  Parallax* p = l.Layer(0, {0, 0, 0});  // 4 wide
  l.Steps(1);
  l.MoveCamera({4, 0, -10});  // exactly one length: not yet
  l.Steps(1);
  EXPECT_FLOAT_EQ(p->startposX, 0);
  l.MoveCamera({4.5f, 0, -10});
  l.Steps(1);
  EXPECT_FLOAT_EQ(p->startposX, 4);  // placed at 0 in this tick, at 4 from the next
  EXPECT_FLOAT_EQ(l.At(p).x, 0);
  l.Steps(1);
  EXPECT_FLOAT_EQ(l.At(p).x, 4);
  l.MoveCamera({-0.5f, -2.5f, -10});
  l.Steps(1);
  EXPECT_FLOAT_EQ(p->startposX, 0);
  EXPECT_FLOAT_EQ(p->startposY, -2);
}

TEST(ParallaxTest, HalfEffectRepeatsEveryTwoLengthsOfCameraTravel) {
  Layers l;
  Parallax* p = l.Layer(0.5f, {0, 0, 0});
  l.Steps(1);
  // The camera keeps moving right; the layer must stay within reach of it: a row of copies
  // one length apart then always covers the view.
  for (float x = 0; x < 100; x += 0.25f) {
    l.MoveCamera({x, 0, -10});
    l.Steps(1);
    EXPECT_LE(std::abs(x * 0.5f - p->startposX), 4.5f) << x;
  }
  EXPECT_GT(p->startposX, 40);
}

}  // namespace
}  // namespace emberfall
