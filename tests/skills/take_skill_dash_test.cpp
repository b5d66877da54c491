// The skill pickup: what taking one does to the run, the HUD and a skill in use, and where
// pickups vanish without giving anything.

#include "skills/take_skill_dash.h"

#include <gtest/gtest.h>

#include "skills_fixture.h"

namespace emberfall::test {
namespace {

// Drops pickups into a running world and reads what they change: the run's skill, the HUD images
// and the state of the two skill components. A pickup can go in three ways, by the player's touch,
// on an obstacle or by being left out of range, and only the touch may change the run. The run
// starts without a skill, so a skill that is still null at the end proves that nothing was given.
const Color kWhite{1, 1, 1, 1};

class SkillPickupTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(world_.Start(), nullptr); }

  /// Drops a pickup onto the player and steps until it has been taken.
  void Take(const std::string& pickup) {
    // The player's position is read at the call, so this also works in the middle of a dash. The
    // handle turns null once the pickup is gone, which ends the loop early. A fatal failure
    // returns from this helper only, not from the calling test.
    Handle<GameObject> copy = world_.Spawn(pickup, world_.PlayerAt());
    for (int i = 0; i < 5 && copy.get(); ++i) world_.Steps(1);
    ASSERT_EQ(copy.get(), nullptr) << pickup << " was not taken";
  }

  SkillWorld world_;
};

TEST_F(SkillPickupTest, TakingASkillMakesItTheRunsSkillAndShowsItReadyAndPlainlyVisible) {
  Image* icon = world_.run()->imgSkill.get();
  ASSERT_NE(icon, nullptr);
  // Before any skill the icon and the button are authored (nearly) invisible.
  EXPECT_LT(icon->color.a, 0.1f);
  EXPECT_LT(world_.SkillImage()->color.a, 0.1f);
  EXPECT_LT(world_.SkillFill()->color.a, 0.1f);
  struct Case {
    const char* pickup;
    const char* skill;
  };
  // The second case runs with the first skill still held, so it also checks that a new skill
  // replaces the old one and its picture.
  for (const Case c : {Case{"SkillPickupKebal", "SkillKebal"}, Case{"SkillPickupDash", "SkillDash"}}) {
    // The log keeps the sounds of earlier cases, so the test checks the increase and not the
    // total.
    const int collected = world_.Count("sound CollectItem");
    Take(c.pickup);
    Skill* skill = world_.SkillRecord(c.skill);
    EXPECT_EQ(world_.run()->skill, skill) << c.skill;
    EXPECT_EQ(world_.Count("sound CollectItem"), collected + 1) << c.skill;
    for (Image* image : {icon, world_.SkillImage(), world_.SkillFill()})
      EXPECT_EQ(image->sprite, skill->btnSkill[0]) << c.skill;
    EXPECT_FLOAT_EQ(world_.SkillFill()->fillAmount, 1) << c.skill << ": ready";
    EXPECT_FLOAT_EQ(icon->color.a, 1) << c.skill;
    EXPECT_FLOAT_EQ(world_.SkillFill()->color.a, 1) << c.skill;
    EXPECT_GE(world_.SkillImage()->color.a, 0.4f) << c.skill;
  }
}

TEST_F(SkillPickupTest, BothRecordsCarryTheirButtonPictures) {
  EXPECT_EQ(world_.SkillRecord("SkillDash")->btnSkill.size(), 1u);
  ASSERT_EQ(world_.SkillRecord("SkillKebal")->btnSkill.size(), 2u) << "the second shows while a press is due";
  // The two pictures must differ, or a check of the button's sprite could not tell a phase waiting
  // for its second press from a ready skill.
  EXPECT_NE(world_.SkillRecord("SkillKebal")->btnSkill[0], world_.SkillRecord("SkillKebal")->btnSkill[1]);
}

TEST_F(SkillPickupTest, APickupOnAnObstacleVanishesAndGivesNothing) {
  // Six units away from the player at the origin, so that the obstacle and not the player meets
  // the pickup.
  world_.Spawn("Obstacle", {6, 0});
  world_.Steps(1);
  for (const char* pickup : {"SkillPickupDash", "SkillPickupKebal"}) {
    Handle<GameObject> copy = world_.Spawn(pickup, {6, 0});
    world_.Steps(3);
    EXPECT_EQ(copy.get(), nullptr) << pickup;
  }
  EXPECT_EQ(world_.run()->skill, nullptr);
  EXPECT_EQ(world_.Count("sound CollectItem"), 0);
  EXPECT_LT(world_.run()->imgSkill->color.a, 0.1f) << "the HUD stays faint";
}

TEST_F(SkillPickupTest, TakingAnySkillDuringADashEndsItAtOnceWithoutCooldown) {
  for (const char* pickup : {"SkillPickupDash", "SkillPickupKebal"}) {
    // Each round takes the dash anew, because the button triggers the skill the run holds and the
    // previous round may have left another one.
    Take("SkillPickupDash");
    world_.controller()->PressSkill();
    world_.Steps(2);
    ASSERT_FLOAT_EQ(world_.dash()->dashSpeed, 10) << pickup;
    ASSERT_TRUE(world_.Field("Dash Field")->active_self());
    Take(pickup);
    EXPECT_FLOAT_EQ(world_.dash()->dashSpeed, 1) << pickup;
    EXPECT_EQ(world_.dash()->direction1, 0) << pickup;
    EXPECT_LE(world_.dash()->delayDash, 0) << pickup << ": no cooldown";
    EXPECT_FALSE(world_.Field("Dash Field")->active_self()) << pickup;
    EXPECT_FALSE(world_.player->Get<TrailRenderer>()->enabled) << pickup;
    // One more tick shows that the skills' own updates leave the button as the pickup set it.
    world_.Steps(1);
    EXPECT_FLOAT_EQ(world_.SkillFill()->fillAmount, 1) << pickup << ": the button shows the skill ready";
  }
}

TEST_F(SkillPickupTest, TakingAnySkillDuringTheInvulnerablePhaseEndsItAtOnceWithoutCooldown) {
  for (const char* pickup : {"SkillPickupKebal", "SkillPickupDash"}) {
    Take("SkillPickupKebal");
    world_.controller()->PressSkill();
    world_.Steps(3);
    ASSERT_TRUE(world_.hero()->kebal) << pickup;
    ASSERT_EQ(world_.kebal()->direction, 1);
    Take(pickup);
    EXPECT_FALSE(world_.hero()->kebal) << pickup;
    EXPECT_EQ(world_.PlayerColor(), kWhite) << pickup;
    EXPECT_EQ(world_.kebal()->direction, 0) << pickup;
    // A first press sets this flag, so it has to fall with the phase for the next press to count
    // as a first one again.
    EXPECT_FALSE(world_.kebal()->secondClick) << pickup;
    EXPECT_LE(world_.kebal()->delayKebal, 0) << pickup << ": no cooldown";
    world_.Steps(1);
    EXPECT_EQ(world_.SkillImage()->sprite, world_.run()->skill->btnSkill[0]) << pickup;
    EXPECT_FLOAT_EQ(world_.SkillFill()->fillAmount, 1) << pickup;
    // Only with SkillKebal held does the button start this phase; after the other pickup it would
    // start a dash. The phase begun here is still running when the next round starts, and that
    // round's first pickup ends it.
    if (world_.run()->skill->name() == "SkillKebal") {
      world_.controller()->PressSkill();  // ready again at once
      world_.Steps(1);
      EXPECT_TRUE(world_.hero()->kebal) << pickup;
    }
  }
}

TEST_F(SkillPickupTest, TakingTheSameSkillAgainOnlyResetsItsCooldown) {
  Take("SkillPickupDash");
  world_.controller()->PressSkill();
  // Half a second outlasts the dash itself and ends inside its cooldown, as the next two checks
  // confirm.
  world_.Seconds(0.5f);
  ASSERT_GT(world_.dash()->delayDash, 0);
  ASSERT_LT(world_.SkillFill()->fillAmount, 1);
  Take("SkillPickupDash");
  EXPECT_EQ(world_.run()->skill, world_.SkillRecord("SkillDash"));
  EXPECT_LE(world_.dash()->delayDash, 0);
  EXPECT_FLOAT_EQ(world_.SkillFill()->fillAmount, 1);
  const int dashes = world_.Count("direc1 0");
  world_.controller()->PressSkill();
  // No step lies between the press and this count, because the line is logged by the press itself.
  EXPECT_EQ(world_.Count("direc1 0"), dashes + 1) << "a dash can start at once";
}

TEST_F(SkillPickupTest, APickupLeftBeyondItsRangeGoesOneSecondLater) {
  struct Case {
    float distance;
    bool removed;
  };
  // The two distances bracket a range of about 30. With the pickup at x = 3 the player goes to 3 -
  // 29.5 = -26.5 or 3 - 30.5 = -27.5.
  for (const Case c : {Case{29.5f, false}, Case{30.5f, true}}) {
    world_.player->Get<Body>()->SetPosition({0, 0});
    Handle<GameObject> pickup = world_.Spawn("SkillPickupKebal", {3, 0});
    // The player waits 3 units away, too far to take the pickup, while it starts up.
    world_.Steps(2);
    world_.player->Get<Body>()->SetPosition({3 - c.distance, 0});
    world_.Seconds(0.9f);
    EXPECT_NE(pickup.get(), nullptr) << c.distance << ": still there before the second is over";
    world_.player->Get<Body>()->SetPosition({0, 0});  // coming back does not call the removal off
    // 0.9 s and 0.2 s make 1.1 s, so the two readings lie on either side of the one second delay.
    world_.Seconds(0.2f);
    EXPECT_EQ(pickup.get() == nullptr, c.removed) << c.distance;
    // The pickup that stays in range is removed by hand, so the next case begins without it.
    if (GameObject* left = pickup.get()) world_.world->Destroy(left);
    world_.Steps(1);
  }
  EXPECT_EQ(world_.run()->skill, nullptr);
}

}  // namespace
}  // namespace emberfall::test
