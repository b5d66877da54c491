// Scene objects: transforms through a parent chain, re-parenting, child lookups, component
// lookups by type.

#include "platform/core/game_object.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "support/probe_behaviour.h"

namespace emberfall {
namespace {

// Checks how scene objects built in a World combine their transforms, move between parents, and
// are found by name, tag, path or component type. The two fixtures give each test its own World,
// while registered types live in a registry shared by the whole process. Transform tests set local
// values on a chain and compare the world values with hand-worked ones. Lookup tests add
// components by registered name, then ask for them by class several times, so that both a first
// answer and a remembered one are checked.
void ExpectNear(Vec3 got, Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

class GameObjectTest : public ::testing::Test {
 protected:
  // Runs once per test, so registration has to put up with being repeated. The member world_ is
  // already constructed when this body runs.
  GameObjectTest() { test::RegisterProbeTypes(); }
  World world_;
};

// Scale applies first, then rotation, then position. For arm, (1,0,0) doubles to (2,0,0), turns to
// (0,2,0) and shifts to (10,2,0). Hand sits at (1,1,0) in root's space, which becomes (2,2,0),
// then (-2,2,0), then (8,2,0).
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
  // A direction takes the rotation but not the scale, so its length stays 1 although the chain
  // scales by 2.
  ExpectNear(hand->transform().right(), {0, 1, 0}, "right");

  const Vec3 p{3, -4, 0};
  ExpectNear(hand->transform().InverseTransformPoint(hand->transform().TransformPoint(p)), p, "round trip");
  // Setting a world position has to be turned back into a local one through both parents; the next
  // line reads it forward again.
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
  // To stay at (1,1,0), b needs local position (0.5,2,0) and local scale 0.5: doubled that is
  // (1,4,0), turned (-4,1,0), and shifted by 5 it is (1,1,0) again.
  b->SetParent(a, true);
  ExpectNear(b->transform().position(), {1, 1, 0}, "kept");
  ExpectNear(b->transform().lossy_scale(), Vec3(1), "scale kept");
  EXPECT_EQ(b->parent(), a);
  EXPECT_EQ(a->child(0), b);
  EXPECT_EQ(a->child(1), nullptr);

  b->SetParent(nullptr, false);
  EXPECT_EQ(a->children().size(), 0u);
  // Compares two readings of b rather than a fixed number, so it pins only that nothing of a's
  // transform is still applied.
  ExpectNear(b->transform().position(), b->transform().local_position(), "a root's world is its local");
}

TEST_F(GameObjectTest, SetParentUnderAnInactiveObjectDeactivatesAndHidesIt) {
  GameObject* hidden = world_.CreateObject("Hidden");
  hidden->SetActive(false);
  GameObject* o = world_.CreateObject("Enemy");
  o->set_tag("Enemy");
  o->SetParent(hidden);
  // The object's own flag is untouched by the move; only the combined state follows the parent.
  // That is why detaching it below makes the tag lookup find it again without a SetActive call.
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
  // Unlike FindChild with a plain name, this search goes deeper than direct children: once the
  // probe is added, it is found on the grandchild.
  EXPECT_EQ(rig->GetInChildren<test::Probe>(), nullptr);
  test::Probe* p = gun->Add<test::Probe>();
  EXPECT_EQ(rig->GetInChildren<test::Probe>(), p);
}

// Component lookups remember each dynamic type's cast: these are the shapes where a remembered
// answer could go wrong (a base asked for, a second base at an offset, a miss, a name registered
// again for another class, another thread).
class LookupBase : public Behaviour {};
class LookupDerived : public LookupBase {};
class LookupOther : public Behaviour {};
struct LookupMixin {
  virtual ~LookupMixin() = default;
  // A value to read through the looked-up pointer: a pointer that missed its base offset would be
  // unlikely to show 42.
  int mark = 42;
};
class LookupMixed : public LookupMixin, public Behaviour {};  // its Component lies past the mixin
class LookupFirst : public Behaviour {};
class LookupSecond : public Behaviour {};

class ComponentLookupTest : public GameObjectTest {
 protected:
  ComponentLookupTest() {
    // The static makes registration happen once per process although the fixture is built for each
    // test. LookupFirst and LookupSecond are left out because their test registers them itself,
    // under one shared name.
    static const bool done = [] {
      TypeRegistry& r = TypeRegistry::Get();
      r.Register<LookupBase>("LookupBase");
      r.Register<LookupDerived>("LookupDerived");
      r.Register<LookupOther>("LookupOther");
      r.Register<LookupMixed>("LookupMixed");
      return true;
    }();
    (void)done;
  }
  template <class T>
  T* Add(GameObject& o, const char* type) {
    // The result of Find is dereferenced at once, so the name must be registered beforehand. The
    // cast gives null if the registry built some other class, which the callers' ASSERT_TRUE
    // catches.
    return dynamic_cast<T*>(world_.AddComponent(o, *TypeRegistry::Get().Find(type)));
  }
};

TEST_F(ComponentLookupTest, TheSameAnswersAsDynamicCastOnEveryAskAfterTheFirst) {
  GameObject* o = world_.CreateObject("Looked up");
  GameObject* plain = world_.CreateObject("Plain");
  // The order of these additions matters: LookupOther goes first, so it is the answer when plain
  // Behaviour is asked for.
  LookupOther* other = Add<LookupOther>(*o, "LookupOther");
  LookupDerived* derived = Add<LookupDerived>(*o, "LookupDerived");
  LookupMixed* mixed = Add<LookupMixed>(*o, "LookupMixed");
  ASSERT_TRUE(other && derived && mixed);
  Add<LookupBase>(*plain, "LookupBase");
  for (int ask = 0; ask < 3; ++ask) {  // the first ask fills what is remembered, the others use it
    SCOPED_TRACE(ask);
    EXPECT_EQ(o->Get<LookupOther>(), other);
    EXPECT_EQ(o->Get<LookupBase>(), derived) << "a base finds the derived component";
    EXPECT_EQ(o->Get<LookupDerived>(), derived);
    EXPECT_EQ(o->Get<Behaviour>(), other) << "the first of several that qualify";
    EXPECT_EQ(o->Get<LookupMixin>(), static_cast<LookupMixin*>(mixed)) << "a base at an offset";
    EXPECT_EQ(o->Get<LookupMixin>()->mark, 42);
    EXPECT_EQ(o->Get<LookupMixed>(), mixed);
    EXPECT_EQ(plain->Get<LookupDerived>(), nullptr) << "a base is not its derived type";
    EXPECT_EQ(plain->Get<LookupMixin>(), nullptr);
    EXPECT_NE(plain->Get<LookupBase>(), nullptr);
  }
  LookupMixin* elsewhere = nullptr;
  // The join comes before `elsewhere` is read, so the write made through the reference capture has
  // finished by then.
  std::thread([&] { elsewhere = o->Get<LookupMixin>(); }).join();
  EXPECT_EQ(elsewhere, static_cast<LookupMixin*>(mixed)) << "another thread";
}

TEST_F(ComponentLookupTest, ANameRegisteredAgainForAnotherClassIsLookedUpAsThatClass) {
  TypeRegistry& r = TypeRegistry::Get();
  r.Register<LookupFirst>("LookupSwapped");
  GameObject* a = world_.CreateObject("A");
  ASSERT_TRUE(Add<LookupFirst>(*a, "LookupSwapped"));
  // Both a hit and a miss are asked for before the name changes hands, so stale answers would
  // exist if they were remembered by registry slot alone.
  EXPECT_NE(a->Get<LookupFirst>(), nullptr);
  EXPECT_EQ(a->Get<LookupSecond>(), nullptr);
  r.Register<LookupSecond>("LookupSwapped");  // same name, same registry slot, another class
  GameObject* b = world_.CreateObject("B");
  ASSERT_TRUE(Add<LookupSecond>(*b, "LookupSwapped"));
  EXPECT_EQ(b->Get<LookupFirst>(), nullptr);
  EXPECT_NE(b->Get<LookupSecond>(), nullptr);
  // The older object keeps its original class after the name is reused, so its answers must not
  // switch to those of b.
  EXPECT_NE(a->Get<LookupFirst>(), nullptr);
  EXPECT_EQ(a->Get<LookupSecond>(), nullptr);
}

}  // namespace
}  // namespace emberfall
