// The camera shaker: full strength for the requested time, then off at once.

#include "presentation/camera_shake.h"

#include <gtest/gtest.h>

#include "app/type_setup.h"
#include "platform/core/world.h"
#include "platform/render/camera_noise.h"
#include "platform/render/follow_camera.h"

namespace emberfall {
namespace {

// Puts a shaker beside a follow camera and a noise component on one object, then steps the world
// by hand and reads the amplitude.
class CameraShakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllTypes();
    GameObject* cam = world_.CreateObject("Camera");
    // Kept inactive until all three components are attached, so that none becomes active without
    // the others.
    cam->SetActive(false);
    world_.AddComponent<FollowCamera>(*cam);
    world_.AddComponent<CameraNoise>(*cam);
    shaker_ = world_.AddComponent<CameraShake>(*cam);
    cam->SetActive(true);
    world_.Frame(0.01f);
  }
  void Tick(float dt) { world_.Frame(dt); }
  World world_;
  CameraShake* shaker_ = nullptr;
};

TEST_F(CameraShakeTest, HoldsThenStopsAtOnce) {
  EXPECT_EQ(CameraShake::Instance.get(), shaker_);
  shaker_->ShakeCamera(3, 0.1f);
  // 0.06 s lies inside the requested 0.1 s; the second step brings the total to 0.12 s and ends
  // the shake.
  Tick(0.06f);
  EXPECT_FLOAT_EQ(shaker_->amplitude(), 3);
  Tick(0.06f);
  EXPECT_FLOAT_EQ(shaker_->amplitude(), 0);
}

TEST_F(CameraShakeTest, ASecondRequestReplacesTheFirst) {
  shaker_->ShakeCamera(3, 0.1f);
  Tick(0.06f);
  shaker_->ShakeCamera(5, 0.1f);
  // The first request has run out by now: its timer, if still counting, would give 0, and adding
  // the strengths would give 8.
  Tick(0.06f);
  EXPECT_FLOAT_EQ(shaker_->amplitude(), 5) << "0.12 s after the first request, 0.06 s after the second";
  Tick(0.06f);
  EXPECT_FLOAT_EQ(shaker_->amplitude(), 0);
}

TEST_F(CameraShakeTest, ZeroOrNegativeTimeKeepsTheAmplitude) {
  for (float time : {0.0f, -1.0f}) {
    shaker_->ShakeCamera(4, time);
    // Half a second passes, yet a time of zero or less never counts as expired.
    for (int i = 0; i < 10; ++i) Tick(0.05f);
    EXPECT_FLOAT_EQ(shaker_->amplitude(), 4) << time;
  }
}

TEST_F(CameraShakeTest, APauseHoldsAShakeInProgress) {
  shaker_->ShakeCamera(3, 0.1f);
  world_.clock().time_scale = 0;
  // 0.6 s of frames, six times the requested length, use up nothing at scale 0, so the shake
  // counts scaled time.
  for (int i = 0; i < 10; ++i) Tick(0.06f);
  EXPECT_FLOAT_EQ(shaker_->amplitude(), 3);
  world_.clock().time_scale = 1;
  Tick(0.06f);
  Tick(0.06f);
  EXPECT_FLOAT_EQ(shaker_->amplitude(), 0);
}

}  // namespace
}  // namespace emberfall
