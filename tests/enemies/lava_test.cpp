// Lava in a small arena: damage per physics step, impacts, and no kill credit for enemies lava
// touched.

#include "enemies/lava.h"

#include <gtest/gtest.h>

#include "enemies/enemy.h"
#include "enemies/enemy2.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_emitter.h"
#include "support/arena_world.h"

namespace emberfall::test {
namespace {

// Puts players, enemies and plain objects into a lava pool, steps the physics and checks health,
// marks and kill points. The shared record is `effects_`: a spawn hook appends the position of
// each "Hit Effect" object, so its size counts impacts and its entries show where they appeared.
// Tests step until it fills to find the first contact, and clear it before counting again.
class LavaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(arena_.Start({0, 0}), nullptr);
    arena_.world->on_spawn = [this](const GameObject& o) {
      if (o.name() == "Hit Effect") effects_.push_back(o.transform().position());
    };
  }
  Lava* PlaceLava(Vec2 at, int damage) {
    GameObject* pool = arena_.Spawn("LavaPool", at);
    Lava* lava = pool->Get<Lava>();
    // Set before the caller takes a step, so the first contact already deals this damage.
    lava->lavaDamage = damage;
    return lava;
  }
  /// A plain object with a trigger circle on a body, tagged `tag`, at (x, y).
  GameObject* Thing(const std::string& tag, Vec2 at) {
    GameObject* o = arena_.world->CreateObject(tag);
    o->set_tag(tag);
    o->transform().set_position({at.x, at.y, 0});
    o->Add<Body>();
    auto* c = o->Add<CircleCollider>();
    c->set_is_trigger(true);
    c->set_radius(0.3f);
    return o;
  }
  /// An enemy rig built in place: a container whose child carries the enemy, its body and
  /// collider. It stands still (speed 0) and has 100 health.
  template <class E>
  E* EnemyAt(const std::string& tag, Vec2 at) {
    GameObject* rig = arena_.world->CreateObject("Rig");
    GameObject* mover = arena_.world->CreateObject("Mover", rig);
    mover->set_tag(tag);
    mover->set_layer(9);
    mover->transform().set_position({at.x, at.y, 0});
    mover->Add<Body>();
    mover->Add<CircleCollider>()->set_radius(0.4f);
    E* e = mover->Add<E>();
    e->maxHealth = 100;
    return e;
  }

  Arena arena_;
  std::vector<Vec3> effects_;
};

TEST_F(LavaTest, EachPhysicsStepInLavaCostsThePlayerTheLavaDamage) {
  struct Case {
    bool invulnerable;
    int steps;
  };
  // At 3 damage a step, 17 more steps take the player from 97 to 46, well short of death. The
  // invulnerable case expects the same 17 effects but no loss of health.
  for (const Case c : {Case{false, 1}, Case{false, 17}, Case{true, 17}}) {
    auto* p = arena_.player->Get<Player>();
    p->currentHealth = 100;
    p->kebal = c.invulnerable;
    arena_.MovePlayer({0, 0});
    GameObject* pool = &PlaceLava({0, 0}, 3)->game_object();
    while (effects_.empty()) arena_.Steps(1);  // the first step of contact
    // The loop above stops right after the first damaging step, so 100 has already become 97.
    // Later losses are measured from here.
    const int start = p->currentHealth;
    EXPECT_EQ(start, c.invulnerable ? 100 : 97);
    // Drops the effect of that first step, so the size below equals `c.steps`.
    effects_.clear();
    arena_.Steps(c.steps);
    EXPECT_EQ(effects_.size(), static_cast<size_t>(c.steps)) << "one impact effect per step";
    EXPECT_EQ(p->currentHealth, c.invulnerable ? 100 : start - 3 * c.steps) << c.steps;
    // The old pool has to go and the record be emptied before the next case; a leftover effect
    // would end its wait for contact before a single step.
    arena_.world->Destroy(pool);
    arena_.Steps(1);
    effects_.clear();
  }
}

TEST_F(LavaTest, OtherCollidersAreIgnored) {
  // Twenty units from the player at the origin, so an effect here could not come from the player
  // standing in the lava.
  PlaceLava({20, 0}, 5);
  for (const char* tag : {"PlayerBullet", "EnemyBullet", "Weapon", "Item", "Wall", "Untagged"})
    Thing(tag, {20, 0});
  arena_.Steps(10);
  EXPECT_TRUE(effects_.empty());
}

TEST_F(LavaTest, APathFollowingEnemyShowsItsImpactAtTheLava) {
  PlaceLava({20, 0}, 5);
  // Placed off the pool's centre on purpose: an effect at (20, 0) can then only be the lava's
  // position, not the (21, 0.5) of the object.
  Thing("Enemy2Patchfinder", {21, 0.5f});
  arena_.Steps(3);
  ASSERT_FALSE(effects_.empty());
  for (Vec3 e : effects_) EXPECT_EQ(ToVec2(e), Vec2(20, 0));
}

TEST_F(LavaTest, LavaWhitensItsImpactTemplateEveryFrame) {
  Lava* lava = PlaceLava({20, 0}, 5);
  auto* emitter = lava->hitEffect->Get<ParticleEmitter>();
  // Starts from a colour other than white, so the white found after one step must have been
  // written during that step.
  emitter->startColor = {1, 0.59f, 0, 1};
  arena_.Steps(1);
  EXPECT_EQ(emitter->startColor, Color(1, 1, 1, 1));
}

// Lava marks the enemies it hurts: their death, by lava or later by anything else, is no kill.
TEST_F(LavaTest, EnemiesLavaTouchedCreditNoKill) {
  enum How { kByLava, kTouchedThenShot, kNeverTouched };
  struct Case {
    const char* tag;
    How how;
    int kills;
  };
  const Case cases[] = {{"Enemy", kByLava, 0},           {"Enemy", kTouchedThenShot, 0},
                        {"Enemy", kNeverTouched, 1},     {"Enemy2", kByLava, 0},
                        {"Enemy2", kTouchedThenShot, 0}, {"Enemy2", kNeverTouched, 1}};
  // One pool serves all six cases, with only its damage changed between them.
  GameObject* pool = &PlaceLava({20, 0}, 1)->game_object();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " case " + std::to_string(c.how));
    // Zeroed for each case, so the final check reads that case's kills alone.
    arena_.run()->point = 0;
    // 500 kills an enemy of 100 health in one step; 1 leaves it alive through the few steps of
    // contact, yet still marks it.
    pool->Get<Lava>()->lavaDamage = c.how == kByLava ? 500 : 1;
    const bool ranged = std::string(c.tag) == "Enemy";
    // The untouched enemy stands 40 units from the pool.
    const Vec2 at = c.how == kNeverTouched ? Vec2(-20, 0) : Vec2(20, 0);
    Handle<GameObject> mover =
        ranged ? &EnemyAt<Enemy>(c.tag, at)->game_object() : &EnemyAt<Enemy2>(c.tag, at)->game_object();
    effects_.clear();
    // Stops at the first impact, so a weakly hurt enemy loses little. Without contact all five
    // steps run, which gives the untouched case time to prove that nothing happens.
    for (int i = 0; i < 5 && effects_.empty(); ++i) arena_.Steps(1);
    if (c.how == kNeverTouched) {
      EXPECT_TRUE(effects_.empty());
    } else {
      ASSERT_FALSE(effects_.empty());
      EXPECT_EQ(ToVec2(effects_.front()), at) << "the impact shows where the enemy stands";
    }
    if (c.how == kByLava) {
      arena_.Steps(1);
      EXPECT_EQ(mover.get(), nullptr) << "killed by the lava";
    } else {
      ASSERT_NE(mover.get(), nullptr);
      const bool marked = ranged ? mover->Get<Enemy>()->deathByLava : mover->Get<Enemy2>()->deathByLava;
      EXPECT_EQ(marked, c.how == kTouchedThenShot);
      // Moves the survivor well away from the pool, so the final blow comes from the direct damage
      // call and not from another lava step. The untouched enemy takes the same route, leaving the
      // lava mark as the difference that decides the kill credit.
      mover->Get<Body>()->SetPosition({-20, 5});
      arena_.Steps(2);
      if (ranged)
        mover->Get<Enemy>()->TakeDamage(100000);
      else
        mover->Get<Enemy2>()->TakeDamage2(100000);
      arena_.Steps(1);
      EXPECT_EQ(mover.get(), nullptr) << "shot dead away from the lava";
    }
    EXPECT_EQ(arena_.run()->point, c.kills);
  }
}

}  // namespace
}  // namespace emberfall::test
