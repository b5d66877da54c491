// The boss: its parts take damage with critical hits and die once each with one kill; the boss
// goes when all three are gone; its volleys of four at the fire rate, frozen with the clock; its
// shots hurt only the player.

#include "levels/boss.h"

#include <gtest/gtest.h>

#include "enemies/damage_by_tag.h"
#include "levels/levels_fixture.h"

namespace emberfall::test {
namespace {

/// A seed whose first roll of an integer in [0, 100) is a critical hit (below 20), or is not.
uint64_t SeedWhoseFirstRollIs(bool critical) {
  // Seeds are tried from 1 upward, each on a fresh generator, so the answer is the smallest match
  // and the same on each run. The loop has no other exit: it relies on a matching seed turning up.
  for (uint64_t seed = 1;; ++seed) {
    Random probe(seed);
    if ((probe.Range(0, 100) < 20) == critical) return seed;
  }
}

// A boss with three child parts two units apart, each also listed in BossHealth, which is how the
// boss knows when they are gone. The links are handles because the tests destroy the objects and
// then ask about them.
struct Boss {
  LevelArena a;
  Handle<GameObject> boss;
  std::array<Handle<GameObject>, 3> parts{};
  explicit Boss(Vec2 at = {30, 0}) {
    boss = a.world->CreateObject("Boss");
    boss->transform().set_position({at.x, at.y, 0});
    auto* h = boss->Add<BossHealth>();
    for (int i = 0; i < 3; ++i) {
      parts[i] = a.world->CreateObject("Part " + std::to_string(i), boss.get());
      parts[i]->set_tag("Boss");
      parts[i]->transform().set_position({at.x + i * 2.f, at.y, 0});
      auto* b = parts[i]->Add<BossBodyHealth>();
      b->deathEffect = a.Effect();
      b->textDamage2 = a.Template("DamageText");
      h->bodyBoss[i] = parts[i];
    }
    // The parts take hits only once they have started, so this frame has to run before a test
    // calls TakeDamage.
    a.Frames(1);
  }
  // Looks the part up through its handle on each call, so it must not be used once the part has
  // been freed.
  BossBodyHealth* Part(int i) { return parts[i]->Get<BossBodyHealth>(); }
};

// A critical hit doubles the damage: 150 becomes 300 and 200 - 300 leaves -100, while a plain hit
// leaves 200 - 150 = 50. Health is not clamped at zero.
TEST(BossTest, APartHitForOneFiftyCriticalTakesThreeHundredAndDiesFromFull) {
  for (bool critical : {true, false}) {
    Boss b;
    EXPECT_EQ(b.Part(0)->currentHealth, 200);
    const int kills = b.a.run()->point;
    // Seeded right before the hit, so that the hit's critical roll is the first number drawn.
    b.a.Seed(SeedWhoseFirstRollIs(critical));
    b.Part(0)->TakeDamage(150);
    EXPECT_EQ(b.Part(0)->currentHealth, critical ? -100 : 50);
    // Destruction is only requested at this point. That is why the health of a dead part could
    // still be read above, and why Gone counts a pending request.
    EXPECT_EQ(LevelArena::Gone(b.parts[0]), critical);
    EXPECT_EQ(b.a.run()->point, kills + (critical ? 1 : 0));
  }
}

// No frame runs between the two hits, so the second one reaches a part that is dead but not yet
// freed. 500 kills from 200 with or without a critical hit.
TEST(BossTest, TwoLethalHitsInOneFrameCreditOneKill) {
  Boss b;
  const int kills = b.a.run()->point;
  b.a.effects.clear();
  b.Part(1)->TakeDamage(500);
  b.Part(1)->TakeDamage(500);
  EXPECT_EQ(b.a.run()->point, kills + 1);
  EXPECT_EQ(b.a.effects.size(), 1u) << "one death effect";
  // A further frame shows that the kill is not credited again when the part is really removed.
  b.a.Frames(1);
  EXPECT_EQ(b.a.run()->point, kills + 1);
}

TEST(BossTest, TheBossGoesWhenItsThirdPartDiesAndCreditsNoExtraKill) {
  Boss b;
  const int kills = b.a.run()->point;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(LevelArena::Gone(b.boss)) << i << " parts gone";
    b.Part(i)->TakeDamage(100000);
    b.a.Frames(1);
  }
  // The boss notices its empty slots in a frame of its own, so it gets one more after the last
  // part has gone.
  b.a.Frames(1);
  EXPECT_TRUE(LevelArena::Gone(b.boss));
  EXPECT_EQ(b.a.run()->point, kills + 3);
}

TEST(BossTest, EveryAttackerReachesAPartThroughTheBossTag) {
  Boss b;
  // The health below needs a plain hit: 200 - 30 = 170, where a critical one would leave 140.
  b.a.Seed(SeedWhoseFirstRollIs(false));
  EXPECT_TRUE(DamageByTag(*b.parts[2], 30));
  EXPECT_EQ(b.Part(2)->currentHealth, 170);
  EXPECT_EQ(b.a.damage_texts, 1);
}

// A boss with four muzzle points and a counter of the bullets it spawns, recognised by object
// name. The spawn callback captures `this`, so a Shooter must stay where it was built.
struct Shooter {
  LevelArena a;
  BossShooting* s = nullptr;
  int bullets = 0;
  Shooter() {
    a.world->on_spawn = [this](const GameObject& o) { bullets += o.name() == "Enemy Bullet"; };
    GameObject* boss = a.world->CreateObject("Boss");
    boss->transform().set_position({0, 30, 0});
    s = boss->Add<BossShooting>();
    s->bulletPrefab = a.Template("EnemyBullet");
    s->kecepatanPeluru = 5;
    s->fireRate = 2;
    GameObject* points[4];
    for (int i = 0; i < 4; ++i) {
      points[i] = a.world->CreateObject("Point", boss);
      points[i]->transform().set_position({i * 1.f, 30, 0});
    }
    s->titikMenembak1 = points[0];
    s->titikMenembak2 = points[1];
    s->titikMenembak3 = points[2];
    s->titikMenembak4 = points[3];
  }
};

TEST(BossTest, FireRateTwoFiresFourBulletsEveryHalfSecondAndNothingWhileFrozen) {
  Shooter sh;
  sh.a.Frames(1);
  EXPECT_EQ(sh.bullets, 4) << "the first volley in the first frame tick";
  sh.a.Frames(29);  // 0.483 s
  EXPECT_EQ(sh.bullets, 4);
  // 31 frames after the first volley are 0.517 s, just past the half second that a fire rate of 2
  // gives.
  sh.a.Frames(2);
  EXPECT_EQ(sh.bullets, 8);
  sh.a.world->clock().time_scale = 0;
  sh.a.Frames(120);
  EXPECT_EQ(sh.bullets, 8) << "nothing while the clock is frozen";
  sh.a.world->clock().time_scale = 1;
  // One second of running clock brings two more volleys, 8 + 2 * 4 = 16; the 120 frozen frames add
  // none.
  sh.a.Frames(60);
  EXPECT_EQ(sh.bullets, 16);
}

TEST(BossTest, BossShotsHurtOnlyThePlayerAndFlyOn) {
  LevelArena a;
  auto* p = a.player->Get<Player>();
  p->currentHealth = 100;
  GameObject* hit = a.Effect();
  // The player comes last because he stays at the spot afterwards and would be hit by later shots.
  // The other three colliders are not removed either, so the last shot overlaps them as well and
  // must still cost 20 health just once.
  for (const char* tag : {"Enemy", "Wall", "PlayerBullet", "Player"}) {
    GameObject* shot = a.Area(std::string("Shot at ") + tag, {0, 40}, {0.5f, 0.5f});
    shot->Add<Body>();
    auto* t = shot->Add<TembakDanTusukanBoss>();
    t->hitEffek = hit;
    // The effect template is shared by all four shots, so its colour is reset to white; otherwise
    // the tint of an earlier shot would satisfy the check below.
    hit->Get<ParticleEmitter>()->startColor = {1, 1, 1, 1};
    a.effects.clear();
    if (std::string(tag) == "Player") {
      a.MovePlayer({0, 40});
    } else {
      a.Collider(tag, 9, {0, 40}, true);
    }
    a.Steps(3);
    EXPECT_EQ(hit->Get<ParticleEmitter>()->startColor, (Color{1, 0.5899981f, 0, 1})) << tag;
    EXPECT_FALSE(LevelArena::Gone(shot)) << tag << ": the shot goes on";
    if (std::string(tag) == "Player") {
      EXPECT_EQ(p->currentHealth, 80);
      EXPECT_EQ(a.effects.size(), 1u);
    } else {
      EXPECT_EQ(p->currentHealth, 100) << tag;
      EXPECT_TRUE(a.effects.empty()) << tag;
    }
    a.world->Destroy(shot);
    a.Steps(1);
  }
}

}  // namespace
}  // namespace emberfall::test
