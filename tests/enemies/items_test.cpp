// The item spawner and the health pickup in a small arena: the first drop after the wait, the
// cap that still allows one more, healing up to the maximum, and where pickups vanish.

#include <gtest/gtest.h>

#include "enemies/health.h"
#include "enemies/item_spawner.h"
#include "support/arena_world.h"

namespace emberfall::test {
namespace {

class ItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    player_ = arena_.Start({0, 0});
    ASSERT_NE(player_, nullptr);
  }
  ItemSpawner* AddSpawner() {
    auto* spawner = arena_.world->CreateObject("Item Spawner")->Add<ItemSpawner>();
    spawner->item = {arena_.Template("HealthPickup")};
    return spawner;
  }

  Arena arena_;
  Player* player_ = nullptr;
};

TEST_F(ItemTest, TheFirstItemComesAfterThreeSecondsAndTheCapAllowsOneMore) {
  ItemSpawner* spawner = AddSpawner();
  ASSERT_EQ(spawner->banyaknyaSpawn, 5);
  arena_.Seconds(2.9f);
  EXPECT_EQ(arena_.Tagged("Item"), 0u) << "it waits before the first drop";
  arena_.Seconds(0.2f);
  EXPECT_EQ(arena_.Tagged("Item"), 1u);
  // Drops at 6, 9, ... s while at most five lie: the sixth comes, a seventh never. Looked at
  // halfway between drops, as each new wait starts in the frame where the last one ended.
  arena_.Seconds(1.4f);
  for (size_t expected : {2u, 3u, 4u, 5u, 6u, 6u, 6u}) {
    arena_.Seconds(3);
    EXPECT_EQ(arena_.Tagged("Item"), expected);
  }
  for (GameObject* item : arena_.world->FindAllWithTag("Item"))
    EXPECT_NEAR(Distance2D(item->transform().position(), {0, 0, 0}), 10, 1e-3f) << "on the spawn circle";
}

TEST_F(ItemTest, NothingIsDroppedWhileThePlayerIsDeadOrTheListIsEmpty) {
  ItemSpawner* spawner = AddSpawner();
  arena_.player->SetActive(false);
  arena_.Seconds(10);
  EXPECT_EQ(arena_.Tagged("Item"), 0u);
  arena_.player->SetActive(true);
  spawner->item.clear();
  arena_.Seconds(10);
  EXPECT_EQ(arena_.Tagged("Item"), 0u);
}

TEST_F(ItemTest, HealthHealsUpToTheMaximumAndIsUsedUpEvenAtFullHealth) {
  struct Case {
    int before, after;
  };
  for (const Case c : {Case{95, 100}, Case{50, 60}, Case{100, 100}}) {
    player_->currentHealth = c.before;
    const int collected = arena_.Count("sound CollectItem");
    Handle<GameObject> pickup = arena_.Spawn("HealthPickup", {0, 0});
    arena_.Steps(3);
    EXPECT_EQ(pickup.get(), nullptr) << c.before;
    EXPECT_EQ(player_->currentHealth, c.after) << c.before;
    EXPECT_EQ(arena_.Count("sound CollectItem"), collected + 1) << c.before;
  }
}

TEST_F(ItemTest, AHealthPickupOnAnObstacleVanishesWithoutHealing) {
  player_->currentHealth = 40;
  arena_.Spawn("Obstacle", {5, 0});
  arena_.Steps(1);
  Handle<GameObject> pickup = arena_.Spawn("HealthPickup", {5, 0});
  arena_.Steps(3);
  EXPECT_EQ(pickup.get(), nullptr);
  EXPECT_EQ(player_->currentHealth, 40);
  EXPECT_EQ(arena_.Count("sound CollectItem"), 0);
}

TEST_F(ItemTest, AHealthPickupLeftBeyondItsRangeVanishesOneSecondLater) {
  struct Case {
    float distance;
    bool removed;
  };
  for (const Case c : {Case{29.5f, false}, Case{30.5f, true}}) {
    arena_.MovePlayer({0, 0});
    Handle<GameObject> pickup = arena_.Spawn("HealthPickup", {3, 0});
    arena_.Steps(2);
    arena_.MovePlayer({3 - c.distance, 0});
    arena_.Seconds(0.9f);
    EXPECT_NE(pickup.get(), nullptr) << c.distance;
    arena_.MovePlayer({-1, 0});  // turning back within the second does not save it
    arena_.Seconds(0.2f);
    EXPECT_EQ(pickup.get() == nullptr, c.removed) << c.distance;
    if (GameObject* left = pickup.get()) arena_.world->Destroy(left);
    arena_.Steps(1);
  }
}

TEST_F(ItemTest, APickupPlacedWithoutAPlayerStaysAndHealsWhoeverTouchesIt) {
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
