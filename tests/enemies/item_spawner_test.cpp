// The item spawner in a small arena: the first drop after the wait, the cap that still allows one
// more, and no drops while the player is dead or the list is empty.

#include "enemies/item_spawner.h"

#include <gtest/gtest.h>

#include "support/arena_world.h"

namespace emberfall::test {
namespace {

class ItemSpawnerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(arena_.Start({0, 0}), nullptr); }
  ItemSpawner* AddSpawner() {
    auto* spawner = arena_.world->CreateObject("Item Spawner")->Add<ItemSpawner>();
    spawner->item = {arena_.Template("HealthPickup")};
    return spawner;
  }

  Arena arena_;
};

TEST_F(ItemSpawnerTest, TheFirstItemComesAfterThreeSecondsAndTheCapAllowsOneMore) {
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

TEST_F(ItemSpawnerTest, NothingIsDroppedWhileThePlayerIsDeadOrTheListIsEmpty) {
  ItemSpawner* spawner = AddSpawner();
  arena_.player->SetActive(false);
  arena_.Seconds(10);
  EXPECT_EQ(arena_.Tagged("Item"), 0u);
  arena_.player->SetActive(true);
  spawner->item.clear();
  arena_.Seconds(10);
  EXPECT_EQ(arena_.Tagged("Item"), 0u);
}

}  // namespace
}  // namespace emberfall::test
