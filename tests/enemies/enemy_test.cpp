// The ranged enemy of the real template against a player at chosen distances: each movement
// mode, the edges of the distance bands, shooting, despawning, and its bullets.

#include "enemies/enemy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/particle_emitter.h"
#include "support/arena_world.h"

namespace emberfall::test {
namespace {

constexpr float kDt = 1 / 60.f;

class RangedEnemyTest : public ::testing::Test {
 protected:
  /// The player at the origin and a ranged enemy (speed 3, boost 4, stop 13, keep 4, chase 16,
  /// gone 40, bullets at 12) started on the +x axis. The bands are pinned here (the arena's
  /// template may author others) because the cases below are measured out in them.
  void SetUp() override {
    arena_.SpawnRunState();
    arena_.SpawnPlayer({0, 0});
    rig_ = arena_.Spawn("EnemyRanged", {25, 0});
    mover_ = Mover(rig_);
    enemy_ = mover_->Get<Enemy>();
    enemy_->JarakBerhentiMengejar = 13;
    enemy_->mengejarPadaJarak = 16;
    enemy_->kecepatanPeluru = 12;
    arena_.Frames(1);
  }
  float X() const { return mover_->transform().position().x; }

  EnemyArena arena_;
  GameObject* rig_ = nullptr;
  GameObject* mover_ = nullptr;
  Enemy* enemy_ = nullptr;
};

TEST_F(RangedEnemyTest, TheTemplateKeepsItsDistanceBandsInOrder) {
  EXPECT_GT(enemy_->goneRange, enemy_->mengejarPadaJarak);
  EXPECT_GT(enemy_->mengejarPadaJarak, enemy_->JarakBerhentiMengejar);
  EXPECT_GT(enemy_->JarakBerhentiMengejar, enemy_->JarakMundurJagaJarak);
  EXPECT_GT(enemy_->JarakMundurJagaJarak, 0);
  EXPECT_FLOAT_EQ(enemy_->speedAwal, 3);
  EXPECT_FLOAT_EQ(enemy_->speedBoost, 7);
}

// One frame tick at an exact distance d on the +x axis, from a chosen state.
TEST_F(RangedEnemyTest, EachDistanceBandHasItsMode) {
  struct Case {
    const char* mode;
    float d;
    bool jalan_before;  // jalanKeTengah when the tick begins
    float moved;        // along +x: negative toward the player
    bool shoot_after, jalan_after;
    float stop = 13;  // JarakBerhentiMengejar, as authored unless a case needs another
  };
  const float walk = 3 * kDt, run = 7 * kDt;
  const Case cases[] = {
      {"approach", 14, false, -walk, false, true},
      {"close-in", 8, true, -walk, true, true},
      {"hold", 8, false, 0, true, false},
      {"retreat", 3, false, +run, true, false},
      {"exactly the keep radius: nothing", 4, false, 0, false, false},
      {"exactly the stop distance outside close-in: nothing", 13, false, 0, false, false},
      {"exactly the chase range: nothing", 16, false, 0, false, false},
      // With the stop distance less than 9 beyond the keep radius, close-in walks on into it.
      {"close-in carries it into the keep radius", 3, true, -walk, true, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    enemy_->JarakBerhentiMengejar = c.stop;
    enemy_->jalanKeTengah = c.jalan_before;
    enemy_->shootMode = false;
    enemy_->speed = enemy_->speedAwal;
    PlaceAt(mover_, {c.d, 0});
    arena_.Frames(1);
    EXPECT_NEAR(X() - c.d, c.moved, 1e-4f);
    EXPECT_NEAR(mover_->transform().position().y, 0, 1e-5f);
    EXPECT_EQ(enemy_->shootMode, c.shoot_after);
    EXPECT_EQ(enemy_->jalanKeTengah, c.jalan_after);
    EXPECT_FLOAT_EQ(enemy_->speed, c.moved > 0 ? 7.0f : 3.0f);
  }
}

TEST_F(RangedEnemyTest, BetweenChaseAndGoneRangeItWandersAroundWhereItStands) {
  PlaceAt(mover_, {12, 0});
  arena_.Frames(1);  // engaged: the next wander takes a new centre
  PlaceAt(mover_, {20, 0});
  arena_.Frames(1);
  EXPECT_FALSE(enemy_->newPosMoveSpot);
  EXPECT_FLOAT_EQ(enemy_->startposX, 20);
  EXPECT_FLOAT_EQ(enemy_->startposY, 0);
  const Vec3 spot = enemy_->moveSpot->transform().position();
  EXPECT_GE(spot.x, 16);
  EXPECT_LE(spot.x, 24);
  EXPECT_GE(spot.y, -4);
  EXPECT_LE(spot.y, 4);
  const float before = Distance2D(mover_->transform().position(), spot);
  arena_.Frames(1);
  EXPECT_NEAR(Distance2D(mover_->transform().position(), spot), std::max(0.0f, before - 3 * kDt), 1e-4f);
}

TEST_F(RangedEnemyTest, ExactlyAtGoneRangeItNeitherWandersNorDespawns) {
  PlaceAt(mover_, {40, 0});
  arena_.Frames(90);
  EXPECT_FALSE(rig_->destroy_requested());
  EXPECT_FLOAT_EQ(X(), 40);
}

TEST_F(RangedEnemyTest, BeyondGoneRangeTheRigGoesAfterOneSecondWithoutCredit) {
  Handle<GameObject> rig(rig_), spot(enemy_->moveSpot.get());
  PlaceAt(mover_, {41, 0});
  arena_.Frames(1);
  PlaceAt(arena_.player, {30, 0});  // coming back does not cancel it
  arena_.Frames(56);
  EXPECT_TRUE(rig) << "still there before the second is over";
  arena_.Frames(6);
  EXPECT_FALSE(rig);
  EXPECT_FALSE(spot) << "the move spot goes with the rig";
  EXPECT_EQ(arena_.run()->point, 0);
}

TEST_F(RangedEnemyTest, WithoutAPlayerItWandersAndItsShotCountdownStandsStill) {
  arena_.player->SetActive(false);  // a dead player is inactive
  enemy_->shootMode = true;
  enemy_->timeBtwShots = 0.5f;
  PlaceAt(mover_, {6, 0});
  enemy_->newPosMoveSpot = true;
  arena_.Frames(240);
  EXPECT_EQ(arena_.Count("sound ShootEnemy"), 0);
  EXPECT_FLOAT_EQ(enemy_->timeBtwShots, 0.5f);
  EXPECT_FLOAT_EQ(enemy_->startposX, 6) << "the place where it stood is the new wander centre";
  const Vec3 p = mover_->transform().position();
  EXPECT_GE(p.x, 2 - 1e-4f);
  EXPECT_LE(p.x, 10 + 1e-4f);
  EXPECT_GE(p.y, -4 - 1e-4f);
  EXPECT_LE(p.y, 4 + 1e-4f);
}

TEST_F(RangedEnemyTest, HoldingItShootsEveryIntervalAtThePlayer) {
  arena_.player->Get<Player>()->currentHealth = 1000;
  enemy_->jalanKeTengah = false;
  PlaceAt(mover_, {8, 0});
  arena_.Frames(2);
  ASSERT_EQ(arena_.Count("sound ShootEnemy"), 0) << "the countdown starts on the tick after shootMode";
  arena_.Frames(70);  // 1.2 s of countdown, counted from the frame after the hold began
  EXPECT_EQ(arena_.Count("sound ShootEnemy"), 0);
  arena_.Frames(4);
  EXPECT_EQ(arena_.Count("sound ShootEnemy"), 1);
  Handle<GameObject> shot(arena_.world->FindWithTag("EnemyBullet"));
  ASSERT_TRUE(shot);
  const Vec2 v = shot->Get<Body>()->velocity();
  EXPECT_NEAR(v.x, -12, 0.05f) << "impulse 12 on a bullet of mass 1, along the fire point's up axis";
  EXPECT_NEAR(v.y, 0, 0.05f);
  EXPECT_NEAR(shot->transform().position().y, 0, 0.05f);
  arena_.Frames(60);
  EXPECT_FALSE(shot) << "it burst on the player";
  EXPECT_EQ(arena_.player->Get<Player>()->currentHealth, 1000 - 35);
  arena_.Frames(20);
  EXPECT_EQ(arena_.Count("sound ShootEnemy"), 2);
  EXPECT_FLOAT_EQ(X(), 8) << "holding, it never moved";
}

TEST_F(RangedEnemyTest, ItsBodyWalksWithItAndIsStoppedByWalls) {
  // A wall between the enemy and the player: the body must come along with the walk, or the
  // sprite would pass through the wall while the body stays behind.
  GameObject* wall = arena_.Collider("Wall", 13, {13, 0});
  wall->Get<BoxCollider>()->set_size({1, 6});
  PlaceAt(mover_, {15, 0});
  arena_.Frames(120);
  EXPECT_GT(X(), 13.8f) << "pressed against the wall's face at 13.5";
  EXPECT_NEAR(enemy_->rb->position().x, X(), 0.11f) << "at most two frames of walk behind";
}

// ---- enemy bullets ----

class EnemyBulletTest : public ::testing::Test {
 protected:
  /// A bullet of the real template at the origin flying +x at 10 units a second.
  GameObject* Fire() {
    GameObject* b = arena_.Spawn("EnemyBullet", {0, 0});
    b->Get<Body>()->set_velocity({10, 0});
    return b;
  }
  EnemyArena arena_;
};

TEST(EnemyBulletMeets, WallsAndPlayerBulletsStopItAndItFliesOnThroughTheRest) {
  struct Case {
    const char* tag;
    int layer;
    bool dynamic_trigger;  // a trigger on a body, like pickups and bullets; else a solid box
    bool stops;
  };
  const Case cases[] = {
      {"Wall", 13, false, true},   {"PlayerBullet", 10, true, true}, {"Enemy", 9, false, false},
      {"Enemy2", 9, false, false}, {"Weapon", 12, true, false},      {"Item", 12, true, false},
      {"", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EnemyArena arena;
    GameObject* effect = arena.Template("EnemyHitEffect");
    effect->Get<ParticleEmitter>()->startColor = {0, 0, 1, 1};
    arena.Collider(c.tag, c.layer, {2, 0}, c.dynamic_trigger);
    GameObject* b = arena.Spawn("EnemyBullet", {0, 0});
    b->Get<Body>()->set_velocity({10, 0});
    Handle<GameObject> bullet(b);
    arena.Frames(30);
    EXPECT_EQ(!bullet, c.stops);
    EXPECT_EQ(arena.Count("spawn Enemy Hit Effect"), c.stops ? 1 : 0);
    EXPECT_EQ(arena.Count("sound HitEnemy"), c.stops ? 1 : 0);
    if (!c.stops) {
      EXPECT_GT(bullet->transform().position().x, 4);
    }
    // Every touch recolours the template, whether or not the bullet stops.
    const Color orange = effect->Get<ParticleEmitter>()->startColor;
    EXPECT_FLOAT_EQ(orange.r, 1);
    EXPECT_FLOAT_EQ(orange.g, 0.5899981f);
    EXPECT_FLOAT_EQ(orange.b, 0);
  }
}

TEST_F(EnemyBulletTest, ItHurtsThePlayerBy35AndVanishes) {
  Player* p = arena_.SpawnPlayer({2, 0});
  Handle<GameObject> bullet(Fire());
  arena_.Frames(30);
  EXPECT_FALSE(bullet);
  EXPECT_EQ(p->currentHealth, 65);
  EXPECT_EQ(arena_.Count("sound HitEnemy"), 1);
  EXPECT_EQ(arena_.Count("spawn Enemy Hit Effect"), 1);
}

TEST_F(EnemyBulletTest, UntouchedItLivesTwoSeconds) {
  Handle<GameObject> bullet(Fire());
  arena_.Frames(118);
  EXPECT_TRUE(bullet);
  arena_.Frames(4);
  EXPECT_FALSE(bullet);
}

// A player bullet and an enemy bullet meet: the enemy bullet always bursts; the player's pink
// bullet flies on, the blue one bursts.
TEST(EnemyBulletMeets, PinkPlayerBulletsPassThroughItAndBlueOnesBurst) {
  struct Case {
    const char* weapon;
    const char* bullet;
    bool player_bullet_survives;
  };
  for (const Case c : {Case{"SenjataPink", "BulletPink", true}, Case{"SenjataBiru", "BulletBlue", false}}) {
    SCOPED_TRACE(c.weapon);
    EnemyArena arena;
    arena.SpawnRunState(c.weapon);
    arena.SpawnPlayer({0, -3});
    arena.Frames(1);
    Handle<GameObject> enemy_bullet(arena.Spawn("EnemyBullet", {0, 2}));
    GameObject* shot = arena.Spawn(c.bullet, {0, 0});
    Handle<GameObject> player_bullet(shot->child(0));
    shot->Get<Body>()->set_velocity({0, 10});
    arena.Frames(24);
    EXPECT_FALSE(enemy_bullet);
    EXPECT_EQ(static_cast<bool>(player_bullet), c.player_bullet_survives);
    if (c.player_bullet_survives) {
      EXPECT_GT(player_bullet->transform().position().y, 3);
    }
  }
}

}  // namespace
}  // namespace emberfall::test
