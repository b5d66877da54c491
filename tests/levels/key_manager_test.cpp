// Keys and doors: a key heals (capped) and puts the player at its spot; a door turns green when
// its key is taken; all three doors go after the third key, in any order.

#include "levels/key_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "levels/levels_fixture.h"

namespace emberfall::test {
namespace {

constexpr Color kDoorGreen{0, 1, 0.1219079f, 1};

// Three keys at x = 10, 20 and 30 with their doors 20 units above, tied together by the same index
// in the manager's two arrays. The player starts at the origin, clear of them all.
struct Doors {
  LevelArena a;
  std::array<Handle<GameObject>, 3> keys{}, doors{};
  GameObject* center = nullptr;
  Doors() {
    // Far from the keys and doors, so a player found here can only have been put here by a key.
    center = a.Sprite("Center", {-40, 30});
    auto* m = a.world->CreateObject("Key Manager")->Add<keyManager>();
    for (int i = 0; i < 3; ++i) {
      keys[i] = a.Area("Key " + std::to_string(i), {10.f + 10 * i, 0}, {1, 1});
      keys[i]->Add<Key>()->centerPlace = center;
      doors[i] = a.Sprite("Door " + std::to_string(i), {10.f + 10 * i, 20});
      m->key[i] = keys[i];
      m->pintu[i] = doors[i];
    }
    a.Steps(1);
  }
  // Puts the player straight onto key i and gives the trigger two steps to react. The key then
  // sends him to the centre, so the next call again starts from outside the keys.
  void Take(int i) {
    a.MovePlayer({10.f + 10 * i, 0});
    a.Steps(2);
  }
};

TEST(KeyTest, AKeyAtLowHealthGivesAHundredCappedAndMovesThePlayerToItsSpot) {
  // clang-format off
  struct Case { int health, max, expected; };
  // 5 + 100 = 105 fits under 200; with a maximum of 100 the same sum stops at 100; 150 + 100 would
  // be 250 and stops at 200.
  const Case cases[] = {{5, 200, 105}, {5, 100, 100}, {150, 200, 200}};
  // clang-format on
  for (const Case c : cases) {
    Doors d;
    auto* p = d.a.player->Get<Player>();
    p->maxHealth = c.max;
    p->currentHealth = c.health;
    d.Take(1);
    EXPECT_EQ(p->currentHealth, c.expected) << c.health << " of " << c.max;
    EXPECT_TRUE(LevelArena::Gone(d.keys[1]));
    d.a.Steps(2);
    const Vec3 at = d.a.player->transform().position();
    EXPECT_NEAR(at.x, -40, 1e-3) << "put at the spot even far away";
    EXPECT_NEAR(at.y, 30, 1e-3);
  }
}

// The enemy and the bullet lie right on key 0 for three steps while the player stays at the
// origin.
TEST(KeyTest, OnlyThePlayerTakesAKey) {
  Doors d;
  d.a.Collider("Enemy", 9, {10, 0}, true);
  d.a.Collider("PlayerBullet", 10, {10, 0}, true);
  d.a.Steps(3);
  EXPECT_FALSE(LevelArena::Gone(d.keys[0]));
}

TEST(KeyTest, TwoKeysLeaveTwoDoorsGreenAndTheThirdUnchanged) {
  Doors d;
  // Taken out of order, 2 before 0, to show that a door follows the index of its key and not the
  // number of keys taken so far.
  d.Take(2);
  d.Take(0);
  d.a.Frames(1);
  EXPECT_EQ(LevelArena::ColorOf(d.doors[0].get()), kDoorGreen);
  EXPECT_EQ(LevelArena::ColorOf(d.doors[2].get()), kDoorGreen);
  EXPECT_EQ(LevelArena::ColorOf(d.doors[1].get()), (Color{1, 1, 1, 1}));
  for (const Handle<GameObject>& door : d.doors)
    EXPECT_FALSE(LevelArena::Gone(door)) << "all stay until the third key";
}

TEST(KeyTest, AllDoorsVanishAfterTheThirdKeyInAnyOrder) {
  // Must start sorted: next_permutation stops after the last ordering, so only a sorted start
  // visits all six.
  std::array<int, 3> order{0, 1, 2};
  do {
    Doors d;
    for (int k : order) {
      // Checked before each key, so the doors are seen standing after none, one and two keys.
      for (const Handle<GameObject>& door : d.doors) EXPECT_FALSE(LevelArena::Gone(door));
      d.Take(k);
    }
    d.a.Frames(1);
    for (const Handle<GameObject>& door : d.doors)
      EXPECT_TRUE(LevelArena::Gone(door)) << order[0] << order[1] << order[2];
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
}  // namespace emberfall::test
