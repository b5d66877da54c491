// The explosion variant, point by point where it differs from the invulnerability skill: it
// explodes at the press, at every press of the phase, through its field's active flag, without
// sounds, log lines or button pictures, and only when an authored control drives it.

#include <gtest/gtest.h>

#include <string>

#include "skills/take_skill_dash.h"
#include "skills_fixture.h"

namespace emberfall::test {
namespace {

class LedakanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(world_.Start(), nullptr);
    ledakan_ = world_.ledakan();
    ASSERT_NE(ledakan_, nullptr);
    field_ = world_.Field("Ledakan Field");
    ASSERT_EQ(ledakan_->sentuhColliderDestroy.get(), field_);
    ASSERT_FALSE(field_->active_self()) << "the start step's reset switches it off";
  }
  /// An authored control driving the variant every frame, with its two button objects.
  SkillLedakanControl* AddControl() {
    GameObject* o = world_.world->CreateObject("Explosion Control");
    auto* control = o->Add<SkillLedakanControl>();
    control->skill = ledakan_;
    ledakan_->btnOn = world_.world->CreateObject("On", o);
    ledakan_->btnOff = world_.world->CreateObject("Off", o);
    return control;
  }
  /// Log lines other than the traced spawns and removals of copies.
  int OwnLines() const {
    int n = 0;
    for (const std::string& l : world_.log) n += l.rfind("spawn ", 0) != 0 && l.rfind("destroy ", 0) != 0;
    return n;
  }

  SkillWorld world_;
  SkillLedakan* ledakan_ = nullptr;
  GameObject* field_ = nullptr;
};

TEST_F(LedakanTest, ItExplodesAtThePressItselfNotInTheNextTick) {
  SkillLedakanControl* control = AddControl();
  GameObject* e = world_.Enemy("EnemyRanged", {0, 3});
  control->Press();
  world_.Seconds(0.3f);
  ASSERT_TRUE(world_.hero()->kebal);
  const float size = ledakan_->localScaleCollider;
  control->Press();
  EXPECT_TRUE(field_->active_self()) << "switched on by the press";
  EXPECT_FLOAT_EQ(field_->transform().local_scale().x, size);
  EXPECT_FLOAT_EQ(ledakan_->kebalTime, 0);
  EXPECT_EQ(world_.Count("spawn Skill Explosion"), 1);
  EXPECT_FLOAT_EQ(CameraShake::Instance->startingIntensity, 5);
  world_.Steps(1);
  EXPECT_EQ(ledakan_->direction, 0) << "the phase ends in the next tick";
  EXPECT_FALSE(world_.hero()->kebal);
  EXPECT_EQ(world_.PlayerColor(), Color(1, 1, 1, 1));
  EXPECT_FLOAT_EQ(ledakan_->delayKebal, 1.5f);
  world_.Steps(5);
  EXPECT_EQ(world_.Hits(e), 1);
}

TEST_F(LedakanTest, EveryPressOfThePhaseExplodes) {
  AddControl();
  ledakan_->PressKebal();
  world_.Steps(3);
  ledakan_->PressKebal();
  ledakan_->PressKebal();
  EXPECT_EQ(world_.Count("spawn Skill Explosion"), 2) << "two effects before the next tick";
  EXPECT_FLOAT_EQ(field_->transform().local_scale().x, ledakan_->localScaleCollider);
  world_.Steps(2);
  ledakan_->PressKebal();  // cooling down
  EXPECT_EQ(world_.Count("spawn Skill Explosion"), 2);
  EXPECT_EQ(ledakan_->direction, 0);
}

TEST_F(LedakanTest, ItsOwnFieldStaysOnAfterAnExplosionUntilAReset) {
  AddControl();
  ledakan_->PressKebal();
  world_.Steps(2);
  ledakan_->PressKebal();
  world_.Seconds(2);  // the phase ends, the cooldown runs out
  EXPECT_LE(ledakan_->delayKebal, 0);
  EXPECT_TRUE(field_->active_self());
  ledakan_->resetKebal();
  EXPECT_FALSE(field_->active_self());
  EXPECT_EQ(field_->transform().local_scale(), Vec3(1, 1, 1));
}

TEST_F(LedakanTest, SharingTheDashsFieldItIsSwitchedOffInTheFirstIdleTick) {
  AddControl();
  GameObject* dash_field = world_.Field("Dash Field");
  ledakan_->sentuhColliderDestroy = dash_field;
  ledakan_->PressKebal();
  world_.Steps(2);
  ledakan_->PressKebal();
  EXPECT_TRUE(dash_field->active_self());
  world_.Steps(1);  // the phase ends
  EXPECT_TRUE(dash_field->active_self());
  world_.Steps(1);  // the first idle tick resets the dash, which switches its field off
  EXPECT_FALSE(dash_field->active_self());
}

TEST_F(LedakanTest, ItMakesNoSoundAndWritesNoLogLine) {
  AddControl();
  const int before = OwnLines();
  ledakan_->PressKebal();
  world_.Seconds(0.5f);
  ledakan_->PressKebal();
  world_.Seconds(2);
  ledakan_->PressKebal();
  world_.Seconds(11);  // a phase that runs out
  world_.Seconds(2);
  EXPECT_EQ(OwnLines(), before);
  EXPECT_EQ(world_.Count("spawn Skill Explosion"), 1);
}

TEST_F(LedakanTest, NothingInTheGameDrivesItButItsControl) {
  // The skill button with the invulnerability skill held presses SkillKebal, not the variant;
  // the skill pickup resets SkillKebal and SkillDash, not the variant.
  world_.run()->skill = world_.SkillRecord("SkillKebal");
  world_.Steps(1);  // the controller takes the run's skill in its frame tick
  world_.controller()->PressSkill();
  world_.Steps(1);
  EXPECT_EQ(world_.kebal()->direction, 1);
  EXPECT_EQ(ledakan_->direction, 0);
  ledakan_->PressKebal();
  Handle<GameObject> pickup = world_.Spawn("SkillPickupDash", world_.PlayerAt());
  world_.Steps(3);
  ASSERT_EQ(pickup.get(), nullptr);
  EXPECT_EQ(ledakan_->direction, 1) << "not reset by the pickup";
  // Undriven, a first press sets the phase going and nothing else happens.
  world_.Seconds(12);
  EXPECT_EQ(ledakan_->direction, 1);
  EXPECT_FALSE(world_.hero()->kebal);
  EXPECT_FLOAT_EQ(ledakan_->localScaleCollider, ledakan_->localScaleColliderdefault) << "no shrinking";
  EXPECT_FLOAT_EQ(ledakan_->kebalTime, ledakan_->startKebalTime) << "no end of the phase";
}

TEST_F(LedakanTest, ItDrawsNoButtonPicturesItsControlShowsOnOrOff) {
  SkillLedakanControl* control = AddControl();
  Image* skill_button = world_.SkillImage();
  const Sprite before = skill_button->sprite;
  const float fill = world_.SkillFill()->fillAmount;
  world_.Steps(1);
  EXPECT_TRUE(ledakan_->btnOn->active_self());
  EXPECT_FALSE(ledakan_->btnOff->active_self());
  control->Press();
  world_.Steps(5);
  control->Press();
  world_.Steps(2);
  EXPECT_FALSE(ledakan_->btnOn->active_self()) << "cooling down";
  EXPECT_TRUE(ledakan_->btnOff->active_self());
  world_.Seconds(1.6f);
  EXPECT_TRUE(ledakan_->btnOn->active_self());
  EXPECT_EQ(skill_button->sprite, before);
  EXPECT_FLOAT_EQ(world_.SkillFill()->fillAmount, fill);
}

TEST_F(LedakanTest, ThePhaseShrinksAsTheInvulnerabilitySkillsAndRunsOutAfterTenSeconds) {
  AddControl();
  ledakan_->PressKebal();
  world_.Steps(1);
  EXPECT_FLOAT_EQ(ledakan_->localScaleCollider, 9.5f);
  EXPECT_NEAR(ledakan_->localScaleEfffek, 0.95f, 1e-6f);
  world_.Seconds(1);
  EXPECT_NEAR(ledakan_->localScaleCollider, 10 - 0.5f * 10, 0.51f);
  int protected_steps = 1 + 50;
  for (int i = 0; i < 600 && ledakan_->direction != 0; ++i) {
    world_.Steps(1);
    protected_steps += world_.hero()->kebal;
  }
  EXPECT_EQ(ledakan_->direction, 0);
  EXPECT_NEAR(protected_steps * 0.02f, 10, 0.05f);
  EXPECT_FALSE(field_->active_self()) << "not touched without a second press";
  EXPECT_FLOAT_EQ(ledakan_->delayKebal, 1.5f);
  ledakan_->PressKebal();
  EXPECT_EQ(ledakan_->direction, 0) << "a press during the cooldown does nothing";
}

}  // namespace
}  // namespace emberfall::test
