// How both enemy kinds take damage: critical hits, the damage number and the health bar, one
// death (and one kill) however many lethal hits arrive at once, and lava's cancelled credit.

#include <gtest/gtest.h>

#include "combat/health_bar.h"
#include "enemies/damage_by_tag.h"
#include "enemies/enemy.h"
#include "enemies/enemy2.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "support/arena_world.h"

namespace emberfall::test {
namespace {

/// The two enemy kinds behind one face: their templates and their damage entries.
struct Kind {
  const char* name;
  const char* templ;
};
constexpr Kind kKinds[] = {{"ranged", "EnemyRanged"}, {"drill", "EnemyDrill"}};

void Hit(GameObject* mover, int damage) {
  if (auto* e = mover->Get<Enemy>())
    e->TakeDamage(damage);
  else
    mover->Get<Enemy2>()->TakeDamage2(damage);
}
int& Health(GameObject* mover) {
  if (auto* e = mover->Get<Enemy>()) return e->currentHealth;
  return mover->Get<Enemy2>()->currentHealth;
}
bool& ByLava(GameObject* mover) {
  if (auto* e = mover->Get<Enemy>()) return e->deathByLava;
  return mover->Get<Enemy2>()->deathByLava;
}
HealthBar* Bar(GameObject* mover) {
  if (auto* e = mover->Get<Enemy>()) return e->healthBar.get();
  return mover->Get<Enemy2>()->healthBar.get();
}

/// A seed whose first roll of an integer in [0, 100) is a critical hit (below 20), or is not.
uint64_t SeedWhoseFirstRollIs(bool critical) {
  for (uint64_t seed = 1;; ++seed) {
    Random probe(seed);
    if ((probe.Range(0, 100) < 20) == critical) return seed;
  }
}

/// A run state, no player (so the enemy only wanders), and an enemy of `kind` started.
struct OneEnemy {
  explicit OneEnemy(const Kind& kind) {
    arena.SpawnRunState();
    rig = arena.Spawn(kind.templ, {3, 2});
    mover = Mover(rig);
    arena.Frames(1);
  }
  EnemyArena arena;
  GameObject* rig;
  GameObject* mover;
};

TEST(EnemyDamage, ACriticalHitDoublesTheDamageAndItsNumber) {
  struct Case {
    bool critical;
    const char* shown;
    int health;
  };
  for (const Kind& kind : kKinds) {
    for (const Case c : {Case{true, "-20", 80}, Case{false, "-10", 90}}) {
      SCOPED_TRACE(std::string(kind.name) + (c.critical ? " critical" : " plain"));
      OneEnemy s(kind);
      GameRandom().Seed(SeedWhoseFirstRollIs(c.critical));
      Hit(s.mover, 10);
      GameObject* number = s.arena.world->FindByName("Damage Text");
      ASSERT_NE(number, nullptr);
      EXPECT_EQ(number->Get<TextMesh>()->text, c.shown);
      EXPECT_EQ(Distance2D(number->transform().position(), s.mover->transform().position()), 0)
          << "shown where the enemy stands";
      EXPECT_EQ(Health(s.mover), c.health);
      EXPECT_FLOAT_EQ(Bar(s.mover)->slider->value(), static_cast<float>(c.health));
      EXPECT_FLOAT_EQ(Bar(s.mover)->slider->maxValue(), 100);
    }
  }
}

TEST(EnemyDamage, TwoLethalHitsInOneFrameCreditOneKillAndOneDeathEffect) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    OneEnemy s(kind);
    Handle<GameObject> rig(s.rig), bar(&Bar(s.mover)->game_object());
    Hit(s.mover, 200);
    Hit(s.mover, 200);
    EXPECT_EQ(s.arena.run()->point, 1);
    EXPECT_EQ(s.arena.run()->txtpoint->text, " : 1");
    EXPECT_EQ(s.arena.Count("spawn Death Effect"), 1);
    EXPECT_EQ(s.arena.damage_texts, 2) << "every hit still shows its number";
    s.arena.Frames(1);
    EXPECT_FALSE(rig);
    EXPECT_FALSE(bar) << "its health bar goes with the rig";
  }
}

// Lava marks the enemy whenever it hurts it; whatever finishes it later, no kill is credited,
// and the next enemy, untouched by lava, credits one again.
TEST(EnemyDamage, AnEnemyLavaOnceTouchedCreditsNoKillWhateverKillsIt) {
  enum class Killer { HitEntry, DamageByTag, PlayerBullet };
  struct Case {
    const char* what;
    Killer killer;
  };
  const Case cases[] = {{"a hit", Killer::HitEntry},
                        {"a flame or field, through the tag", Killer::DamageByTag},
                        {"a blue player bullet", Killer::PlayerBullet}};
  for (const Kind& kind : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", killed by " + c.what);
      EnemyArena arena;
      arena.SpawnRunState("SenjataBiru");
      arena.SpawnPlayer({-30, 0});
      GameObject* first = Mover(arena.Spawn(kind.templ, {0, 0}));
      GameObject* second = Mover(arena.Spawn(kind.templ, {0, 12}));
      arena.Frames(1);
      for (GameObject* mover : {first, second}) {
        const bool lava = mover == first;
        Handle<GameObject> rig(mover->parent());
        if (lava) {
          ByLava(mover) = true;  // what lava does before it hurts
          Hit(mover, 10);
          arena.Frames(30);
        }
        Health(mover) = 1;
        switch (c.killer) {
          case Killer::HitEntry:
            Hit(mover, 10);
            break;
          case Killer::DamageByTag:
            EXPECT_TRUE(DamageByTag(*mover, 10));
            break;
          case Killer::PlayerBullet: {
            const Vec3 at = mover->transform().position();
            GameObject* shot = arena.Spawn("BulletBlue", {at.x - 2, at.y});
            shot->Get<Body>()->set_velocity({20, 0});
            break;
          }
        }
        arena.Frames(20);
        EXPECT_FALSE(rig) << (lava ? "lava-touched" : "untouched") << " enemy is dead";
        EXPECT_EQ(arena.run()->point, lava ? 0 : 1);
      }
      EXPECT_EQ(arena.Count("spawn Death Effect"), 2) << "both died with their effect";
    }
  }
}

// A bullet fired into an obstacle bursts in its first physics step, before its first frame
// tick has asked for its root's removal; the root must still go after the bullet's lifetime.
TEST(PlayerBulletTest, ABulletThatBurstsAtOnceStillHasItsRootRemovedAfterItsLifetime) {
  EnemyArena arena;
  arena.SpawnRunState();
  arena.SpawnPlayer({-30, 0});
  arena.Collider("Wall", 13, {5, 0});
  arena.Frames(1);
  Handle<GameObject> root(arena.Spawn("BulletBlue", {5, 0}));
  arena.Frames(1);
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->children().empty()) << "the bullet itself burst on the obstacle";
  const int lifetime_frames = static_cast<int>(arena.run()->wp->waktuPeluruHilang * 60);
  ASSERT_GT(lifetime_frames, 60);
  arena.Frames(lifetime_frames - 30);
  EXPECT_TRUE(root) << "the root stays for the weapon's bullet lifetime";
  arena.Frames(60);
  EXPECT_FALSE(root) << "and is removed then";
}

}  // namespace
}  // namespace emberfall::test
