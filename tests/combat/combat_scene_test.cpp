// The combat play scene, played headless: holding fire, the ultimate, hits on the player.

#include <gtest/gtest.h>

#include "combat/level_manager.h"
#include "combat/player.h"
#include "combat/shooting.h"
#include "combat/weapon.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "presentation/camera_shake.h"
#include "support/game_world.h"

namespace emberfall {
namespace {

// Loads the real combat scene and plays it without a display, so that input, weapons, the HUD and
// the player's health are tested together. SetUp loads the scene, runs one frame and then looks up
// the player, its controller and the run state, which the tests use directly. Tests steer through
// the fire stick or call the controller and player methods, advance by frames, and read fields or
// the log of sounds and spawns. Expected counts rest on 60 frames making one second.
class CombatSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ASSERTs stop a test at set-up when something is absent, so the test bodies can use these
    // pointers without checking them.
    ASSERT_TRUE(game_.world->LoadSceneNow(5));
    game_.Frames(1);
    player_ = game_.world->FindWithTag("Player");
    ASSERT_NE(player_, nullptr);
    controller_ = player_->Get<shooting>();
    run_ = LevelManager::lvlmanager.get();
    ASSERT_NE(run_, nullptr);
    ASSERT_NE(run_->wp, nullptr);
  }
  void Aim(Vec2 v) { game_.world->input().SetStick(StickRole::Fire, v); }
  Image* UltFill() { return game_.world->FindWithTag("btnGame")->child(2)->child(0)->Get<Image>(); }
  Image* UltImage() { return game_.world->FindWithTag("btnGame")->child(2)->Get<Image>(); }

  test::GameWorld game_;
  GameObject* player_ = nullptr;
  shooting* controller_ = nullptr;
  LevelManager* run_ = nullptr;
};

TEST_F(CombatSceneTest, HoldingFireUpwardWithTheBlueGunGivesTwoVolleysASecond) {
  Aim({0, 1});
  // Ten seconds at two volleys a second gives 20, or 21 when the volley fired at once and the one
  // at the very end both fall inside.
  game_.Frames(600);
  const int shots = game_.Count("sound ShootSenjataBiru");
  EXPECT_GE(shots, 20);
  EXPECT_LE(shots, 21);
  EXPECT_EQ(game_.Count("spawn Bullet Blue"), 3 * shots);
  EXPECT_NEAR(player_->transform().up().y, 1.0f, 1e-5f) << "the player turns toward the fire stick";
}

TEST_F(CombatSceneTest, AFireRateBonusOnTheRecordShortensTheInterval) {
  // Raises the rate from 2 to 2.5 volleys a second, hence the 0.4 s interval. Volleys at 0, 0.4
  // and so on up to 3.6 s make ten.
  run_->wp->fireRateShop = 0.5f;
  Aim({0, 1});
  game_.Frames(240);  // 4 s: a volley at once, then every 0.4 s
  EXPECT_EQ(game_.Count("sound ShootSenjataBiru"), 10);
  run_->wp->fireRateShop = 0;
}

TEST_F(CombatSceneTest, TheUltimatePaysItsStackAndRunsTenSeconds) {
  struct Case {
    int stack, level, left;
  };
  // A stack of 2 buys nothing, 6 pays 3 for level 1, 11 pays 7 for level 2, and 15 reaches level 3
  // and leaves nothing.
  for (const Case c : {Case{2, 0, 2}, Case{6, 1, 3}, Case{11, 2, 4}, Case{15, 3, 0}}) {
    run_->stackWeapon = c.stack;
    controller_->UltWp();
    EXPECT_EQ(run_->wp->ult, c.level) << c.stack;
    EXPECT_EQ(run_->stackWeapon, c.left) << c.stack;
    if (c.level == 0) {
      EXPECT_EQ(controller_->a, 0);
      continue;
    }
    game_.Frames(2);
    EXPECT_LT(UltFill()->fillAmount, 1.0f);
    // Enough to pay for an ultimate in each case, so an unchanged stack shows that the press was
    // refused and not merely unaffordable.
    run_->stackWeapon += 20;
    controller_->UltWp();  // pressing during an attack does nothing, however big the stack
    EXPECT_EQ(run_->stackWeapon, c.left + 20);
    // Puts the true remainder back, because the button's fill after the attack is judged from it.
    run_->stackWeapon = c.left;
    // With the 2 frames before, this is 592 frames or about 9.87 s; the next 15 bring it to about
    // 10.1 s.
    game_.Frames(590);
    EXPECT_EQ(run_->wp->ult, c.level) << "still running just before 10 s";
    game_.Frames(15);
    EXPECT_EQ(run_->wp->ult, 0) << "over after 10 s";
    EXPECT_EQ(controller_->a, 0);
    EXPECT_FLOAT_EQ(UltFill()->fillAmount, c.left >= 3 ? 1.0f : 0.0f);
  }
}

TEST_F(CombatSceneTest, TheUltimateButtonShowsWhatTheStackPaysFor) {
  struct Case {
    int stack;
    float fill;
    int sprite;
  };
  // Values sit on both sides of the steps at 3, 7 and 12. Sprite 0 serves both an unaffordable
  // ultimate and level 1, so only the fill tells those apart.
  for (const Case c : {Case{0, 0, 0}, Case{2, 0, 0}, Case{3, 1, 0}, Case{6, 1, 0}, Case{7, 1, 1},
                       Case{11, 1, 1}, Case{12, 1, 2}, Case{15, 1, 2}}) {
    RefreshUltButton(game_.world->FindWithTag("btnGame"), c.stack, run_->wp->btnUltWp);
    EXPECT_FLOAT_EQ(UltFill()->fillAmount, c.fill) << c.stack;
    EXPECT_EQ(UltFill()->sprite, run_->wp->btnUltWp[c.sprite]) << c.stack;
    EXPECT_EQ(UltImage()->sprite, run_->wp->btnUltWp[c.sprite]) << c.stack;
  }
}

TEST_F(CombatSceneTest, AHitShakesTheCameraAndShowsItsNumberEvenWhenInvulnerable) {
  auto* p = player_->Get<Player>();
  CameraShake* shaker = CameraShake::Instance.get();
  ASSERT_NE(shaker, nullptr);
  p->kebal = true;
  p->TakeDamage(30);
  EXPECT_EQ(p->currentHealth, 100);
  EXPECT_FLOAT_EQ(shaker->amplitude(), 3);
  EXPECT_EQ(game_.Count("spawn Damage Text"), 1);
  // The shake is over within ten frames, a sixth of a second.
  game_.Frames(10);
  EXPECT_FLOAT_EQ(shaker->amplitude(), 0);
  p->kebal = false;
  p->TakeDamage(30);
  p->TakeDamage(80);
  // 100 - 30 - 80 = -10: health is not held at zero.
  EXPECT_EQ(p->currentHealth, -10);
  game_.Frames(1);
  EXPECT_EQ(game_.world->FindWithTag("Player"), nullptr) << "a dead player is inactive, so not found";
}

TEST_F(CombatSceneTest, HealingStopsAtTheMaximum) {
  auto* p = player_->Get<Player>();
  p->TakeDamage(50);
  p->TakeHealth(30);
  EXPECT_EQ(p->currentHealth, 80);
  // 80 + 500 would be 580, so the result shows the cap at 100.
  p->TakeHealth(500);
  EXPECT_EQ(p->currentHealth, 100);
}

TEST_F(CombatSceneTest, BulletsBurstOnWallsWithTheirHitEffectAndSound) {
  Aim({0, 1});
  // The flight takes about 0.8 s, or 48 frames, so the first volley lands well within the 90.
  game_.Frames(90);  // the north wall is 16 units up; bullets fly 20 units a second
  EXPECT_GT(game_.Count("sound HitSenjataBiru"), 0);
  EXPECT_GT(game_.Count("spawn Hit Effect"), 0);
}

}  // namespace
}  // namespace emberfall
