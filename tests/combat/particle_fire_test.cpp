// The flame thrower: its particles' hits deal the weapon's damage on enemies, once a hit, and
// nothing on walls.

#include "combat/particle_fire.h"

#include <gtest/gtest.h>

#include <functional>

#include "combat/shooting.h"
#include "enemies/enemy.h"
#include "platform/core/type_registry.h"
#include "support/arena_world.h"

namespace emberfall::test {
namespace {

/// Sits on a flame's emitter after its `particleFire`, so it sees every hit the emitter reports
/// right after the flame has dealt it, with the receiver's health and the damage numbers so far.
class HitLedger : public Behaviour {
 public:
  struct Entry {
    GameObject* other;
    int health;
    int numbers;
  };
  std::vector<Entry> entries;
  std::function<int()> health;
  const int* numbers = nullptr;

  void OnParticleHit(GameObject& other) override { entries.push_back({&other, health(), *numbers}); }
};

/// The run state with the flame thrower, a player, and a ranged enemy that stands still 3 units
/// east of a flame pointing east, with a wall behind it to catch what misses.
class FlameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      TypeRegistry::Get().Register<HitLedger>("HitLedger");
      return true;
    }();
    (void)registered;
    arena_.SpawnRunState("SenjataApi");
    player_ = arena_.SpawnPlayer({0, -6});
    Enemy* t = arena_.Template("EnemyRanged")->child(0)->Get<Enemy>();
    t->maxHealth = 100000;
    t->minX = t->maxX = t->minY = t->maxY = 0;  // its wander spot is where it stands
    t->mengejarPadaJarak = 0.5f;                // and it never engages
    enemy_ = Mover(arena_.Spawn("EnemyRanged", {3, 0}))->Get<Enemy>();
    arena_.Collider("Wall", 13, {6, 0})->Get<BoxCollider>()->set_size({1, 8});
    arena_.Frames(2);
    weapon_ = arena_.run()->wp;
    ASSERT_EQ(player_->game_object().Get<shooting>()->currentWeapon, weapon_);
  }
  HitLedger* Burn() {
    GameObject* flame = arena_.world->Spawn(*arena_.Template("Flame"), {0, 0, 0}, RotationZ(-90));
    auto* ledger = arena_.world->AddComponent<HitLedger>(*flame->child(0));
    ledger->health = [this] { return enemy_->currentHealth; };
    ledger->numbers = &arena_.damage_texts;
    return ledger;
  }
  /// Checks every hit after `from`: one number and `damage` (or twice it, critical) on the enemy,
  /// nothing on the wall. Returns how many hit the enemy.
  int CheckHits(const HitLedger& ledger, size_t from, int damage) {
    int on_enemy = 0;
    for (size_t i = from; i < ledger.entries.size(); ++i) {
      const auto& e = ledger.entries[i];
      const auto& before = i ? ledger.entries[i - 1] : HitLedger::Entry{nullptr, 100000, 0};
      const int dealt = before.health - e.health;
      if (e.other == &enemy_->game_object()) {
        ++on_enemy;
        EXPECT_TRUE(dealt == damage || dealt == 2 * damage) << "hit " << i << " dealt " << dealt;
        EXPECT_EQ(e.numbers - before.numbers, 1) << "hit " << i;
      } else {
        EXPECT_EQ(e.other->tag(), "Wall");
        EXPECT_EQ(dealt, 0) << "a hit on a wall deals nothing";
        EXPECT_EQ(e.numbers, before.numbers);
      }
    }
    return on_enemy;
  }

  EnemyArena arena_;
  Player* player_ = nullptr;
  Enemy* enemy_ = nullptr;
  Weapon* weapon_ = nullptr;
};

TEST_F(FlameTest, HoldingFireWithTheFlameThrowerBurnsAnEnemy) {
  // Stood in the player's line of fire.
  enemy_->game_object().transform().set_position({0, -2, 0});
  enemy_->moveSpot->transform().set_position({0, -2, 0});
  enemy_->startposX = 0;
  enemy_->startposY = -2;
  arena_.world->input().SetStick(StickRole::Fire, {0, 1});
  arena_.Frames(60);
  EXPECT_GE(arena_.Count("sound ShootSenjataApi"), 1);
  EXPECT_GE(arena_.Count("spawn Flame"), 1);
  EXPECT_LT(enemy_->currentHealth, 100000 - 10 * weapon_->damage);
}

TEST_F(FlameTest, EveryReportedHitDealsTheWeaponDamageOnce) {
  const HitLedger* ledger = Burn();
  arena_.Frames(70);
  EXPECT_GE(CheckHits(*ledger, 0, 15), 5);
  EXPECT_EQ(100000 - enemy_->currentHealth, [&] {
    int sum = 0;
    for (size_t i = 0; i < ledger->entries.size(); ++i)
      sum += (i ? ledger->entries[i - 1].health : 100000) - ledger->entries[i].health;
    return sum;
  }());
}

// The flame reads the weapon's damage at every hit while the player lives; after the player's
// death, particles still in flight deal the last damage read.
TEST_F(FlameTest, AfterThePlayersDeathTheLastDamageReadIsUsed) {
  struct Case {
    const char* what;
    bool player_dies;
    int later_damage;
  };
  for (const Case c : {Case{"player alive", false, 40}, Case{"player dead", true, 15}}) {
    SCOPED_TRACE(c.what);
    weapon_->damage = 15;
    player_->game_object().SetActive(true);
    HitLedger* ledger = Burn();
    for (int i = 0; i < 60 && ledger->entries.empty(); ++i) arena_.Frames(1);
    ASSERT_FALSE(ledger->entries.empty());
    const size_t first = ledger->entries.size();
    weapon_->damage = 40;
    if (c.player_dies) player_->game_object().SetActive(false);  // how a death shows
    ASSERT_EQ(arena_.world->FindWithTag("Player") == nullptr, c.player_dies);
    arena_.Frames(70);
    EXPECT_GE(CheckHits(*ledger, first, c.later_damage), 1);
  }
  weapon_->damage = 15;
}

}  // namespace
}  // namespace emberfall::test
