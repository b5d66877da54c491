// Weapon records: the numbers and the bullets of every volley, by kind and ultimate level.

#include "combat/weapon.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "combat/level_manager.h"
#include "combat/shooting.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"
#include "platform/render/particle_emitter.h"
#include "support/game_world.h"

namespace emberfall::test {
namespace {

/// A bare player with the three fire points, a shooting controller and the real records.
class WeaponTest : public ::testing::Test {
 protected:
  // The three fire points share one spot, 1 unit above the player in its local space, so they turn
  // with it. The spawn callback is set last and tallies the copies by name.
  void SetUp() override {
    player_ = world_->CreateObject("Player");
    player_->set_tag("Player");
    controller_ = world_->AddComponent<shooting>(*player_);
    GameObject* run = world_->CreateObject("Run State");
    run->set_tag("LevelManager");
    run_ = world_->AddComponent<LevelManager>(*run);
    for (const char* name : {"Titik Menembak", "Titik Menembak Biru 1", "Titik Menembak Biru 2"})
      world_->CreateObject(name, player_)->transform().set_local_position({0, 1, 0});
    world_->on_spawn = [this](const GameObject& o) { ++spawned_[o.name()]; };
  }

  Weapon* Record(const std::string& name) { return game_.Record(name); }

  /// Fires one volley of `weapon` at `ult` and returns how many copies of its template appeared.
  int Volley(Weapon* weapon, int ult) {
    // The controller and the run state are both given the weapon, so that they agree on which one
    // is in use when it fires.
    controller_->currentWeapon = weapon;
    run_->wp = weapon;
    // Set before Shoot, which picks the numbers and the pattern from the level.
    weapon->ult = ult;
    // Drops the counts of earlier volleys, so the result covers this one alone.
    spawned_.clear();
    weapon->Shoot();
    // Counting by the template's name leaves out anything else that spawns with the shot. A name
    // that did not spawn reads as 0.
    const std::string root = weapon->bulletPrefab->name();
    return spawned_[root];
  }

  GameWorld game_;
  World* world_ = game_.world.get();
  GameObject* player_ = nullptr;
  shooting* controller_ = nullptr;
  LevelManager* run_ = nullptr;
  std::map<std::string, int> spawned_;
};

TEST_F(WeaponTest, EveryKindAndLevelSetsItsNumbersAndFiresItsPattern) {
  struct Case {
    const char* weapon;
    int ult;
    float fire_rate;
    float speed;  // kecepatanPeluru, -1: not checked
    int damage;   // -1: not checked
    int copies;
  };
  // Shop bonuses of 0.5 (fire rate), 3 (speed) and 4 (damage) show where they apply.
  const Case cases[] = {
      {"SenjataBiru", 0, 2.5f, 23, -1, 3}, {"SenjataBiru", 1, 15, 50, -1, 3},
      {"SenjataBiru", 2, 15, 50, -1, 5},   {"SenjataBiru", 3, 15, 50, -1, 9},
      {"SenjataPink", 0, 1.5f, 15, -1, 1}, {"SenjataPink", 1, 1.5f, 18, -1, 2},
      {"SenjataPink", 2, 5, 35, -1, 2},    {"SenjataPink", 3, 5, 35, -1, 6},
      {"SenjataApi", 0, 12.5f, -1, 19, 1}, {"SenjataApi", 1, 38, -1, 45, 1},
      {"SenjataApi", 2, 50, -1, 45, 1},    {"SenjataApi", 3, 100, -1, 45, 1},
  };
  for (const Case& c : cases) {
    Weapon* w = Record(c.weapon);
    // At level 0 the blue gun's rate is 2 + 0.5 = 2.5 and its speed 20 + 3 = 23, while the flame's
    // damage is 15 + 4 = 19.
    w->fireRateShop = 0.5f;
    w->kecepatanPeluruShop = 3;
    w->damageShop = 4;
    // Taken before the volley, because Shoot rewrites the flame's damage on the record itself. For
    // the guns it must come back unchanged.
    const int authored_damage = w->damage;
    EXPECT_EQ(Volley(w, c.ult), c.copies) << c.weapon << " ult " << c.ult;
    EXPECT_FLOAT_EQ(w->fireRate, c.fire_rate) << c.weapon << " ult " << c.ult;
    if (c.speed >= 0) {
      EXPECT_FLOAT_EQ(w->kecepatanPeluru, c.speed) << c.weapon << " ult " << c.ult;
    }
    if (c.damage >= 0) {
      EXPECT_EQ(w->damage, c.damage) << c.weapon << " ult " << c.ult;
    } else {
      EXPECT_EQ(w->damage, authored_damage) << "the guns never change their damage";
    }
    EXPECT_EQ(w->namasnjt, c.weapon);
    w->ult = 0;
  }
}

TEST_F(WeaponTest, AnUltimateLevelOutsideTheTableFiresOnlyTheBaseAndKeepsTheNumbers) {
  // Level 4 is one past the table, and the copies expected are those of level 0.
  for (auto [name, copies] :
       {std::pair{"SenjataBiru", 3}, std::pair{"SenjataPink", 1}, std::pair{"SenjataApi", 1}}) {
    Weapon* w = Record(name);
    // 7, 9 and 11 match no entry for these fields in the table above, so finding them afterwards
    // shows that Shoot wrote nothing.
    w->fireRate = 7;
    w->kecepatanPeluru = 9;
    w->damage = 11;
    EXPECT_EQ(Volley(w, 4), copies) << name;
    EXPECT_FLOAT_EQ(w->fireRate, 7);
    EXPECT_FLOAT_EQ(w->kecepatanPeluru, 9);
    EXPECT_EQ(w->damage, 11);
    w->ult = 0;
  }
}

TEST_F(WeaponTest, ThePinkTemplateIsLeftAtSizeOneAndTheFlameCopyGoesAfterASecond) {
  Weapon* pink = Record("SenjataPink");
  // Later bullets are copied from this same template, so a scale left on it after one volley would
  // carry into the next.
  for (int ult = 0; ult <= 3; ++ult) {
    Volley(pink, ult);
    EXPECT_EQ(pink->bulletPrefab->transform().local_scale(), Vec3(1)) << ult;
  }
  pink->ult = 0;

  Weapon* flame = Record("SenjataApi");
  Volley(flame, 3);
  // Read from the template and not from the copy: level 3 leaves these values on it.
  ParticleEmitter* emitter = flame->bulletPrefab->child(0)->Get<ParticleEmitter>();
  EXPECT_FLOAT_EQ(emitter->duration, 0.4f);
  EXPECT_FLOAT_EQ(emitter->startLifetime, 2.5f);
  // The spawn tally only grows, so the world's root objects are counted instead to see the copy
  // disappear.
  const std::vector<GameObject*> before = world_->Roots();
  int flames = 0;
  // The comparison yields 0 or 1, so the sum is the number of roots with the flame's name.
  for (GameObject* r : before) flames += r->name() == flame->bulletPrefab->name();
  EXPECT_EQ(flames, 1);
  // 59 frames is about 0.98 s; the 3 after the check make about 1.03 s, just past the removal.
  for (int i = 0; i < 59; ++i) world_->Frame(1 / 60.f);
  flames = 0;
  for (GameObject* r : world_->Roots()) flames += r->name() == flame->bulletPrefab->name();
  EXPECT_EQ(flames, 1) << "still there just before 1 s";
  for (int i = 0; i < 3; ++i) world_->Frame(1 / 60.f);
  flames = 0;
  for (GameObject* r : world_->Roots()) flames += r->name() == flame->bulletPrefab->name();
  EXPECT_EQ(flames, 0);
  flame->ult = 0;
}

TEST_F(WeaponTest, BulletsLeaveAlongTheFirePointWithTheImpulseOverTheirMass) {
  Weapon* blue = Record("SenjataBiru");
  controller_->currentWeapon = blue;
  run_->wp = blue;
  blue->ult = 0;
  // Without the bonus the impulse is the plain 20 that the velocity check uses.
  blue->kecepatanPeluruShop = 0;
  // Up is (0, 1), and a quarter turn anticlockwise makes it (-1, 0).
  player_->transform().set_rotation(RotationZ(90));  // aiming along -x
  std::vector<Handle<GameObject>> copies;
  // Replaces the fixture's tally with handles to the copies, so a bullet that is destroyed early
  // shows as false. The callback gets a const object, hence the cast.
  world_->on_spawn = [&](const GameObject& o) { copies.emplace_back(const_cast<GameObject*>(&o)); };
  blue->Shoot();
  ASSERT_EQ(copies.size(), 3u);
  // The velocity is read after a full frame, so the bullets must also survive their first step.
  world_->Frame(1 / 60.f);
  for (auto& c : copies) {
    ASSERT_TRUE(c) << "a bullet vanished in its first frame";
    Body* body = c->Get<Body>();
    ASSERT_NE(body, nullptr);
    const Vec2 v = body->velocity();
    // An impulse changes velocity by itself divided by the mass, so the expected speed follows the
    // body's mass and is not a fixed number.
    EXPECT_NEAR(v.x, -20 / body->mass(), 1e-3);
    EXPECT_NEAR(v.y, 0, 1e-3);
  }
}

}  // namespace
}  // namespace emberfall::test
