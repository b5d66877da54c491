// The invulnerability skill: the phase a first press starts, the shrinking explosion, the
// explosion a second press sets off, the phase running out, the cooldown, and what the skill
// button shows meanwhile.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/text_mesh.h"
#include "skills_fixture.h"

namespace emberfall::test {
namespace {

// Presses the skill button in a world that advances one physics step per frame, then compares the
// log, the spawned copies and the component's numbers tick by tick. A press plays its sound and
// records what is due; the skill's next tick grants protection, shrinks the sizes and sets off the
// explosion, so the checks depend on how many steps lie between press and reading. The tick after
// an explosion ends the phase and starts the cooldown, and the first idle tick after that switches
// the field's collider off.
const Color kWhite{1, 1, 1, 1};

class KebalTest : public ::testing::Test {
 protected:
  // Start comes first because the component and the field are looked up on the player it spawns.
  // Naming SkillKebal as the run's skill makes PressSkill reach this component. A fatal failure
  // here keeps the test body from running.
  void SetUp() override {
    ASSERT_NE(world_.Start({0, 0}, "SkillKebal"), nullptr);
    kebal_ = world_.kebal();
    field_ = world_.Field("Explosion Field");
    ASSERT_NE(field_, nullptr);
  }
  void Press() { world_.controller()->PressSkill(); }
  CircleCollider* FieldCollider() const { return field_->Get<CircleCollider>(); }
  float FieldScale() const { return field_->transform().local_scale().x; }
  /// Steps until the phase has ended (at most `limit` seconds).
  void UntilIdle(float limit = 12) {
    for (int i = 0; i < limit / 0.02f && kebal_->direction != 0; ++i) world_.Steps(1);
  }
  // Collects the log lines written by shrink steps, so the size of the result serves as the step
  // count. Searching with rfind from position 0 can match only at the start of a line, which makes
  // it a prefix test.
  std::vector<std::string> ShrinkLines() const {
    std::vector<std::string> lines;
    for (const std::string& l : world_.log)
      if (l.rfind("localscaleCollider: ", 0) == 0) lines.push_back(l);
    return lines;
  }

  SkillWorld world_;
  SkillKebal* kebal_ = nullptr;
  GameObject* field_ = nullptr;
};

TEST_F(KebalTest, TheFirstPressStartsTheInvulnerablePhaseFromTheNextTickOn) {
  Player* hero = world_.hero();
  Press();
  EXPECT_EQ(world_.Count("sound EffekSkillKebal1"), 1);
  // Single letters in the log mark events: g comes with the first press, h with the second, e with
  // the explosion and f with the end of the phase.
  EXPECT_EQ(world_.Count("g"), 1);
  EXPECT_EQ(kebal_->direction, 1);
  EXPECT_TRUE(kebal_->secondClick);
  EXPECT_FALSE(hero->kebal) << "the press itself protects nothing yet";
  // This hit falls between the press and the first tick, so it still costs health. The count of
  // damage numbers is taken after it, so that only the second hit is measured.
  hero->TakeDamage(10);
  EXPECT_EQ(hero->currentHealth, 90);
  world_.Steps(1);
  ASSERT_TRUE(hero->kebal);
  const int numbers = world_.Count("spawn Damage Text");
  hero->TakeDamage(30);
  EXPECT_EQ(hero->currentHealth, 90) << "no damage while invulnerable";
  ASSERT_EQ(world_.Count("spawn Damage Text"), numbers + 1);
  GameObject* number = nullptr;  // the newest damage number
  for (GameObject* root : world_.world->Roots())
    if (root->name() == "Damage Text") number = root;
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->Get<TextMesh>()->text, "-0");
  EXPECT_FLOAT_EQ(CameraShake::Instance->startingIntensity, 3) << "the hit still shakes";
  // A new random colour every tick, always opaque.
  std::vector<Color> colours;
  for (int i = 0; i < 5; ++i) {
    world_.Steps(1);
    colours.push_back(world_.PlayerColor());
    EXPECT_FLOAT_EQ(colours.back().a, 1);
  }
  // Only neighbouring samples are compared, four pairs from five ticks, so a colour may come back
  // later.
  for (size_t i = 1; i < colours.size(); ++i) EXPECT_NE(colours[i], colours[i - 1]);
  EXPECT_FALSE(FieldCollider()->enabled()) << "the field waits for the second press";
}

TEST_F(KebalTest, TheExplosionShrinksOneStepATenthOfASecondUntilBothSizesAreSpent) {
  const float start_collider = kebal_->localScaleColliderdefault,
              start_effect = kebal_->localScaleEfffekdefault;
  ASSERT_FLOAT_EQ(start_collider, 10);
  ASSERT_FLOAT_EQ(start_effect, 1);
  Press();
  world_.Steps(1);
  ASSERT_EQ(ShrinkLines().size(), 1u) << "the first step comes in the first phase tick";
  EXPECT_EQ(ShrinkLines()[0], "localscaleCollider: 9.5 localscaleEffek: 0.95");
  std::vector<double> at = {world_.world->clock().time};
  // 200 steps are 4 s, longer than the 2.4 s that 20 shrink steps of at most 0.12 s take, so the
  // loop also covers the time afterwards, when the sizes must stay put.
  for (int i = 0; i < 200; ++i) {
    const size_t before = ShrinkLines().size();
    world_.Steps(1);
    if (ShrinkLines().size() > before) at.push_back(world_.world->clock().time);
    const size_t k = ShrinkLines().size();
    // Compared on every tick, so a size that changed without a log line fails too. After k = 5
    // steps the sizes are 10 - 2.5 = 7.5 and 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(kebal_->localScaleCollider, start_collider - 0.5f * k);
    EXPECT_NEAR(kebal_->localScaleEfffek, start_effect - 0.05f * k, 1e-5f);
  }
  for (size_t i = 1; i < at.size(); ++i) {
    EXPECT_GE(at[i] - at[i - 1], 0.1 - 1e-4) << i;
    EXPECT_LE(at[i] - at[i - 1], 0.12 + 1e-4) << i << ": at the first tick after a tenth of a second";
  }
  // 10 - 0.5 k reaches 0 at the 20th step; the effect's float sum may need one more.
  EXPECT_GE(at.size(), 20u);
  EXPECT_LE(at.size(), 21u);
  // At most zero rather than equal to it: a 21st step takes the collider size to 10 - 10.5 = -0.5.
  EXPECT_LE(kebal_->localScaleCollider, 0);
  EXPECT_LE(kebal_->localScaleEfffek, 1e-6f);
}

TEST_F(KebalTest, TheSecondPressExplodesAtTheCurrentSizeHittingEveryEnemyInsideOnce) {
  // Half a second into the phase the field is at about 7.5, a radius of about 3.75.
  GameObject* touching = world_.Enemy("EnemyDrill", {0.95f, 0});
  GameObject* a = world_.Enemy("EnemyRanged", {0, 2.5f});
  GameObject* b = world_.Enemy("EnemyRanged", {-2.5f, -1});
  GameObject* outside = world_.Enemy("EnemyRanged", {5, 0});
  Press();
  world_.Seconds(0.5f);
  const float size = kebal_->localScaleCollider, effect_size = kebal_->localScaleEfffek;
  // These bounds keep the radius between 3 and 4, so the enemies at distances 2.5 and about 2.69
  // are inside and the one at 5 is outside, even if the shrinking shifts by a step.
  ASSERT_GT(size, 6);
  ASSERT_LT(size, 8);
  Press();
  EXPECT_EQ(world_.Count("sound EffekSkillKebal2"), 1);
  EXPECT_EQ(world_.Count("h"), 1);
  EXPECT_TRUE(FieldCollider()->enabled()) << "on at the press";
  EXPECT_TRUE(kebal_->secondClickOn);
  world_.Steps(1);
  EXPECT_EQ(world_.Count("e"), 1);
  EXPECT_FLOAT_EQ(FieldScale(), kebal_->localScaleCollider);
  // The exploding tick can shrink the sizes first, so the values read before the press may be one
  // step too large: 0.5 here and 0.05 for the effect, plus slack for rounding.
  EXPECT_NEAR(kebal_->localScaleCollider, size, 0.51f) << "at most one more step";
  EXPECT_FLOAT_EQ(kebal_->kebalTime, 0);
  EXPECT_FALSE(kebal_->secondClickOn);
  EXPECT_FLOAT_EQ(CameraShake::Instance->startingIntensity, 5);
  EXPECT_FLOAT_EQ(CameraShake::Instance->shakerTimeTotal, 0.1f);
  GameObject* effect = world_.world->FindByName("Skill Explosion");
  ASSERT_NE(effect, nullptr);
  EXPECT_NEAR(effect->transform().local_scale().x, effect_size, 0.051f);
  EXPECT_FLOAT_EQ(effect->transform().local_scale().x, kebal_->localScaleEfffek);
  EXPECT_FLOAT_EQ(world_.Template("SkillExplosion")->transform().local_scale().x, kebal_->localScaleEfffek)
      << "the template itself takes the size";
  world_.Steps(1);
  EXPECT_EQ(world_.Count("f"), 1) << "the phase ends in the next tick";
  EXPECT_EQ(kebal_->direction, 0);
  EXPECT_FALSE(world_.hero()->kebal);
  EXPECT_EQ(world_.PlayerColor(), kWhite);
  EXPECT_FLOAT_EQ(kebal_->delayKebal, 1.5f);
  world_.Steps(1);
  EXPECT_FALSE(FieldCollider()->enabled()) << "off in the first idle tick";
  // The extra ticks give a repeated hit time to show up, so a count of 1 means the enemy was hit
  // once in all.
  world_.Steps(10);
  EXPECT_EQ(world_.Hits(touching), 1);
  EXPECT_EQ(world_.Hits(a), 1);
  EXPECT_EQ(world_.Hits(b), 1);
  EXPECT_EQ(world_.Hits(outside), 0);
  EXPECT_EQ(world_.Count("e"), 1);
  world_.Seconds(1.2f);
  EXPECT_EQ(world_.world->FindByName("Skill Explosion"), nullptr) << "the effect lasts 1.2 s";
}

TEST_F(KebalTest, FurtherPressesWhileTheExplosionIsDuePlayTheSoundButExplodeOnce) {
  Press();
  world_.Steps(3);
  Press();
  Press();
  EXPECT_EQ(world_.Count("sound EffekSkillKebal2"), 2);
  // Three ticks cover the explosion, the end of the phase and one idle tick, so the press further
  // down falls into the 1.5 s cooldown.
  world_.Steps(3);
  EXPECT_EQ(world_.Count("e"), 1);
  EXPECT_EQ(world_.Count("spawn Skill Explosion"), 1);
  Press();  // in the cooldown
  EXPECT_EQ(world_.Count("sound EffekSkillKebal1"), 1);
  EXPECT_EQ(world_.Count("sound EffekSkillKebal2"), 2);
}

TEST_F(KebalTest, ASecondPressRightAfterTheFirstExplodesOneStepBelowTheStartSizes) {
  Press();
  Press();
  // Both presses are handled in this one tick. A field of 9.5 instead of 10 shows its order:
  // shrink first, then explode.
  world_.Steps(1);
  EXPECT_EQ(world_.Count("e"), 1);
  EXPECT_FLOAT_EQ(FieldScale(), 9.5f);
  EXPECT_FLOAT_EQ(world_.world->FindByName("Skill Explosion")->transform().local_scale().x, 0.95f);
}

TEST_F(KebalTest, PressingOnceTheSizesAreSpentExplodesAtThatSize) {
  GameObject* near = world_.Enemy("EnemyRanged", {0, 1.2f});
  Press();
  // 2.5 s outlasts the slowest shrinking, 20 steps of 0.12 s or 2.4 s.
  world_.Seconds(2.5f);
  ASSERT_LE(kebal_->localScaleCollider, 0);
  Press();
  world_.Steps(1);
  EXPECT_FLOAT_EQ(FieldScale(), kebal_->localScaleCollider);
  EXPECT_FLOAT_EQ(world_.world->FindByName("Skill Explosion")->transform().local_scale().x,
                  kebal_->localScaleEfffek);
  world_.Steps(3);
  EXPECT_EQ(world_.Hits(near), 0) << "a spent explosion reaches nobody";
}

TEST_F(KebalTest, WithoutASecondPressThePhaseRunsOutAfterTenSeconds) {
  Press();
  world_.Steps(1);
  // Starts at 1 for the step already taken. The loop's cap of 700 steps, 14 s, ends the test if
  // the phase does not end, and the tolerance allows about two steps around the expected 500.
  int protected_steps = 1;
  bool field_on = false;
  for (int i = 0; i < 700 && kebal_->direction != 0; ++i) {
    world_.Steps(1);
    // Gathered over all the steps, because a field enabled for a single tick would be off again by
    // the end.
    field_on |= FieldCollider()->enabled();
    protected_steps += world_.hero()->kebal;
  }
  EXPECT_EQ(kebal_->direction, 0);
  EXPECT_EQ(world_.Count("f"), 1);
  EXPECT_NEAR(protected_steps * 0.02f, 10, 0.05f);
  EXPECT_FALSE(field_on) << "the explosion field is never switched on";
  EXPECT_EQ(world_.Count("spawn Skill Explosion"), 0);
  EXPECT_FALSE(world_.hero()->kebal);
  EXPECT_EQ(world_.PlayerColor(), kWhite);
  EXPECT_FLOAT_EQ(kebal_->delayKebal, 1.5f);
}

TEST_F(KebalTest, TheSkillButtonShowsThePhaseTheCooldownAndReady) {
  Skill* record = world_.SkillRecord("SkillKebal");
  Image* image = world_.SkillImage();
  Image* fill = world_.SkillFill();
  Press();
  world_.Seconds(2.5f);
  EXPECT_EQ(image->sprite, record->btnSkill[1]) << "a second press is due";
  EXPECT_EQ(fill->sprite, record->btnSkill[1]);
  EXPECT_NEAR(fill->fillAmount, 0.75f, 0.01f);
  EXPECT_FLOAT_EQ(fill->fillAmount, kebal_->kebalTime / kebal_->startKebalTime);
  Press();
  world_.Steps(2);
  EXPECT_EQ(image->sprite, record->btnSkill[0]) << "cooling down";
  EXPECT_EQ(fill->sprite, record->btnSkill[0]);
  EXPECT_NEAR(fill->fillAmount, 1, 0.02f);
  // The first of the two steps above explodes and the second sets the cooldown to 1.5 s. Another
  // 0.74 s leaves 0.76 s, and 0.76 / 1.5 is about 0.51.
  world_.Seconds(0.74f);
  EXPECT_NEAR(fill->fillAmount, 0.5f, 0.02f);
  const int phases = world_.Count("g");
  Press();
  EXPECT_EQ(world_.Count("g"), phases) << "a press during the cooldown does nothing";
  // Together with the 0.74 s above this makes 1.54 s, just past the cooldown. The fill drains
  // towards 0 while cooling down and jumps back to 1 when the skill is ready.
  world_.Seconds(0.8f);
  EXPECT_EQ(image->sprite, record->btnSkill[0]);
  EXPECT_FLOAT_EQ(fill->fillAmount, 1) << "ready";
  Press();
  EXPECT_EQ(world_.Count("g"), phases + 1);
}

TEST_F(KebalTest, AFrozenClockHoldsThePhaseTheShrinkingAndTheCooldown) {
  Press();
  world_.Steps(10);
  const float left = kebal_->kebalTime, size = kebal_->localScaleCollider;
  world_.world->clock().time_scale = 0;
  // The frames still run but no time passes. At normal speed 100 of them would be 2 s, enough for
  // many shrink steps and, in the second half of the test, for the whole cooldown.
  world_.Steps(100);
  EXPECT_FLOAT_EQ(kebal_->kebalTime, left);
  EXPECT_FLOAT_EQ(kebal_->localScaleCollider, size);
  world_.world->clock().time_scale = 1;
  Press();
  world_.Steps(5);
  const float cooldown = kebal_->delayKebal;
  ASSERT_GT(cooldown, 0);
  world_.world->clock().time_scale = 0;
  world_.Steps(100);
  EXPECT_FLOAT_EQ(kebal_->delayKebal, cooldown);
}

TEST_F(KebalTest, EveryIdleTickStopsADashLeftRunning) {
  SkillDash* dash = world_.dash();
  // The dash is set up by hand because the button drives SkillKebal here. No press follows, so the
  // skill is idle in the step below.
  dash->direction1 = 1;
  dash->dashSpeed = 10;
  world_.Field("Dash Field")->SetActive(true);
  world_.Steps(1);
  EXPECT_EQ(dash->direction1, 0);
  EXPECT_FLOAT_EQ(dash->dashSpeed, 1);
  EXPECT_FALSE(world_.Field("Dash Field")->active_self());
  EXPECT_TRUE(field_->active_self()) << "the explosion field is a different object and stays active";
}

}  // namespace
}  // namespace emberfall::test
