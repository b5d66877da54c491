// The drill enemy of the real template against a player at chosen distances: approach, wind-up,
// charge, back-off, wander and despawn edges, and what its drill deals.

#include "enemies/enemy2.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/trail_renderer.h"
#include "support/arena_world.h"

namespace emberfall::test {
namespace {

constexpr float kDt = 1 / 60.f;

class DrillEnemyTest : public ::testing::Test {
 protected:
  /// The player at the origin and a drill enemy (speed 3, boost 9, stop 6, chase 14, gone 40,
  /// wind-up 1 s, charge 1.2 s, stuck 0.4 s) started on the +x axis.
  void SetUp() override {
    arena_.SpawnRunState();
    player_ = arena_.SpawnPlayer({0, 0});
    rig_ = arena_.Spawn("EnemyDrill", {25, 0});
    mover_ = Mover(rig_);
    drill_ = mover_->Get<Enemy2>();
    drill_->mengejarPadaJarak = 14;  // the chase band the cases below are measured out in
    arena_.Frames(1);
    player_->currentHealth = 100000;
  }
  float X() const { return mover_->transform().position().x; }
  bool TrailShown() const { return mover_->GetInChildren<TrailRenderer>()->emitting; }
  EnemyBor* Bor() const { return drill_->bor->Get<EnemyBor>(); }

  EnemyArena arena_;
  Player* player_ = nullptr;
  GameObject* rig_ = nullptr;
  GameObject* mover_ = nullptr;
  Enemy2* drill_ = nullptr;
};

TEST_F(DrillEnemyTest, TheTemplateKeepsItsDistanceBandsInOrderAndStartsWithTheTrailHidden) {
  EXPECT_GT(drill_->goneRange, drill_->mengejarPadaJarak);
  EXPECT_GT(drill_->mengejarPadaJarak, drill_->JarakBerhentiMengejar);
  EXPECT_GT(drill_->JarakBerhentiMengejar, 0);
  EXPECT_FLOAT_EQ(drill_->speedBoost, 12);
  EXPECT_FALSE(TrailShown());
  EXPECT_EQ(drill_->bor->parent(), mover_) << "the drill rides the moving object";
}

// One frame tick at an exact distance d on the +x axis, from a chosen charge state.
TEST_F(DrillEnemyTest, EachModeOfTheChargeCycle) {
  struct State {
    bool go, back_off;
    float waitingTime, waitingTimeB;
    bool trail;
  };
  struct Case {
    const char* mode;
    float d;
    State before;
    float moved;  // along +x: negative toward the player
    State after;
    float speed_after;
  };
  const float walk = 3 * kDt, charge = 12 * kDt, back = 1.5f * kDt;
  const Case cases[] = {
      {"approach", 10, {false, false, 1, 1.2f, false}, -walk, {false, false, 1, 1.2f, false}, 3},
      {"approach keeps a charge under way",
       10,
       {true, false, 1, 0.7f, true},
       -walk,
       {true, false, 1, 0.7f, true},
       3},
      {"wind-up", 4, {false, false, 1, 1.2f, false}, 0, {false, false, 1 - kDt, 1.2f, false}, 3},
      {"wind-up over: the charge starts next frame",
       4,
       {false, false, 0, 0.3f, false},
       0,
       {true, false, 0, 1.2f, false},
       3},
      {"charge", 4, {true, false, 0, 1, false}, -charge, {true, false, 0, 1 - kDt, true}, 12},
      {"charge over", 4, {true, false, 0, 0, true}, 0, {false, false, 1, 0, false}, 3},
      {"back-off", 4, {false, true, 0.9f, 0, false}, +back, {false, true, 0.9f - kDt, 0, false}, 3},
      {"back-off ends at half a second left",
       4,
       {false, true, 0.5f, 0, false},
       +back,
       {false, false, 0.5f - kDt, 0, false},
       3},
      {"exactly the stop distance winds up",
       6,
       {false, false, 1, 1.2f, false},
       0,
       {false, false, 1 - kDt, 1.2f, false},
       3},
      {"exactly the chase range: nothing",
       14,
       {true, false, 0.4f, 0.6f, true},
       0,
       {true, false, 0.4f, 0.6f, true},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    drill_->go = c.before.go;
    drill_->mundurHbsHit = c.before.back_off;
    drill_->waitingTime = c.before.waitingTime;
    drill_->waitingTimeB = c.before.waitingTimeB;
    mover_->GetInChildren<TrailRenderer>()->emitting = c.before.trail;
    drill_->speed = drill_->speedAwal;
    PlaceAt(mover_, {c.d, 0});
    arena_.Frames(1);
    EXPECT_NEAR(X() - c.d, c.moved, 1e-4f);
    EXPECT_EQ(drill_->go, c.after.go);
    EXPECT_EQ(drill_->mundurHbsHit, c.after.back_off);
    EXPECT_NEAR(drill_->waitingTime, c.after.waitingTime, 1e-5f);
    EXPECT_NEAR(drill_->waitingTimeB, c.after.waitingTimeB, 1e-5f);
    EXPECT_EQ(TrailShown(), c.after.trail);
    EXPECT_FLOAT_EQ(drill_->speed, c.speed_after);
  }
}

TEST_F(DrillEnemyTest, AStuckDrillEndsTheChargeAndRearmsTheStuckCountdown) {
  drill_->go = true;
  drill_->waitingTimeB = 1;
  Bor()->HitPlayer = true;
  drill_->waitingTimeC = 0.1f;
  PlaceAt(mover_, {4, 0});
  arena_.Frames(1);
  EXPECT_NEAR(drill_->waitingTimeC, 0.1f - kDt, 1e-5f) << "counting while stuck";
  EXPECT_FALSE(drill_->mundurHbsHit);
  drill_->waitingTimeC = 0;
  PlaceAt(mover_, {4, 0});
  arena_.Frames(1);
  EXPECT_TRUE(drill_->mundurHbsHit);
  EXPECT_FLOAT_EQ(drill_->waitingTimeB, 0) << "the charge ends next frame";
  EXPECT_FLOAT_EQ(drill_->waitingTimeC, 0.4f);
  EXPECT_FALSE(Bor()->HitPlayer);
}

// A charge at the drill's top speed (12 a second, up to 0.4 units in a step) toward the player with
// a wall between them: the wall stops its body where it meets it, the thinnest wall too; with none
// in the way the same charge reaches the player.
TEST_F(DrillEnemyTest, AChargeAtTopSpeedIsStoppedByAWallInsteadOfPassingThroughIt) {
  struct Case {
    const char* what;
    float thickness;  // 0: no wall
  };
  const Case cases[] = {{"an obstacle", 1.2f}, {"a thin wall", 0.05f}, {"no wall", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* wall = nullptr;
    if (c.thickness > 0) {
      wall = arena_.Collider("Wall", 13, {2.5f, 0});
      wall->Get<BoxCollider>()->set_size({c.thickness, 6});
    }
    PlaceAt(mover_, {5, 0});
    drill_->go = true;
    drill_->waitingTimeB = drill_->boostTimeGO;
    drill_->speed = drill_->speedAwal;
    float closest = X();
    for (int frame = 0; frame < 60; ++frame) {
      arena_.Frames(1);
      closest = std::min(closest, mover_->Get<Body>()->position().x);
    }
    // Where its circle (radius 0.55) touches the wall; Box2D lets shapes overlap by a few mm.
    const float touching = 2.5f + c.thickness / 2 + 0.55f;
    if (wall)
      EXPECT_GT(closest, touching - 0.06f) << "the drill's body went into the wall";
    else
      EXPECT_LT(closest, 2) << "the charge carries it past where the wall would stand";
    if (wall) arena_.world->Destroy(wall);
    arena_.Frames(1);
  }
}

TEST_F(DrillEnemyTest, ExactlyAtGoneRangeItNeitherWandersNorDespawnsAndBeyondItGoesInOneSecond) {
  Handle<GameObject> rig(rig_);
  PlaceAt(mover_, {40, 0});
  arena_.Frames(90);
  EXPECT_FLOAT_EQ(X(), 40);
  EXPECT_FALSE(rig_->destroy_requested());
  PlaceAt(mover_, {40.5f, 0});
  arena_.Frames(57);
  EXPECT_TRUE(rig);
  arena_.Frames(5);
  EXPECT_FALSE(rig);
  EXPECT_EQ(arena_.run()->point, 0);
}

TEST_F(DrillEnemyTest, LosingThePlayerEndsAChargeAndItWanders) {
  drill_->go = true;
  drill_->waitingTimeB = 1;
  mover_->GetInChildren<TrailRenderer>()->emitting = true;
  drill_->speed = drill_->speedBoost;
  drill_->newPosMoveSpot = true;
  PlaceAt(mover_, {4, 0});
  arena_.player->SetActive(false);
  arena_.Frames(1);
  EXPECT_FALSE(drill_->go);
  EXPECT_FALSE(TrailShown());
  EXPECT_FLOAT_EQ(drill_->speed, 3);
  EXPECT_FLOAT_EQ(drill_->startposX, 4) << "a new wander centre where it stood";
  EXPECT_FALSE(drill_->newPosMoveSpot);
}

// Left alone from outside its stop distance, a drill walks up, winds up, charges into the
// player, sticks for the stuck time, backs off and winds up again.
TEST_F(DrillEnemyTest, AFullCycleAgainstAPlayerWhoStandsStill) {
  player_->kebal = true;  // contact still counts as a hit; it just deals nothing
  PlaceAt(mover_, {8, 0});
  bool charged = false, stuck = false, backed_off = false;
  float nearest = 100;
  for (int frame = 0; frame < 240 && !backed_off; ++frame) {
    arena_.Frames(1);
    charged |= drill_->go;
    stuck |= Bor()->HitPlayer;
    nearest =
        std::min(nearest, Distance2D(mover_->transform().position(), arena_.player->transform().position()));
    if (drill_->mundurHbsHit && !drill_->go) backed_off = true;
  }
  EXPECT_TRUE(charged);
  EXPECT_TRUE(stuck);
  ASSERT_TRUE(backed_off);
  EXPECT_LT(nearest, 1.1f) << "the charge pressed it against the player";
  EXPECT_EQ(player_->currentHealth, 100000);
  const float at = Distance2D(mover_->transform().position(), arena_.player->transform().position());
  arena_.Frames(20);
  EXPECT_GT(Distance2D(mover_->transform().position(), arena_.player->transform().position()), at)
      << "backing off";
  EXPECT_FALSE(drill_->go);
}

// The drill hurts on every physics step of overlap, whatever the enemy is doing.
TEST(DrillContact, TenPhysicsStepsDealTenTimesTheDrillDamage) {
  struct Case {
    const char* what;
    int damage;  // -1: as authored in the template
    bool kebal;
    int expected;
  };
  const Case cases[] = {
      {"the drill's default damage", 15, false, 150},
      {"the template's damage", -1, false, 10},
      {"an invulnerable player", 15, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnemyArena arena;
    Player* p = arena.SpawnPlayer({0, 0});
    arena.world->Frame(0.02f);  // frames of exactly one physics step each from here on
    p->currentHealth = 1000;
    p->kebal = c.kebal;
    // 1.1 units apart: the bodies do not touch, the drill in front of the enemy overlaps the
    // player. Inside the stop distance it winds up, so it does not move for a whole second.
    GameObject* rig = arena.Spawn("EnemyDrill", {1.1f, 0});
    Enemy2* drill = Mover(rig)->Get<Enemy2>();
    EnemyBor* bor = drill->bor->Get<EnemyBor>();
    if (c.damage >= 0) bor->damage = c.damage;
    for (int i = 0; i < 10; ++i) arena.world->Frame(0.02f);
    EXPECT_EQ(p->currentHealth, 1000 - c.expected);
    EXPECT_TRUE(bor->HitPlayer);
    EXPECT_EQ(arena.Count("sound HitEnemy"), 10);
    EXPECT_EQ(arena.Count("spawn Enemy Hit Effect"), 10);
  }
}

}  // namespace
}  // namespace emberfall::test
