// Leaving a level: Space in the zone with more than one kill switches the player off and loads
// the loader's scene after its transition time; nothing else moves the zone.

#include "levels/level_loader.h"

#include <gtest/gtest.h>

#include "levels/levels_fixture.h"

namespace emberfall::test {
namespace {

// A loader for scene 0 with a one second transition, and a zone reaching from x = 8 to 12 while
// the player starts outside at the origin. Loads are recorded in `loaded_`, so a test can tell
// both whether and how often a scene came up.
class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a_.world->on_scene_loaded = [this](int index) { loaded_.push_back(index); };
    GameObject* holder = a_.world->CreateObject("Level Loader");
    loader_ = holder->Add<LevelLoader>();
    loader_->indexScene = 0;
    loader_->transitionTime = 1;
    zone_ = a_.Area("Zone", {10, 0}, {4, 4})->Add<ZoneChangeScene>();
    zone_->lvlLoader = loader_;
    a_.Steps(1);
  }
  /// One physics step with Space going down in it.
  void PressSpace() {
    // BeginFrame has to come before PressKey: it ends the previous frame's presses, and called
    // afterwards it would turn this one into a key already held.
    a_.world->input().BeginFrame();
    a_.world->input().PressKey("Space");
    a_.world->Frame(a_.world->clock().fixed_delta);
    a_.world->input().ReleaseKey("Space");
  }
  void EnterZone() {
    a_.MovePlayer({10, 0});
    a_.Steps(2);
  }

  LevelArena a_;
  LevelLoader* loader_ = nullptr;
  ZoneChangeScene* zone_ = nullptr;
  std::vector<int> loaded_;
};

TEST_F(ZoneTest, SpaceWithOneKillDoesNothingWithTwoLoadsTheNextSceneAfterTheTransition) {
  // The player stays in the zone through both halves, so the kill count, 1 and then 2, is the only
  // thing that differs between the two presses.
  a_.run()->point = 1;
  EnterZone();
  PressSpace();
  a_.Seconds(2);
  EXPECT_TRUE(a_.player->active_self());
  EXPECT_FALSE(zone_->playerChangeScene);
  EXPECT_TRUE(loaded_.empty());

  a_.run()->point = 2;
  PressSpace();
  EXPECT_TRUE(zone_->playerChangeScene);
  EXPECT_FALSE(a_.player->active_self()) << "the player leaves the scene at once";
  a_.Seconds(0.9f);
  EXPECT_TRUE(loaded_.empty()) << "not before transitionTime";
  // 0.9 + 0.2 = 1.1 s, past the transition time of 1 s.
  a_.Seconds(0.2f);
  ASSERT_EQ(loaded_.size(), 1u);
  EXPECT_EQ(loaded_[0], 0);
}

TEST_F(ZoneTest, SpaceHeldWhileWalkingInDoesNothing) {
  a_.run()->point = 5;
  a_.world->input().PressKey("Space");
  a_.MovePlayer({10, 0});
  for (int i = 0; i < 10; ++i) {
    // Space went down before this loop, so by the first frame it is already held and no longer a
    // new press.
    a_.world->input().BeginFrame();
    a_.world->Frame(a_.world->clock().fixed_delta);
  }
  EXPECT_TRUE(a_.player->active_self());
  a_.world->input().ReleaseKey("Space");
  a_.Steps(1);
  PressSpace();
  EXPECT_FALSE(a_.player->active_self()) << "a press inside counts";
}

TEST_F(ZoneTest, AFrozenClockHoldsTheLoad) {
  a_.run()->point = 2;
  EnterZone();
  PressSpace();
  a_.world->clock().time_scale = 0;
  // At 60 frames a second this is five times the transition, so a load timed by anything but the
  // world's clock would show up here.
  a_.Frames(300);
  EXPECT_TRUE(loaded_.empty());
  a_.world->clock().time_scale = 1;
  a_.Seconds(1.1f);
  EXPECT_EQ(loaded_.size(), 1u);
}

TEST_F(ZoneTest, AnEnemyOrABulletInTheZoneDoesNothing) {
  // Nine kills are more than enough, so the missing load comes down to the player standing outside
  // the zone.
  a_.run()->point = 9;
  a_.Collider("Enemy", 9, {10, 0}, true);
  a_.Collider("PlayerBullet", 10, {10.5f, 0}, true);
  a_.Steps(2);
  PressSpace();
  a_.Seconds(2);
  EXPECT_FALSE(zone_->playerChangeScene);
  EXPECT_TRUE(loaded_.empty());
}

}  // namespace
}  // namespace emberfall::test
