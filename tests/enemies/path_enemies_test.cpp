// Path-following enemies in a small arena with the real player and templates: the crawler
// walking around an obstacle to the player, standing out of reach while still facing the player,
// lava taking its kill credit, and the force-steered walker keeping its path over failed answers.

#include "enemies/path_enemies.h"

#include <gtest/gtest.h>

#include <cmath>

#include "combat/health_bar.h"
#include "enemies/damage_by_tag.h"
#include "enemies/lava.h"
#include "platform/nav/path_grid.h"
#include "platform/physics/collider.h"
#include "platform/ui/slider.h"
#include "support/arena_world.h"

namespace emberfall::test {
namespace {

/// The difference of two angles in degrees, folded into [0, 180].
float AngleGap(float a, float b) {
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180 ? 360 - d : d;
}

class PathEnemyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(arena_.Start({0, 0}), nullptr);
    GameObject* grid = arena_.world->CreateObject("Path Grid");
    PathGrid* g = grid->Add<PathGrid>();
    g->width = 90;
    g->height = 90;
    g->cellSize = 1;
  }
  /// A static solid wall centred at `at`.
  GameObject* Wall(Vec2 at, Vec2 size) {
    GameObject* o = arena_.world->CreateObject("Wall");
    o->set_tag("Wall");
    o->transform().set_position({at.x, at.y, 0});
    o->Add<BoxCollider>()->set_size(size);
    return o;
  }
  GameObject* Crawler(Vec2 at) {
    GameObject* c = arena_.Spawn("EnemyCrawler", at);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(c->tag(), "Enemy2Patchfinder");
    EXPECT_EQ(c->layer(), 9);
    return c;
  }
  Arena arena_;
};

TEST_F(PathEnemyTest, TheCrawlerWalksAroundAWallToThePlayer) {
  Wall({-5, 0}, {1, 12});  // between the crawler and the player, from y = -6 to 6
  GameObject* crawler = Crawler({-10, 0});
  Body* body = crawler->Get<Body>();
  float widest = 0;
  for (int i = 0; i < 300; ++i) {  // 6 s
    arena_.Steps(1);
    const Vec2 p = body->position();
    widest = std::max(widest, std::abs(p.y));
    EXPECT_FALSE(std::abs(p.x + 5) < 0.5f && std::abs(p.y) < 6)
        << "inside the wall at " << p.x << ", " << p.y;
  }
  EXPECT_GT(widest, 6);  // round the end of the wall, not through it
  const Vec2 player = ToVec2(arena_.player->transform().position());
  EXPECT_LT(glm::length(body->position() - player), 1.6f)  // at the player (bodies touching)
      << body->position().x << ", " << body->position().y << " player " << player.x << ", " << player.y;
  EXPECT_EQ(crawler->Get<PathFollower>()->maxSpeed, EnemyPatchfinder::kChaseSpeed);
}

TEST_F(PathEnemyTest, TheCrawlerBitesThePlayerItReachesOnItsOwnRhythmAndShowsItsHealth) {
  Player* p = arena_.player->Get<Player>();
  p->currentHealth = 1000;
  GameObject* crawler = Crawler({-6, 0});
  auto* bite = crawler->GetInChildren<EnemyBite>();
  ASSERT_NE(bite, nullptr) << "the crawler has a bite of its own";
  ASSERT_GT(bite->damage, 0);
  ASSERT_GT(bite->biteInterval, 0);
  arena_.Seconds(1.5f);  // it walks up to the player and starts biting
  const int first = p->currentHealth;
  EXPECT_LT(first, 1000) << "bitten";
  arena_.Seconds(3);
  const int bites = (first - p->currentHealth) / bite->damage;
  EXPECT_EQ((first - p->currentHealth) % bite->damage, 0) << "whole bites only";
  // One bite per interval, not one per physics step as a drill's stay would give.
  EXPECT_NEAR(bites, 3 / bite->biteInterval, 1.5f);
  EXPECT_EQ(arena_.Count("sound HitEnemy"), (1000 - p->currentHealth) / bite->damage);

  // Its health bar follows its health.
  auto* me = crawler->Get<EnemyPatchfinder>();
  ASSERT_NE(me->healthBar.get(), nullptr) << "the crawler carries a health bar";
  me->TakeDamage(30);
  ASSERT_NE(me->healthBar->slider.get(), nullptr);
  EXPECT_EQ(me->healthBar->slider->value(), static_cast<float>(me->currentHealth));
  EXPECT_LT(me->currentHealth, me->maxHealth);
}

TEST_F(PathEnemyTest, AnInvulnerablePlayerIsBittenForNothing) {
  Player* p = arena_.player->Get<Player>();
  p->currentHealth = 100;
  p->kebal = true;
  Crawler({-3, 0});
  arena_.Seconds(2);
  EXPECT_EQ(p->currentHealth, 100);
  EXPECT_GT(arena_.Count("sound HitEnemy"), 0) << "the bites land";
}

TEST_F(PathEnemyTest, OutOfChaseRangeItStandsButKeepsFacingThePlayer) {
  struct Case {
    Vec2 at;
    bool moves;
  };
  const Case cases[] = {
      {{24, 0}, true},   {{25, 0}, false}, {{0, -25}, false}, {{20, 20}, false},  // 28.3 units away
      {{-30, 5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
    GameObject* crawler = Crawler(c.at);
    Body* body = crawler->Get<Body>();
    arena_.Steps(50);
    const float moved = glm::length(body->position() - c.at);
    if (c.moves) {
      EXPECT_GT(moved, 3);
    } else {
      EXPECT_LT(moved, 1e-3f);
      EXPECT_EQ(crawler->Get<PathFollower>()->maxSpeed, 0);
    }
    const Vec2 v = -body->position();  // toward the player at the origin
    EXPECT_LT(AngleGap(body->rotation(), std::atan2(v.y, v.x) * 57.29578f - 90), 0.5f);
    arena_.world->Destroy(crawler);
    arena_.MovePlayer({0, 0});
    arena_.Steps(1);
  }
}

TEST_F(PathEnemyTest, LavaCancelsTheKillCredit) {
  struct Case {
    const char* what;
    int lava_damage;  // per physics step in the lava; 0: no lava
    bool finish_by_hit;
    int kills;
  };
  const Case cases[] = {
      {"killed by lava", 1000, false, 0},
      {"hurt by lava, killed by a hit", 1, true, 0},
      {"killed by a hit", 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = arena_.run()->point;
    GameObject* crawler = Crawler({40, 40});  // far away: it stands
    GameObject* pool = nullptr;
    if (c.lava_damage > 0) {
      pool = arena_.Spawn("LavaPool", {40, 40});
      pool->Get<Lava>()->lavaDamage = c.lava_damage;
      arena_.Steps(2);
      arena_.world->Destroy(pool);
    }
    arena_.Steps(1);
    if (c.finish_by_hit) {
      ASSERT_EQ(crawler->Get<EnemyPatchfinder>()->die, true);
      EXPECT_TRUE(DamageByTag(*crawler, 1000));
    }
    arena_.Steps(1);
    EXPECT_EQ(arena_.world->FindAllWithTag("Enemy2Patchfinder").size(), 0u);
    EXPECT_EQ(arena_.run()->point - before, c.kills);
  }
}

TEST_F(PathEnemyTest, TheWalkerKeepsItsPathOverAnErrorAndFinishesAnEmptyOne) {
  GameObject* o = arena_.world->CreateObject("Walker");
  o->transform().set_position({-10, 0, 0});
  o->Add<Body>()->set_linear_drag(5);
  o->Add<CircleCollider>()->set_radius(0.4f);
  o->Add<PathRequester>();
  EnemyAI* ai = o->Add<EnemyAI>();
  ai->target = arena_.player;
  arena_.Steps(3);  // started, asked, answered
  ASSERT_TRUE(ai->has_path);
  const std::vector<Vec2> first = ai->path.waypoints;
  ASSERT_GE(first.size(), 2u);
  ai->currentWaypoint = 1;

  struct Case {
    const char* what;
    Path answer;
    bool taken;
  };
  const Case cases[] = {
      {"error flag", Path{true, {}}, false},
      {"error flag with points", Path{true, {{5, 5}}}, false},
      {"good path", Path{false, {{-10, 0}, {-9, 0}}}, true},
      {"empty path", Path{false, {}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Vec2> had = ai->path.waypoints;
    const int at = ai->currentWaypoint;
    ai->OnPathComplete(c.answer);
    EXPECT_EQ(ai->path.waypoints, c.taken ? c.answer.waypoints : had);
    EXPECT_EQ(ai->currentWaypoint, c.taken ? 0 : at);
  }
  // The empty path counts as finished: no push at all.
  Body* body = o->Get<Body>();
  arena_.world->CancelInvokes(*ai);  // no newer path from here on
  body->set_velocity({0, 0});
  arena_.Steps(5);
  EXPECT_EQ(body->velocity(), Vec2(0, 0));
}

TEST_F(PathEnemyTest, TheWalkerIgnoresFailedAnswersFromTheServiceAndFollowsItsTarget) {
  GameObject* target = arena_.world->CreateObject("Target");
  target->transform().set_position({-2, 0, 0});
  GameObject* o = arena_.world->CreateObject("Walker");
  o->transform().set_position({-10, 0, 0});
  Body* body = o->Add<Body>();
  body->set_linear_drag(2);
  o->Add<CircleCollider>()->set_radius(0.4f);
  o->Add<PathRequester>();
  EnemyAI* ai = o->Add<EnemyAI>();
  ai->target = target;
  ai->speed = 400;
  arena_.Steps(3);
  ASSERT_TRUE(ai->has_path);
  const std::vector<Vec2> good = ai->path.waypoints;
  // The target moves into a wall: every answer from now on carries the error flag.
  Wall({-2, 8}, {3, 3});
  arena_.Steps(1);
  PathService::Of(*arena_.world)->Invalidate();
  target->transform().set_position({-2, 8, 0});
  arena_.Seconds(1.2f);  // two more requests at least
  EXPECT_EQ(ai->path.waypoints, good);
  EXPECT_GT(body->position().x, -8);  // still walking the old path toward (-2, 0)
}

TEST_F(PathEnemyTest, ThePatrolBoxStaysOnTheStartAndOnlyNonPlayerContactsPickANewTarget) {
  GameObject* spot = arena_.world->CreateObject("Move Spot");
  GameObject* o = arena_.world->CreateObject("Patrol");
  o->transform().set_position({10, -10, 0});
  EnemyPatrol* patrol = o->Add<EnemyPatrol>();
  patrol->speed = 4;
  patrol->startWaitTime = 0.1f;
  patrol->moveSpot = spot;
  patrol->minX = 1, patrol->maxX = 3, patrol->minY = 2, patrol->maxY = 0.5f;
  int targets = 0;
  Vec3 last = spot->transform().position();
  for (int i = 0; i < 500; ++i) {  // 10 s: many targets reached and replaced
    arena_.Steps(1);
    const Vec3 t = spot->transform().position();
    if (t != last) ++targets, last = t;
    EXPECT_GE(t.x, 9 - 1e-4f);
    EXPECT_LE(t.x, 13 + 1e-4f);
    EXPECT_GE(t.y, -12 - 1e-4f);
    EXPECT_LE(t.y, -9.5f + 1e-4f);
  }
  EXPECT_GT(targets, 3);
  EXPECT_EQ(patrol->startposX, 10);
  EXPECT_EQ(patrol->startposY, -10);

  struct Case {
    const char* what;
    GameObject* other;
    bool new_target;
  };
  const Case cases[] = {
      {"wall", Wall({30, 30}, {1, 1}), true},
      {"player", arena_.player, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    patrol->waitTime = -1;
    const Vec3 before = spot->transform().position();
    patrol->OnCollisionStay(*c.other->Get<Collider>());
    EXPECT_EQ(spot->transform().position() != before, c.new_target);
    EXPECT_EQ(patrol->waitTime, c.new_target ? patrol->startWaitTime : -1);
  }
}

}  // namespace
}  // namespace emberfall::test
