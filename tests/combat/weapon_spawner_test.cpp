// The weapon spawner in a small arena: its cap, retrying while the player is dead, an empty list,
// and the spawn circle it drops on.

#include "combat/weapon_spawner.h"

#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "support/arena_world.h"

namespace emberfall::test {
namespace {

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
  arena_.Seconds(1.6f);
  EXPECT_EQ(arena_.Tagged("Weapon"), 1u);
  for (size_t expected : {2u, 3u, 3u, 3u}) {
    arena_.Seconds(3);
    EXPECT_EQ(arena_.Tagged("Weapon"), expected);
  }
  for (GameObject* p : arena_.world->FindAllWithTag("Weapon"))
    EXPECT_NEAR(Distance2D(p->transform().position(), {0, 0, 0}), 10, 1e-3f) << "on the spawn circle";
  arena_.world->Destroy(arena_.world->FindWithTag("Weapon"));
  arena_.Seconds(3);
  EXPECT_EQ(arena_.Tagged("Weapon"), 3u) << "a removed pickup makes room again";
}

TEST_F(WeaponSpawnerTest, WhileThePlayerIsDeadItKeepsRetryingWithoutDropping) {
  arena_.player->SetActive(false);
  arena_.Seconds(10);
  EXPECT_EQ(arena_.Tagged("Weapon"), 0u);
  arena_.player->SetActive(true);
  arena_.Seconds(3);
  EXPECT_EQ(arena_.Tagged("Weapon"), 1u);
}

TEST_F(WeaponSpawnerTest, AnEmptyListDropsNothing) {
  spawner_->weapons.clear();
  arena_.Seconds(7);
  EXPECT_EQ(arena_.Tagged("Weapon"), 0u);
}

}  // namespace
}  // namespace emberfall::test
