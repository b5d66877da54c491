// Weapon pickups and their spawner in a small arena: the stack count and its sounds, switching
// kinds during an ultimate attack, the spawner's cap, and removal far behind the player.

#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "combat/shooting.h"
#include "combat/weapon_pick_up.h"
#include "combat/weapon_spawner.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/image.h"

namespace emberfall::test {
namespace {

// Plays weapon pickups and their spawner in a full arena world, stepping the clock by hand and
// reading the outcome from the run state, the player's controller and the sound log. Both fixtures
// start the arena first, so the run state and the player exist before a test uses them. Pickup
// tests mostly go through Collect, which drops a copy on the player and waits for it to vanish.
// Spawner tests instead let game time pass and count the objects tagged Weapon. GoogleTest builds
// a new fixture for each test, so stacks and sound counts do not carry over.
class WeaponPickupTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(arena_.Start(), nullptr); }

  /// Drops a pickup onto the player and steps until it has been collected.
  void Collect(const std::string& pickup) {
    // Held as a handle because the object is destroyed on collection: the handle then reads as
    // null, where a raw pointer would dangle.
    Handle<GameObject> copy = arena_.Spawn(pickup, ToVec2(arena_.player->transform().position()));
    for (int i = 0; i < 5 && copy.get(); ++i) arena_.Steps(1);
    // A failed ASSERT leaves only this helper, so the calling test still runs its own checks
    // afterwards.
    ASSERT_EQ(copy.get(), nullptr) << pickup << " was not collected";
  }
  // Relies on the order of children under btnGame: the third child is the button, and its first
  // child is the fill.
  Image* UltFill() { return arena_.world->FindWithTag("btnGame")->child(2)->child(0)->Get<Image>(); }
  Color Tint() { return arena_.player->child(7)->Get<SpriteRenderer>()->color; }

  Arena arena_;
};

TEST_F(WeaponPickupTest, TheStackCountsUpAndAnnouncesEachNewUltimateLevelOnce) {
  LevelManager* run = arena_.run();
  // Start has already set the blue weapon, so without this the later check that a pickup sets it
  // would prove nothing.
  run->wp = nullptr;  // the run has no weapon yet
  ASSERT_EQ(run->stackWeapon, 1) << "a run starts at 1";
  struct Step {
    int stack;
    bool announced;
  };
  // The stack starts at 1, so the first pickup makes it 2. The sound is due on reaching 3, 7 and
  // 12, and the rows in between check that it is not repeated.
  const Step steps[] = {{2, false}, {3, true},  {4, false},  {5, false},  {6, false}, {7, true},
                        {8, false}, {9, false}, {10, false}, {11, false}, {12, true}, {13, false}};
  for (const Step& s : steps) {
    // The log keeps running totals, so each row compares with a count taken just before its
    // pickup.
    const int before = arena_.Count("sound FillSkillMax");
    const int collected = arena_.Count("sound CollectItem");
    Collect("WeaponPickupBlue");
    EXPECT_EQ(run->stackWeapon, s.stack);
    EXPECT_EQ(arena_.Count("sound CollectItem"), collected + 1) << s.stack;
    EXPECT_EQ(arena_.Count("sound FillSkillMax") - before, s.announced ? 1 : 0) << s.stack;
  }
  EXPECT_EQ(run->wp, arena_.Record("SenjataBiru")) << "the first pickup sets the weapon";
  EXPECT_EQ(Tint(), WeaponTint("SenjataBiru")) << "and tints the player";
  EXPECT_EQ(arena_.Count("sound FillSkillMax"), 3);
}

TEST_F(WeaponPickupTest, ADifferentKindEndsTheUltimateAndResetsTheOldWeapon) {
  LevelManager* run = arena_.run();
  auto* controller = arena_.player->Get<shooting>();
  Weapon* blue = arena_.Record("SenjataBiru");
  Weapon* pink = arena_.Record("SenjataPink");
  // 8 buys level 2 for 7 and leaves 1. A stack of 1 after the pink pickup therefore means it was
  // reset, since counting on would give 2.
  run->stackWeapon = 8;
  controller->UltWp();
  ASSERT_EQ(blue->ult, 2);
  // Lets the attack timer drop below full, so that finding it full after the switch shows it was
  // refilled.
  arena_.Steps(10);
  ASSERT_EQ(controller->a, 1);
  ASSERT_LT(controller->ultTime, controller->ultTimeFull);

  Collect("WeaponPickupPink");
  EXPECT_EQ(run->wp, pink);
  EXPECT_EQ(run->stackWeapon, 1);
  EXPECT_EQ(controller->a, 0) << "the attack ends at once";
  EXPECT_EQ(controller->ultTime, controller->ultTimeFull);
  EXPECT_EQ(blue->ult, 0) << "the old weapon's level is reset";
  EXPECT_EQ(pink->ult, 0);
  EXPECT_FLOAT_EQ(UltFill()->fillAmount, 0) << "an empty ultimate button";
  EXPECT_EQ(Tint(), WeaponTint("SenjataPink"));
  EXPECT_EQ(arena_.player->child(2)->Get<SpriteRenderer>()->sprite, pink->currentWeaponSpr);
  EXPECT_EQ(run->imgWp->sprite, pink->IconWeapon);
  // A leftover of the cancelled attack might act only later, so the level is checked again after a
  // long run.
  arena_.Steps(600);
  EXPECT_EQ(pink->ult, 0) << "no ultimate starts by itself on the new weapon";
}

TEST_F(WeaponPickupTest, TheSameKindKeepsARunningUltimateGoing) {
  LevelManager* run = arena_.run();
  auto* controller = arena_.player->Get<shooting>();
  // Level 1 costs 3, which leaves 1, and the blue pickup then raises it to 2.
  run->stackWeapon = 4;
  controller->UltWp();
  arena_.Steps(5);
  Collect("WeaponPickupBlue");
  EXPECT_EQ(run->stackWeapon, 2);
  EXPECT_EQ(controller->a, 1);
  EXPECT_EQ(arena_.Record("SenjataBiru")->ult, 1);
}

TEST_F(WeaponPickupTest, APickupOnAWallIsRemovedWithoutGivingAnything) {
  arena_.Spawn("Obstacle", {6, 0});
  arena_.Steps(1);
  // The player stands 6 units away at the origin, so only the wall can account for the removal. A
  // pink pickup is used because collecting it would visibly replace the blue weapon.
  Handle<GameObject> pickup = arena_.Spawn("WeaponPickupPink", {6, 0});
  arena_.Steps(3);
  EXPECT_EQ(pickup.get(), nullptr);
  EXPECT_EQ(arena_.run()->wp, arena_.Record("SenjataBiru"));
  EXPECT_EQ(arena_.Count("sound CollectItem"), 0);
}

TEST_F(WeaponPickupTest, APickupLeftBeyondItsRangeGoesOneSecondLater) {
  struct Case {
    float distance;
    bool removed;
  };
  // The two distances lie on either side of the range limit, half a unit clear of 30.
  for (const Case c : {Case{29.5f, false}, Case{30.5f, true}}) {
    arena_.MovePlayer({0, 0});
    Handle<GameObject> pickup = arena_.Spawn("WeaponPickupFlame", {3, 0});
    arena_.Steps(2);
    // The pickup stays at x = 3, so for 30.5 the player goes to x = -27.5.
    arena_.MovePlayer({3 - c.distance, 0});
    // 0.9 s stops short of the one-second delay, and the later 0.2 s carries the total to 1.1 s,
    // past it.
    arena_.Seconds(0.9f);
    EXPECT_NE(pickup.get(), nullptr) << c.distance << ": still there before the second is over";
    arena_.MovePlayer({0, 0});  // coming back does not call the removal off
    arena_.Seconds(0.2f);
    EXPECT_EQ(pickup.get() == nullptr, c.removed) << c.distance;
    // The pickup that was kept is cleared away so that it cannot affect a later case.
    if (GameObject* left = pickup.get()) arena_.world->Destroy(left);
    arena_.Steps(1);
  }
}

// Puts a spawner on a bare object and fills its list before another step runs, so its first
// attempt already sees all three templates.
class WeaponSpawnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(arena_.Start(), nullptr);
    GameObject* o = arena_.world->CreateObject("Weapon Spawner");
    spawner_ = o->Add<WeaponSpawner>();
    spawner_->weapons = {arena_.Template("WeaponPickupBlue"), arena_.Template("WeaponPickupPink"),
                         arena_.Template("WeaponPickupFlame")};
  }

  Arena arena_;
  WeaponSpawner* spawner_ = nullptr;
};

TEST_F(WeaponSpawnerTest, AThirdPickupCanBeDroppedWhileTwoLieButNotAFourth) {
  ASSERT_EQ(spawner_->banyaknyaSpawn, 2);
  // Attempts at 3, 6, 9, 12 s: counts 0, 1, 2 allow a drop, 3 does not. Looked at 0.1 s
  // before the first and then halfway between attempts.
  arena_.Seconds(2.9f);
  EXPECT_EQ(arena_.Tagged("Weapon"), 0u);
  // Now at 4.5 s. Each later 3 s step lands midway between attempts too, at 7.5, 10.5, 13.5 and
  // 16.5 s, so rounding cannot move an attempt across a check.
  arena_.Seconds(1.6f);
  EXPECT_EQ(arena_.Tagged("Weapon"), 1u);
  for (size_t expected : {2u, 3u, 3u, 3u}) {
    arena_.Seconds(3);
    EXPECT_EQ(arena_.Tagged("Weapon"), expected);
  }
  for (GameObject* p : arena_.world->FindAllWithTag("Weapon"))
    EXPECT_NEAR(Distance2D(p->transform().position(), {0, 0, 0}), 10, 1e-3f) << "on the spawn circle";
  arena_.world->Destroy(arena_.world->FindWithTag("Weapon"));
  // Runs from 16.5 to 19.5 s, which holds one attempt, at 18 s.
  arena_.Seconds(3);
  EXPECT_EQ(arena_.Tagged("Weapon"), 3u) << "a removed pickup makes room again";
}

TEST_F(WeaponSpawnerTest, WhileThePlayerIsDeadItKeepsRetryingWithoutDropping) {
  arena_.player->SetActive(false);
  // Covers the attempts at 3, 6 and 9 s. The one at 12 s falls in the next 3 s, and the single
  // pickup then shows that missed attempts are not made up.
  arena_.Seconds(10);
  EXPECT_EQ(arena_.Tagged("Weapon"), 0u);
  arena_.player->SetActive(true);
  arena_.Seconds(3);
  EXPECT_EQ(arena_.Tagged("Weapon"), 1u);
}

TEST_F(WeaponSpawnerTest, AnEmptyListDropsNothing) {
  spawner_->weapons.clear();
  // Long enough for the attempts at 3 and 6 s to meet the empty list.
  arena_.Seconds(7);
  EXPECT_EQ(arena_.Tagged("Weapon"), 0u);
}

}  // namespace
}  // namespace emberfall::test
