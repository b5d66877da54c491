// The contact field: which receivers it reaches, and that it hits once per entry — not again
// while an enemy stays inside or the field is resized around it, again after it was switched
// off and on.

#include "skills/sentuh_collider_ini_destroy.h"

#include <gtest/gtest.h>

#include "skills_fixture.h"

namespace emberfall::test {
namespace {

class ContactFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(world_.Start(), nullptr);
    field_ = world_.Field("Explosion Field");
    ASSERT_NE(field_, nullptr);
    collider_ = field_->Get<CircleCollider>();
    ASSERT_FALSE(collider_->enabled()) << "the explosion field starts switched off";
  }
  /// The explosion field at `scale` (its radius is 0.5 x scale), switched on or off.
  void Switch(bool on, float scale = 10) {
    field_->transform().set_local_scale({scale, scale, scale});
    collider_->Refresh();
    collider_->set_enabled(on);
  }

  SkillWorld world_;
  GameObject* field_ = nullptr;
  CircleCollider* collider_ = nullptr;
};

TEST_F(ContactFieldTest, EveryEnemyKindInsideIsHitOnceAndOtherTagsNotAtAll) {
  struct Case {
    const char* enemy_template;
    const char* tag;
  };
  // clang-format off
  const Case kinds[] = {{"EnemyRanged", "Enemy"}, {"EnemyDrill", "Enemy2"}, {"EnemyCrawler", "Enemy2Patchfinder"}};
  // clang-format on
  std::vector<GameObject*> enemies;
  float x = -3;
  for (const Case& c : kinds) {
    enemies.push_back(world_.Enemy(c.enemy_template, {x, 3}));
    EXPECT_EQ(enemies.back()->tag(), c.tag);
    x += 3;
  }
  // Colliders inside the field with tags the field does not damage.
  for (const char* tag : {"Untagged", "Item", "Wall"}) {
    GameObject* o = world_.world->CreateObject(tag);
    o->set_tag(tag);
    o->transform().set_position({x, -3, 0});
    o->Add<Body>();
    o->Add<CircleCollider>()->set_radius(0.4f);
    x += 1;
  }
  const int numbers_before = world_.Count("spawn Damage Text");
  Switch(true);
  world_.Steps(1);
  for (GameObject* e : enemies) EXPECT_EQ(world_.Hits(e), 1) << e->tag();
  EXPECT_EQ(world_.Count("spawn Damage Text") - numbers_before, 3) << "nothing else took a hit";
  world_.Steps(20);
  for (GameObject* e : enemies)
    EXPECT_EQ(world_.Hits(e), 1) << e->tag() << ": staying inside is no new entry";
}

TEST_F(ContactFieldTest, TwoEnemiesEnteringInOneStepAreBothHitOnce) {
  GameObject* a = world_.Enemy("EnemyRanged", {9, 0});
  GameObject* b = world_.Enemy("EnemyRanged", {-9, 0});
  Switch(true);
  world_.Steps(3);
  ASSERT_EQ(world_.Hits(a), 0);
  a->Get<Body>()->SetPosition({3, 0});
  b->Get<Body>()->SetPosition({-3, 1});
  world_.Steps(1);
  EXPECT_EQ(world_.Hits(a), 1);
  EXPECT_EQ(world_.Hits(b), 1);
  world_.Steps(5);
  EXPECT_EQ(world_.Hits(a) + world_.Hits(b), 2);
}

TEST_F(ContactFieldTest, LeavingAndEnteringAgainIsANewHit) {
  GameObject* e = world_.Enemy("EnemyDrill", {3, 0});
  Switch(true);
  world_.Steps(2);
  ASSERT_EQ(world_.Hits(e), 1);
  e->Get<Body>()->SetPosition({12, 0});
  world_.Steps(2);
  e->Get<Body>()->SetPosition({3, 0});
  world_.Steps(2);
  EXPECT_EQ(world_.Hits(e), 2);
}

TEST_F(ContactFieldTest, SwitchingTheFieldOffAndOnHitsWhatIsInsideAgain) {
  GameObject* e = world_.Enemy("EnemyRanged", {0, 3});
  for (int expected = 1; expected <= 3; ++expected) {
    Switch(true);
    world_.Steps(3);
    EXPECT_EQ(world_.Hits(e), expected);
    Switch(false);
    world_.Steps(1);
  }
  // The dash's field is switched through its object's active flag instead.
  GameObject* near = world_.Enemy("EnemyRanged", {0, -1.1f});
  GameObject* dash_field = world_.Field("Dash Field");
  for (int expected = 1; expected <= 2; ++expected) {
    dash_field->SetActive(true);
    world_.Steps(3);
    EXPECT_EQ(world_.Hits(near), expected);
    dash_field->SetActive(false);
    world_.Steps(1);
  }
}

TEST_F(ContactFieldTest, AFieldResizedAroundAnEnemyDoesNotHitItAgain) {
  // As the invulnerability skill does: the collider comes on at the base size, and the field is
  // enlarged a tick later. The enemy inside both is hit once; the one the larger field reaches
  // is hit then.
  GameObject* close = world_.Enemy("EnemyDrill", {0.9f, 0});
  GameObject* far = world_.Enemy("EnemyRanged", {-4, 0});
  Switch(true, 1);
  world_.Steps(1);
  EXPECT_EQ(world_.Hits(close), 1);
  EXPECT_EQ(world_.Hits(far), 0);
  field_->transform().set_local_scale({10, 10, 10});
  collider_->Refresh();
  world_.Steps(2);
  EXPECT_EQ(world_.Hits(close), 1);
  EXPECT_EQ(world_.Hits(far), 1);
  // Shrunk so that the far one is outside, and grown again: it entered anew.
  field_->transform().set_local_scale({2, 2, 2});
  collider_->Refresh();
  world_.Steps(2);
  field_->transform().set_local_scale({10, 10, 10});
  collider_->Refresh();
  world_.Steps(2);
  EXPECT_EQ(world_.Hits(close), 1);
  EXPECT_EQ(world_.Hits(far), 2);
}

TEST_F(ContactFieldTest, ItsDamageIsTheAuthoredHundred) {
  GameObject* e = world_.Enemy("EnemyRanged", {0, 3});
  const int before = e->Get<Enemy>()->currentHealth;
  Switch(true);
  world_.Steps(1);
  const int lost = before - e->Get<Enemy>()->currentHealth;
  EXPECT_TRUE(lost == 100 || lost == 200) << lost << ": 100, or doubled by a critical hit";
  EXPECT_EQ(field_->Get<sentuhColliderIniDestroy>()->damage, 100);
}

}  // namespace
}  // namespace emberfall::test
