// The weapons that are not bullets: the flame thrower's damage on enemies, and the two laser
// lines, which deal none.

#include <gtest/gtest.h>

#include <functional>

#include "combat/laser.h"
#include "combat/shooting.h"
#include "enemies_fixture.h"
#include "platform/core/type_registry.h"
#include "platform/render/line_renderer.h"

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

// ---- lasers ----

/// An emitter at (2, 1) turned by `degrees`, its fire point 0.3 ahead, its beam in world units.
struct Emitter {
  Emitter(World& world, float degrees) {
    root = world.CreateObject("Emitter");
    root->transform().set_position({2, 1, 0});
    root->transform().set_rotation(RotationZ(degrees));
    point = world.CreateObject("Fire Point", root);
    point->transform().set_local_position({0, 0.3f, 0});
    line = world.CreateObject("Beam", root)->Add<LineRenderer>();
  }
  GameObject* root;
  GameObject* point;
  LineRenderer* line;
};

TEST(LaserBeam, EndsWhereItsRayHitsAWallOrRunsItsLengthFromTheFirePoint) {
  struct Case {
    const char* what;
    float degrees;
    bool wall;
    Vec2 end;
  };
  const Case cases[] = {
      {"up at a wall", 0, true, {2, 5.5f}},
      {"up into the open", 0, false, {2, 1.3f + 30}},
      {"east at a wall", -90, true, {6.5f, 1}},
      {"east into the open", -90, false, {2.3f + 30, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnemyArena arena;
    Emitter e(*arena.world, c.degrees);
    if (c.wall) {
      const Vec3 ahead = e.root->transform().TransformPoint({0, 5, 0});
      GameObject* wall = arena.Collider("Wall", 13, {ahead.x, ahead.y});
      wall->transform().set_rotation(RotationZ(c.degrees));
      wall->Get<BoxCollider>()->set_size({4, 1});
    }
    auto* laser = arena.world->AddComponent<Laser>(*e.root);
    laser->laserFirePoint = e.point;
    laser->m_lineRenderer = e.line;
    arena.Frames(3);
    const Vec3 from = e.line->GetPosition(0), to = e.line->GetPosition(1);
    EXPECT_NEAR(from.x, c.degrees == 0 ? 2 : 2.3f, 1e-4f);
    EXPECT_NEAR(from.y, c.degrees == 0 ? 1.3f : 1, 1e-4f);
    EXPECT_NEAR(to.x, c.end.x, 1e-3f);
    EXPECT_NEAR(to.y, c.end.y, 1e-3f);
  }
}

TEST(LaserBullet, ShowsItsLineOnlyBetweenThePressAndTheReleaseOfFire1) {
  EnemyArena arena;
  Emitter e(*arena.world, -90);
  auto* laser = arena.world->AddComponent<LasserBullet>(*e.root);
  laser->distanceLasser = 10;
  laser->linerenderer = e.line;
  laser->firepoint = e.point;
  Input& input = arena.world->input();
  auto frame = [&](std::function<void()> act) {
    input.BeginFrame();
    if (act) act();
    arena.world->Frame(1 / 60.f);
  };
  frame(nullptr);
  EXPECT_FALSE(e.line->enabled) << "hidden from the start";
  frame([&] { input.PressKey("Left Ctrl"); });
  EXPECT_TRUE(e.line->enabled);
  frame(nullptr);
  EXPECT_TRUE(e.line->enabled) << "held";
  EXPECT_NEAR(e.line->GetPosition(0).x, 2.3f, 1e-4f);
  EXPECT_NEAR(e.line->GetPosition(1).x, 12.3f, 1e-4f) << "measured from the fire point";
  EXPECT_NEAR(e.line->GetPosition(1).y, 1, 1e-4f);
  frame([&] { input.ReleaseKey("Left Ctrl"); });
  EXPECT_FALSE(e.line->enabled);
  frame([&] {
    input.PressKey("Left Ctrl");
    input.ReleaseKey("Left Ctrl");
  });
  EXPECT_FALSE(e.line->enabled) << "pressed and released in one frame";
}

}  // namespace
}  // namespace emberfall::test
