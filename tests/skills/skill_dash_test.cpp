// The dash: ten times the walking speed for a tenth of a second with the contact field on, the
// effects of a press, presses that are refused, the cooldown on the skill button, and a frozen
// clock.

#include <gtest/gtest.h>

#include <vector>

#include "skills_fixture.h"

namespace emberfall::test {
namespace {

constexpr float kWalk = 7;  // the player template's walking speed

class DashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(world_.Start({0, 0}, "SkillDash"), nullptr);
    dash_ = world_.dash();
    ASSERT_NE(dash_, nullptr);
  }
  void Press() { world_.controller()->PressSkill(); }
  /// Steps until the dash is over, returning each step's distance walked.
  std::vector<float> StepThroughDash() {
    std::vector<float> moved;
    for (int i = 0; i < 20 && (dash_->direction1 != 0 || moved.empty()); ++i) {
      const Vec2 before = world_.PlayerAt();
      world_.Steps(1);
      moved.push_back(glm::length(world_.PlayerAt() - before));
    }
    return moved;
  }

  SkillWorld world_;
  SkillDash* dash_ = nullptr;
};

TEST_F(DashTest, ADashRunsAtTenTimesTheWalkingSpeedForATenthOfASecond) {
  world_.Move({1, 0});
  world_.Steps(3);
  const float step = world_.world->clock().fixed_delta;
  Press();
  const std::vector<float> moved = StepThroughDash();
  int fast = 0;
  float covered = 0;
  for (size_t i = 0; i < moved.size(); ++i) {
    if (moved[i] > 2 * kWalk * step) {
      EXPECT_NEAR(moved[i], 10 * kWalk * step, 1e-3f) << "step " << i;
      ++fast, covered += moved[i];
    } else {
      EXPECT_NEAR(moved[i], kWalk * step, 1e-3f) << "step " << i;
    }
  }
  // 0.1 s of frame deltas, then one more tick ends it: five or six steps of 0.02 s.
  EXPECT_GE(fast, 5);
  EXPECT_LE(fast, 6);
  EXPECT_NEAR(covered, 10 * kWalk * 0.1f, 10 * kWalk * step + 1e-3f);
  EXPECT_FLOAT_EQ(dash_->dashSpeed, 1);
  EXPECT_FLOAT_EQ(dash_->delayDash, 1.5f) << "the cooldown starts";
}

TEST_F(DashTest, ADashLastsATenthOfASecondOfFrameDeltasAtAnyFrameRate) {
  for (float dt : {1 / 30.f, 1 / 60.f, 1 / 144.f}) {
    while (dash_->delayDash > 0) world_.Steps(1);
    Press();
    float dashing = 0;  // frame deltas of the ticks that ran at full speed
    for (int i = 0; i < 100 && dash_->direction1 != 0; ++i) {
      world_.world->input().BeginFrame();
      world_.world->Frame(dt);
      if (dash_->direction1 != 0) {
        EXPECT_FLOAT_EQ(dash_->dashSpeed, 10);
        dashing += dt;
      }
    }
    EXPECT_GE(dashing, 0.1f - 1e-4f) << dt;
    // Float sums of the deltas may fall just short of 0.1 at the frame that reaches it.
    EXPECT_LE(dashing, 0.1f + dt + 1e-4f) << dt;
    EXPECT_FLOAT_EQ(dash_->dashSpeed, 1) << dt;
  }
}

TEST_F(DashTest, APressShowsTheTrailPlaysTheSoundShakesAndLeavesABurst) {
  Press();
  EXPECT_EQ(world_.Count("direc1 0"), 1);
  EXPECT_EQ(world_.Count("sound EffekSkillDash"), 1);
  EXPECT_EQ(world_.Count("spawn Dash Burst"), 1);
  EXPECT_EQ(dash_->direction1, 1);
  EXPECT_FLOAT_EQ(dash_->dashSpeed, 1) << "the next tick switches the speed";
  EXPECT_FALSE(world_.Field("Dash Field")->active_self()) << "and the field";
  auto* trail = world_.player->Get<TrailRenderer>();
  EXPECT_TRUE(trail->enabled);
  EXPECT_FLOAT_EQ(CameraShake::Instance->startingIntensity, 5);
  EXPECT_FLOAT_EQ(CameraShake::Instance->shakerTimeTotal, 0.1f);
  world_.Steps(1);
  EXPECT_FLOAT_EQ(dash_->dashSpeed, 10);
  EXPECT_TRUE(world_.Field("Dash Field")->active_self());
  world_.Seconds(0.2f);
  EXPECT_FALSE(trail->enabled) << "hidden once the dash is over";
  EXPECT_FALSE(world_.Field("Dash Field")->active_self());
  world_.Seconds(0.35f);
  EXPECT_EQ(world_.Count("destroy Dash Burst"), 0) << "the burst lasts half a second";
  world_.Seconds(0.1f);
  EXPECT_EQ(world_.world->FindByName("Dash Burst"), nullptr);
}

TEST_F(DashTest, APressDuringTheDashLogsAndChangesNothingOneDuringTheCooldownDoesNothing) {
  Press();
  world_.Steps(2);
  const float left = dash_->dashTime;
  Press();
  EXPECT_EQ(world_.Count("direc1 1"), 1);
  EXPECT_EQ(world_.Count("direc1 0"), 1);
  EXPECT_EQ(world_.Count("sound EffekSkillDash"), 1);
  EXPECT_FLOAT_EQ(dash_->dashTime, left);
  world_.Seconds(0.3f);
  ASSERT_GT(dash_->delayDash, 0);
  const size_t lines = world_.log.size();
  Press();
  EXPECT_EQ(world_.log.size(), lines) << "no log line, no sound, no effect";
  EXPECT_EQ(dash_->direction1, 0);
}

TEST_F(DashTest, TheCooldownDrainsTheSkillButtonsFillOverOneAndAHalfSeconds) {
  Image* fill = world_.SkillFill();
  Press();
  world_.Steps(3);
  EXPECT_FLOAT_EQ(fill->fillAmount, 1) << "full during the dash";
  while (dash_->direction1 != 0) world_.Steps(1);
  world_.Steps(1);
  EXPECT_NEAR(fill->fillAmount, 1, 0.02f);
  world_.Seconds(0.75f);
  EXPECT_NEAR(fill->fillAmount, 0.5f, 0.02f);
  EXPECT_NEAR(fill->fillAmount, dash_->delayDash / dash_->startDelayDash, 1e-6f);
  const int dashes = world_.Count("direc1 0");
  Press();
  EXPECT_EQ(world_.Count("direc1 0"), dashes) << "still cooling down";
  world_.Seconds(0.76f);
  EXPECT_FLOAT_EQ(fill->fillAmount, 1) << "ready";
  Press();
  EXPECT_EQ(world_.Count("direc1 0"), dashes + 1);
}

TEST_F(DashTest, ADashWithTheStickAtRestStaysInPlaceButStillDoesEverythingElse) {
  world_.Move({0, 0});
  Press();
  world_.Steps(3);
  EXPECT_EQ(world_.PlayerAt(), Vec2(0, 0));
  EXPECT_EQ(world_.Count("sound EffekSkillDash"), 1);
  EXPECT_EQ(world_.Count("spawn Dash Burst"), 1);
  EXPECT_TRUE(world_.Field("Dash Field")->active_self());
  EXPECT_TRUE(world_.player->Get<TrailRenderer>()->enabled);
}

TEST_F(DashTest, TheFieldHitsEachEnemyTheDashRunsPastOnce) {
  // Enemies just beside the dash's way, alternately left and right: the player's body misses
  // them, the field reaches them.
  std::vector<GameObject*> beside;
  for (Vec2 at : {Vec2(2, 1.1f), Vec2(4, -1.1f), Vec2(6, 1.1f)})
    beside.push_back(world_.Enemy("EnemyRanged", at));
  world_.Move({1, 0});
  world_.Steps(1);
  Press();
  StepThroughDash();
  EXPECT_GT(world_.PlayerAt().x, 7.0f) << "nothing stood in the way";
  world_.Steps(10);
  for (GameObject* e : beside) EXPECT_EQ(world_.Hits(e), 1);
  EXPECT_EQ(world_.Count("spawn Damage Text"), 3);
}

TEST_F(DashTest, ADashThroughALineOfEnemiesKillsEachWithOneHit) {
  std::vector<GameObject*> line;
  for (float x : {1.5f, 3.0f, 4.5f}) line.push_back(world_.Enemy("EnemyRanged", {x, 0}, 100));
  world_.Move({1, 0});
  world_.Steps(1);
  Press();
  StepThroughDash();
  for (GameObject* e : line) EXPECT_EQ(world_.Hits(e), 1);
  EXPECT_EQ(world_.run()->point, 3) << "each one killed, and credited";
  EXPECT_GT(world_.PlayerAt().x, 4.5f) << "through the line";
}

TEST_F(DashTest, AFrozenClockHoldsTheDashAndTheCooldown) {
  world_.Move({1, 0});
  Press();
  world_.Steps(2);
  const float dash_left = dash_->dashTime;
  const Vec2 at = world_.PlayerAt();
  world_.world->clock().time_scale = 0;
  world_.Steps(30);
  EXPECT_FLOAT_EQ(dash_->dashTime, dash_left);
  EXPECT_EQ(world_.PlayerAt(), at);
  world_.world->clock().time_scale = 1;
  while (dash_->direction1 != 0) world_.Steps(1);
  world_.Steps(5);
  const float cooldown = dash_->delayDash;
  world_.world->clock().time_scale = 0;
  world_.Steps(30);
  EXPECT_FLOAT_EQ(dash_->delayDash, cooldown);
}

TEST_F(DashTest, TheDashNeverMakesThePlayerInvulnerable) {
  world_.hero()->kebal = true;  // as if left over
  world_.player->Get<SpriteRenderer>()->color = {1, 0, 0, 1};
  world_.Steps(1);
  EXPECT_FALSE(world_.hero()->kebal) << "every idle frame of the dash skill clears it";
  EXPECT_EQ(world_.PlayerColor(), Color(1, 1, 1, 1));
  Press();
  for (int i = 0; i < 10; ++i) {
    world_.Steps(1);
    EXPECT_FALSE(world_.hero()->kebal);
  }
}

TEST_F(DashTest, OnlyTheDashSkillMultipliesTheWalkingSpeed) {
  struct Case {
    const char* skill;  // nullptr: none
    float factor;       // the dash's speed factor, as if a dash ran
    float expected;     // distance per step, in walking steps
  };
  // clang-format off
  const Case cases[] = {{"SkillDash", 1, 1}, {"SkillDash", 10, 10}, {"SkillKebal", 10, 1}, {nullptr, 10, 1}};
  // clang-format on
  world_.Move({0, 1});
  world_.Steps(1);
  for (const Case& c : cases) {
    world_.run()->skill = c.skill ? world_.SkillRecord(c.skill) : nullptr;
    // The physics tick comes before the frame tick, so it reads the factor set here.
    dash_->dashSpeed = c.factor;
    const Vec2 before = world_.PlayerAt();
    world_.Steps(1);
    EXPECT_NEAR(glm::length(world_.PlayerAt() - before),
                c.expected * kWalk * world_.world->clock().fixed_delta, 1e-3f)
        << (c.skill ? c.skill : "no skill") << " x" << c.factor;
  }
}

}  // namespace
}  // namespace emberfall::test
