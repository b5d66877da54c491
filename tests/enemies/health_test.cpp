// The health pickup in a small arena: healing up to the maximum, and where pickups vanish.

#include "enemies/health.h"

#include <gtest/gtest.h>

#include "support/arena_world.h"

namespace emberfall::test {
namespace {

// Runs the pickup against a live player at the origin: each test spawns a pickup, advances the
// arena by steps or seconds, then reads the player's health and the pickup's handle. A handle that
// has turned null means the pickup is gone, whether it was used or simply vanished, so the health
// and the sound count tell those two apart.
class HealthPickupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    player_ = arena_.Start({0, 0});
    ASSERT_NE(player_, nullptr);
  }

  Arena arena_;
  Player* player_ = nullptr;
};

TEST_F(HealthPickupTest, HealthHealsUpToTheMaximumAndIsUsedUpEvenAtFullHealth) {
  struct Case {
    int before, after;
  };
  // A pickup is worth 10: 50 becomes 60, while 95 stops at 100 instead of reaching 105.
  for (const Case c : {Case{95, 100}, Case{50, 60}, Case{100, 100}}) {
    player_->currentHealth = c.before;
    // The count runs on across the cases, so each one compares against its own starting value.
    const int collected = arena_.Count("sound CollectItem");
    Handle<GameObject> pickup = arena_.Spawn("HealthPickup", {0, 0});
    arena_.Steps(3);
    EXPECT_EQ(pickup.get(), nullptr) << c.before;
    EXPECT_EQ(player_->currentHealth, c.after) << c.before;
    EXPECT_EQ(arena_.Count("sound CollectItem"), collected + 1) << c.before;
  }
}

TEST_F(HealthPickupTest, AHealthPickupOnAnObstacleVanishesWithoutHealing) {
  player_->currentHealth = 40;
  arena_.Spawn("Obstacle", {5, 0});
  arena_.Steps(1);
  Handle<GameObject> pickup = arena_.Spawn("HealthPickup", {5, 0});
  arena_.Steps(3);
  EXPECT_EQ(pickup.get(), nullptr);
  EXPECT_EQ(player_->currentHealth, 40);
  EXPECT_EQ(arena_.Count("sound CollectItem"), 0);
}

TEST_F(HealthPickupTest, AHealthPickupLeftBeyondItsRangeVanishesOneSecondLater) {
  struct Case {
    float distance;
    bool removed;
  };
  for (const Case c : {Case{29.5f, false}, Case{30.5f, true}}) {
    arena_.MovePlayer({0, 0});
    Handle<GameObject> pickup = arena_.Spawn("HealthPickup", {3, 0});
    arena_.Steps(2);
    // Puts the player exactly `distance` from the pickup at x = 3: 30.5 gives x = -27.5. The two
    // cases bracket a limit of 30.
    arena_.MovePlayer({3 - c.distance, 0});
    arena_.Seconds(0.9f);
    EXPECT_NE(pickup.get(), nullptr) << c.distance;
    arena_.MovePlayer({-1, 0});  // turning back within the second does not save it
    arena_.Seconds(0.2f);
    EXPECT_EQ(pickup.get() == nullptr, c.removed) << c.distance;
    // The pickup that survives at 29.5 must not linger into the next case.
    if (GameObject* left = pickup.get()) arena_.world->Destroy(left);
    arena_.Steps(1);
  }
}

TEST_F(HealthPickupTest, APickupPlacedWithoutAPlayerStaysAndHealsWhoeverTouchesIt) {
  arena_.player->SetActive(false);
  Handle<GameObject> pickup = arena_.Spawn("HealthPickup", {0, 0});
  arena_.Steps(5);
  ASSERT_NE(pickup.get(), nullptr) << "no player to measure against: it stays";
  player_->currentHealth = 70;
  arena_.player->SetActive(true);
  arena_.Steps(3);
  EXPECT_EQ(pickup.get(), nullptr);
  EXPECT_EQ(player_->currentHealth, 80);
}

}  // namespace
}  // namespace emberfall::test
