// Scene objects: transforms through a parent chain, re-parenting, child lookups.

#include "platform/core/game_object.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "support/probe_behaviour.h"

namespace emberfall {
namespace {

void ExpectNear(Vec3 got, Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

class GameObjectTest : public ::testing::Test {
 protected:
  GameObjectTest() { test::RegisterProbeTypes(); }
  World world_;
};

TEST_F(GameObjectTest, WorldPositionComposesParentScaleRotationAndPosition) {
  GameObject* root = world_.CreateObject("Root");
  GameObject* arm = world_.CreateObject("Arm", root);
  GameObject* hand = world_.CreateObject("Hand", arm);
  root->transform().set_local_position({10, 0, 0});
  root->transform().set_local_rotation(RotationZ(90));
  root->transform().set_local_scale(Vec3(2));
  arm->transform().set_local_position({1, 0, 0});
  hand->transform().set_local_position({0, 1, 0});

  ExpectNear(arm->transform().position(), {10, 2, 0}, "arm");
  ExpectNear(hand->transform().position(), {8, 2, 0}, "hand");
  EXPECT_NEAR(ZDegrees(hand->transform().rotation()), 90, 1e-4);
  ExpectNear(hand->transform().lossy_scale(), Vec3(2), "scale");
  ExpectNear(hand->transform().right(), {0, 1, 0}, "right");

  const Vec3 p{3, -4, 0};
  ExpectNear(hand->transform().InverseTransformPoint(hand->transform().TransformPoint(p)), p, "round trip");
  hand->transform().set_position({0, 0, 0});
  ExpectNear(hand->transform().position(), {0, 0, 0}, "set_position through the chain");
}

TEST_F(GameObjectTest, HalfTurnAboutYMirrorsX) {
  GameObject* o = world_.CreateObject("Sprite");
  GameObject* child = world_.CreateObject("Child", o);
  child->transform().set_local_position({1, 0, 0});
  o->transform().set_local_rotation(RotationEuler({0, 180, 0}));
  ExpectNear(child->transform().position(), {-1, 0, 0}, "mirrored");
  ExpectNear(EulerDegrees(RotationEuler({10, 20, 30})), {10, 20, 30}, "euler round trip");
}

TEST_F(GameObjectTest, SetParentKeepsTheWorldTransformWhenAsked) {
  GameObject* a = world_.CreateObject("A");
  GameObject* b = world_.CreateObject("B");
  a->transform().set_local_position({5, 0, 0});
  a->transform().set_local_rotation(RotationZ(90));
  a->transform().set_local_scale(Vec3(2));
  b->transform().set_local_position({1, 1, 0});
  b->SetParent(a, true);
  ExpectNear(b->transform().position(), {1, 1, 0}, "kept");
  ExpectNear(b->transform().lossy_scale(), Vec3(1), "scale kept");
  EXPECT_EQ(b->parent(), a);
  EXPECT_EQ(a->child(0), b);
  EXPECT_EQ(a->child(1), nullptr);

  b->SetParent(nullptr, false);
  EXPECT_EQ(a->children().size(), 0u);
  ExpectNear(b->transform().position(), b->transform().local_position(), "a root's world is its local");
}

TEST_F(GameObjectTest, SetParentUnderAnInactiveObjectDeactivatesAndHidesIt) {
  GameObject* hidden = world_.CreateObject("Hidden");
  hidden->SetActive(false);
  GameObject* o = world_.CreateObject("Enemy");
  o->set_tag("Enemy");
  o->SetParent(hidden);
  EXPECT_TRUE(o->active_self());
  EXPECT_FALSE(o->active_in_hierarchy());
  EXPECT_EQ(world_.FindWithTag("Enemy"), nullptr);
  o->SetParent(nullptr);
  EXPECT_EQ(world_.FindWithTag("Enemy"), o);
}

TEST_F(GameObjectTest, FindChildByNameOrPathAndPathFromTheRoot) {
  GameObject* rig = world_.CreateObject("Rig");
  GameObject* body = world_.CreateObject("Body", rig);
  GameObject* gun = world_.CreateObject("Titik Menembak", body);
  EXPECT_EQ(rig->FindChild("Body"), body);
  EXPECT_EQ(rig->FindChild("Body/Titik Menembak"), gun);
  EXPECT_EQ(rig->FindChild("Titik Menembak"), nullptr) << "only direct children by plain name";
  EXPECT_EQ(rig->FindChild("Body/Nope"), nullptr);
  EXPECT_EQ(gun->Path(), "Rig/Body/Titik Menembak");
  EXPECT_EQ(&gun->root(), rig);
  EXPECT_EQ(rig->GetInChildren<test::Probe>(), nullptr);
  test::Probe* p = gun->Add<test::Probe>();
  EXPECT_EQ(rig->GetInChildren<test::Probe>(), p);
}

}  // namespace
}  // namespace emberfall
