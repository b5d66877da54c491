// The world: the frame order as behaviours see it, destruction, handles, template copies, the
// tag index and the other lookups, and scene loads with surviving objects.

#include "platform/core/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/data_loader.h"
#include "support/probe_behaviour.h"

namespace emberfall {
namespace {

using test::Probe;
using test::RegisterProbeTypes;
using test::TempDataDir;
using Lines = std::vector<std::string>;

// Held as the first member of WorldTest, so its constructor runs before the loader and the world
// are built: the probe types are registered and the probe's shared state is reset before anything
// can create a Probe.
struct ProbeTypes {
  ProbeTypes() {
    RegisterProbeTypes();
    Probe::Reset();
  }
};

// Gives each test its own data directory, loader and world, while the probe's log and hooks are
// static and shared by the whole process. The destructor body runs before the members are
// destroyed, so Probe::Reset comes first and the world goes after it. That order matters because
// hooks set by a test capture its locals by reference, and those are already gone by then.
class WorldTest : public ::testing::Test {
 protected:
  // The world keeps a pointer to loader_. That works because loader_ is declared before world_: it
  // is built earlier and destroyed later.
  WorldTest() { world_.set_data(&loader_); }
  ~WorldTest() override { Probe::Reset(); }

  /// A scene object carrying a probe.
  GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
    GameObject* o = world_.CreateObject(name, parent);
    o->Add<Probe>();
    return o;
  }
  /// The log since the last call.
  Lines TakeLog() {
    // A moved-from vector has an unspecified content, so the clear() that follows is what
    // guarantees an empty log for the next call.
    Lines lines = std::move(Probe::Log());
    Probe::Log().clear();
    return lines;
  }
  // Writes the JSON under the name that the loader looks up, then asks the loader for it. The
  // result is the template itself, not a scene object; a test has to Spawn it to get something
  // that ticks.
  GameObject* LoadTemplate(const std::string& name, const std::string& json) {
    data_.Write("templates/" + name + ".json", json);
    return loader_.Template(world_, name);
  }
  static std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
    std::vector<std::string> names;
    for (GameObject* o : objects) names.push_back(o->name());
    return names;
  }

  // The order of these four members is also their order of construction. loader_ takes its path
  // from data_, and world_ comes last so that it is destroyed while the loader and the directory
  // still exist.
  ProbeTypes types_;
  TempDataDir data_;
  DataLoader loader_{data_.path()};
  World world_;
};

constexpr float kStep = 0.02f;  // one frame of this length runs exactly one fixed step

// ---- the frame order ----

TEST_F(WorldTest, FirstFrameRunsCreationStartPhysicsFrameAndLateInOrder) {
  GameObject* a = Make("A");
  EXPECT_EQ(TakeLog(), (Lines{"A.create", "A.enable"})) << "creation runs when the behaviour is added";
  world_.Frame(kStep);
  EXPECT_EQ(TakeLog(), (Lines{"A.start", "A.physics", "A.frame", "A.late"}));
  world_.Frame(kStep);
  EXPECT_EQ(TakeLog(), (Lines{"A.physics", "A.frame", "A.late"})) << "the start step runs once";
  // The request comes between frames, so the next frame gives A no physics, frame or late tick,
  // just the destruction at its end.
  world_.Destroy(a);
  world_.Frame(kStep);
  EXPECT_EQ(TakeLog(), (Lines{"A.destroyed"}));
  world_.Frame(kStep);
  EXPECT_EQ(TakeLog(), Lines{});
}

// One frame in which every kind of step happens: physics, frame ticks (one of which spawns),
// a sequence resuming, a repeating call and a delayed destruction falling due, late ticks and
// the destruction taking effect.
TEST_F(WorldTest, OneFrameRunsItsStepsInTheDocumentedOrder) {
  LoadTemplate("Spark", R"({"name": "Spark", "components": [{"type": "Probe"}]})");
  // Captured by reference in the start hook below and assigned after the hook is set. This works
  // because the hook first runs inside Frame, when b already points to B.
  GameObject* b = nullptr;
  int a_frames = 0;
  Probe::On("A.start", [&](Probe& p) {
    // The lambda has no captures and takes the probe as a parameter on purpose. A coroutine keeps
    // its parameters in its own frame, but captures stay in the lambda object, a temporary that is
    // gone by the time the sequence resumes after the wait. The body runs up to its first co_await
    // within StartSequence, which is why "sequence began" is logged before B starts.
    p.world().StartSequence(p, [](Probe& self) -> Sequence {
      self.Note("sequence began");
      co_await Wait(0.05f);
      self.Note("sequence resumed");
    }(p));
    // First due at 0.02 + 0.05 = 0.07 and then a second later, so the few frames of this test see
    // a single repeat.
    p.world().InvokeRepeating(
        p, [self = &p] { self->Note("repeat"); }, 0.05f, 1.0f);
    p.world().Destroy(b, 0.05f);
  });
  Probe::On("A.frame", [&](Probe& p) {
    // The fourth frame tick falls at time 0.08, the first frame past 0.07. The spawn therefore
    // shares a frame with the resumed sequence, the repeating call and the delayed destruction.
    if (++a_frames == 4) p.world().Spawn(*loader_.Template(world_, "Spark"));
  });
  Make("A");
  b = Make("B");
  world_.Frame(kStep);  // time 0.02: both start; the waits fall due at 0.07
  EXPECT_EQ(TakeLog(),
            (Lines{"A.create", "A.enable", "B.create", "B.enable", "A.start", "A.sequence began", "B.start",
                   "A.physics", "B.physics", "A.frame", "B.frame", "A.late", "B.late"}));
  // These frames end at 0.04 and 0.06, both short of 0.07, so nothing falls due in them and their
  // log is dropped.
  world_.Frame(kStep);
  world_.Frame(kStep);
  TakeLog();
  world_.Frame(kStep);  // time 0.08
  // B still gets its frame tick because delays are served after the frame ticks, but it gets no
  // late tick because its destruction was requested just before those. Spark is created in the
  // middle of A's tick and has no other line in this frame.
  EXPECT_EQ(TakeLog(), (Lines{"A.physics", "B.physics", "A.frame", "Spark.create", "Spark.enable", "B.frame",
                              "A.sequence resumed", "A.repeat", "A.late", "B.destroyed"}));
  world_.Frame(kStep);
  EXPECT_EQ(TakeLog(), (Lines{"Spark.start", "A.physics", "Spark.physics", "A.frame", "Spark.frame", "A.late",
                              "Spark.late"}));
}

TEST_F(WorldTest, BehaviourSpawnedDuringATickIsCreatedAtOnceAndStartsBeforeItsFirstTick) {
  LoadTemplate("Spark", R"({"name": "Spark", "components": [{"type": "Probe"}]})");
  Probe::On("A.frame", [&](Probe& p) {
    // The hook removes itself, so the second frame does not spawn another copy.
    Probe::On("A.frame", nullptr);
    p.world().Spawn(*loader_.Template(world_, "Spark"), Vec3(1, 2, 0), RotationZ(0));
    // Logged after Spark.create and Spark.enable, which shows that Spawn runs both before it
    // returns.
    p.Note("spawned");
  });
  Make("A");
  world_.Frame(kStep);
  EXPECT_EQ(TakeLog(), (Lines{"A.create", "A.enable", "A.start", "A.physics", "A.frame", "Spark.create",
                              "Spark.enable", "A.spawned", "A.late"}))
      << "the copy takes no tick of any kind in the frame it was spawned in";
  world_.Frame(kStep);
  EXPECT_EQ(TakeLog(), (Lines{"Spark.start", "A.physics", "Spark.physics", "A.frame", "Spark.frame", "A.late",
                              "Spark.late"}));
}

TEST_F(WorldTest, SpawnedFromAPhysicsTickWaitsForTheNextFrameToStart) {
  LoadTemplate("Spark", R"({"name": "Spark", "components": [{"type": "Probe"}]})");
  Probe::On("A.physics", [&](Probe& p) {
    Probe::On("A.physics", nullptr);
    p.world().Spawn(*loader_.Template(world_, "Spark"));
  });
  Make("A");
  // The spawn happens in the first of the two fixed steps. The second step, the frame tick and the
  // late tick of the same frame all pass the copy by, since it has not started yet.
  world_.Frame(2 * kStep);  // two fixed steps
  EXPECT_EQ(TakeLog(), (Lines{"A.create", "A.enable", "A.start", "A.physics", "Spark.create", "Spark.enable",
                              "A.physics", "A.frame", "A.late"}));
  world_.Frame(kStep);
  EXPECT_EQ(TakeLog()[0], "Spark.start");
}

// ---- destruction ----

TEST_F(WorldTest, DestructionRequestSilencesTheObjectAtOnceAndTakesEffectAtTheEndOfTheFrame) {
  GameObject* b = nullptr;
  Probe::On("A.frame", [&](Probe& p) { p.world().Destroy(b); });
  Make("A");
  b = Make("B");
  GameObject* child = Make("BChild", b);
  const size_t count = world_.object_count();
  world_.Frame(kStep);
  const Lines log = TakeLog();
  // The lines before these four are the creation, start and physics lines of the three objects.
  // Just the end of the log depends on the request.
  const Lines tail(log.end() - 4, log.end());
  EXPECT_EQ(tail, (Lines{"A.frame", "A.late", "B.destroyed", "BChild.destroyed"}))
      << "B was asked to go during A's frame tick: no frame or late tick for it or its child";
  // Destroying B takes its child along, so two objects go. The parent is reported before the
  // child.
  EXPECT_EQ(world_.object_count(), count - 2);
  (void)child;
}

TEST_F(WorldTest, DestroyedObjectTakesNoCallbackWhenItsParentIsDeactivated) {
  GameObject* parent = Make("Parent");
  GameObject* child = Make("Child", parent);
  world_.Frame(kStep);
  TakeLog();
  // From the request on, the child is silent: switching its parent off logs a disable line for the
  // parent alone. The child's one remaining callback is the destruction at the end of the frame.
  world_.Destroy(child);
  parent->SetActive(false);
  world_.Frame(kStep);
  EXPECT_EQ(TakeLog(), (Lines{"Parent.disable", "Child.destroyed"}));
}

TEST_F(WorldTest, DelayedDestructionCountsScaledSecondsAndKeepsTheEarliestRequest) {
  GameObject* a = Make("A");
  world_.Frame(kStep);  // time 0.02
  // Due at 0.12. The next request would be due at 0.52 and changes nothing, while the third, at
  // 0.07, replaces this one.
  world_.Destroy(a, 0.1f);
  world_.Destroy(a, 0.5f);   // later than the first: dropped
  world_.Destroy(a, 0.05f);  // earlier: this one counts, due at 0.07
  world_.Frame(kStep);
  world_.Frame(kStep);
  EXPECT_FALSE(a->destroy_requested());
  world_.clock().time_scale = 0;
  // Thirty frames of 0.02 are 0.6 unscaled seconds, longer than the longest delay asked for. A
  // delay counted in unscaled time would have run out here.
  for (int i = 0; i < 30; ++i) world_.Frame(kStep);
  EXPECT_FALSE(a->destroy_requested()) << "at time scale 0 the delay stands still";
  world_.clock().time_scale = 1;
  Handle<GameObject> handle = a;
  TakeLog();
  world_.Frame(kStep);  // time 0.08
  // A still takes its physics and frame ticks, because the delay is served after them in the frame
  // that reaches 0.08.
  EXPECT_EQ(TakeLog(), (Lines{"A.physics", "A.frame", "A.destroyed"}))
      << "due in the timer step: no late tick";
  EXPECT_FALSE(handle);
}

TEST_F(WorldTest, TemplateCannotBeDestroyed) {
  GameObject* spark = LoadTemplate("Spark", R"({"name": "Spark", "components": [{"type": "Probe"}]})");
  // Set up after the template is loaded, so the single error counted below comes from the refused
  // Destroy.
  test::LogCapture log;
  world_.Destroy(spark);
  world_.Frame(kStep);
  EXPECT_EQ(loader_.Template(world_, "Spark"), spark);
  EXPECT_FALSE(spark->destroy_requested());
  EXPECT_EQ(log.errors().size(), 1u);
}

// ---- handles ----

TEST_F(WorldTest, HandleReportsDestroyedAndAReusedSlotDoesNotReviveIt) {
  GameObject* a = Make("A");
  Probe* probe = a->Get<Probe>();
  Handle<GameObject> object = a;
  Handle<Probe> component = probe;
  // Read while the object is alive, because a and probe dangle once the frame has ended. Both the
  // object and its component occupy entity slots, and either one may be reused.
  const uint32_t freed[] = {a->entity_index(), probe->entity_index()};

  world_.Destroy(a);
  EXPECT_EQ(object.get(), a) << "the object exists until the end of the frame";
  EXPECT_TRUE(a->destroy_requested());
  world_.Frame(kStep);
  EXPECT_FALSE(object);
  EXPECT_EQ(component.get(), nullptr);
  EXPECT_TRUE(object.was_set());

  // New objects take the freed slots; the old handles must still say "destroyed".
  std::vector<GameObject*> fresh;
  bool reused = false;
  // Stops at the first object or probe that lands in a freed slot, and gives up after four. The
  // assertion after the loop keeps the test from passing when no slot was reused, since the old
  // handles would then prove nothing.
  for (int i = 0; i < 4 && !reused; ++i) {
    GameObject* o = Make("New");
    fresh.push_back(o);
    for (uint32_t slot : freed)
      reused = reused || o->entity_index() == slot || o->Get<Probe>()->entity_index() == slot;
  }
  ASSERT_TRUE(reused) << "the test needs a slot to be reused";
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  // The same slot now serves a new handle while the old handle to it stays empty, so a handle must
  // tell apart the successive users of a slot.
  for (GameObject* o : fresh) EXPECT_EQ(Handle<GameObject>(o).get(), o);

  Handle<GameObject> never;
  EXPECT_FALSE(never);
  // was_set separates the two kinds of empty handle: true for one whose target was destroyed,
  // false for one that never had a target.
  EXPECT_FALSE(never.was_set());
}

TEST_F(WorldTest, ReferenceFieldReportsItsTargetDestroyed) {
  GameObject* a = Make("A");
  GameObject* b = Make("B");
  a->Get<Probe>()->peer = b->Get<Probe>();
  a->Get<Probe>()->target = b;
  world_.Destroy(b);
  world_.Frame(kStep);
  EXPECT_FALSE(a->Get<Probe>()->peer);
  EXPECT_FALSE(a->Get<Probe>()->target);
}

// ---- template copies ----

class TemplateCopyTest : public WorldTest {
 protected:
  // Spark is loaded before Rig because Rig's second entry in "targets" refers to it. Paths in
  // "ref" start at the root of the template, not at the object that holds the component: "." on
  // Gun means Rig. A field that holds a Probe handle takes the probe of the object its path names,
  // so "Gun/Muzzle" gives Muzzle's probe.
  void SetUp() override {
    LoadTemplate("Spark", R"({"name": "Spark", "components": [{"type": "Probe"}]})");
    rig_ = LoadTemplate("Rig", R"({
      "name": "Rig", "tag": "Enemy", "scale": 2,
      "components": [{"type": "Probe", "value": 3,
                      "target": {"ref": "Gun"}, "peer": {"ref": "Gun/Muzzle"},
                      "targets": [{"ref": "."}, {"template": "Spark"}]}],
      "children": [
        {"name": "Gun", "position": [1, 0], "components": [{"type": "Probe", "target": {"ref": "."}}],
         "children": [{"name": "Muzzle", "components": [{"type": "Probe"}]}]}
      ]})");
    ASSERT_NE(rig_, nullptr);
  }
  GameObject* rig_ = nullptr;
};

// Follows each reference of Rig into a copy. A target inside the template's tree is replaced by
// its counterpart in the new tree, and a target outside it is kept as it is.
TEST_F(TemplateCopyTest, ReferencesInsideTheTemplatePointIntoTheCopy) {
  GameObject* copy = world_.Spawn(*rig_, Vec3(5, 5, 0), RotationZ(90));
  ASSERT_NE(copy, rig_);
  EXPECT_FALSE(copy->is_template());
  GameObject* gun = copy->FindChild("Gun");
  GameObject* muzzle = copy->FindChild("Gun/Muzzle");
  ASSERT_TRUE(gun && muzzle);
  const Probe* root = copy->Get<Probe>();
  EXPECT_EQ(root->target.get(), gun);
  EXPECT_EQ(root->peer.get(), muzzle->Get<Probe>());
  ASSERT_EQ(root->targets.size(), 2u);
  EXPECT_EQ(root->targets[0].get(), copy);
  EXPECT_EQ(root->targets[1].get(), loader_.Template(world_, "Spark"))
      << "a reference out of the template stays";
  EXPECT_EQ(gun->Get<Probe>()->target.get(), copy);
  // The template itself is unchanged.
  EXPECT_EQ(rig_->Get<Probe>()->target.get(), rig_->FindChild("Gun"));

  EXPECT_EQ(copy->tag(), "Enemy");
  EXPECT_EQ(world_.FindWithTag("Enemy"), copy) << "the template is not in the tag index, the copy is";
  // Spawn's arguments replace the root's position and rotation, but the template's scale of 2
  // stays. Gun's local (1, 0) becomes (2, 0) by the scale, (0, 2) by the turn and (5, 7) by the
  // offset.
  const Vec3 gun_at = gun->transform().position();
  EXPECT_NEAR(gun_at.x, 5, 1e-5);
  EXPECT_NEAR(gun_at.y, 7, 1e-5);  // (1, 0) scaled by 2 and turned by 90 degrees
}

// Spawn copies the template object as it stands in memory, not the JSON it was loaded from.
// Changes made to the template at run time therefore reach later copies, and copies made before
// the change share nothing with it.
TEST_F(TemplateCopyTest, CopyTakesTheTemplatesCurrentValues) {
  GameObject* arena = world_.CreateObject("Arena");
  GameObject* first = world_.Spawn(*rig_);
  Probe* original = rig_->Get<Probe>();
  original->value = 9;
  original->target = arena;  // a scene object: copies keep pointing at it
  original->text = "changed";
  rig_->transform().set_local_scale(Vec3(3));
  rig_->FindChild("Gun")->SetActive(false);
  GameObject* second = world_.Spawn(*rig_);

  EXPECT_EQ(second->Get<Probe>()->value, 9);
  EXPECT_EQ(second->Get<Probe>()->target.get(), arena);
  EXPECT_EQ(second->Get<Probe>()->text, "changed");
  EXPECT_EQ(second->transform().local_scale(), Vec3(3));
  EXPECT_FALSE(second->FindChild("Gun")->active_in_hierarchy());
  // Earlier copies keep what they were given.
  EXPECT_EQ(first->Get<Probe>()->value, 3);
  EXPECT_EQ(first->Get<Probe>()->target.get(), first->FindChild("Gun"));
  EXPECT_EQ(first->transform().local_scale(), Vec3(2));
}

TEST_F(TemplateCopyTest, DisabledBehaviourInTheTemplateIsDisabledInTheCopy) {
  // Disabling a behaviour stops that behaviour alone. Gun stays active, so Muzzle below it still
  // ticks, unlike after SetActive(false) on Gun.
  rig_->FindChild("Gun")->Get<Probe>()->enabled = false;
  GameObject* copy = world_.Spawn(*rig_);
  world_.Frame(kStep);
  const Lines log = TakeLog();
  EXPECT_FALSE(copy->FindChild("Gun")->Get<Probe>()->enabled);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Gun.frame"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Muzzle.frame"), 1);
}

TEST_F(TemplateCopyTest, TemplateTakesNoCallbacksAndCopiesAreCreatedParentFirst) {
  EXPECT_EQ(TakeLog(), Lines{}) << "loading a template creates no behaviour";
  world_.Spawn(*rig_);
  // Each object is created and enabled before the walk goes down to its child, so a parent's
  // creation step runs before those of its descendants.
  EXPECT_EQ(TakeLog(), (Lines{"Rig.create", "Rig.enable", "Gun.create", "Gun.enable", "Muzzle.create",
                              "Muzzle.enable"}));
  world_.Frame(kStep);
  const Lines log = TakeLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Rig.frame"), 1) << "only the copy ticks";
}

// Starting runs the other way round from creation: children come before their parent. The root has
// two probes and so logs two lines, and the first copy finishes its whole tree before the second
// begins.
TEST_F(TemplateCopyTest, CopiesStartChildrenFirstAndSiblingsInTreeOrder) {
  GameObject* squad = LoadTemplate("Squad", R"({
    "name": "Squad", "components": [{"type": "Probe"}, {"type": "Probe"}],
    "children": [
      {"name": "Left", "components": [{"type": "Probe"}],
       "children": [{"name": "L1", "components": [{"type": "Probe"}]},
                    {"name": "L2", "components": [{"type": "Probe"}]}]},
      {"name": "Right", "components": [{"type": "Probe"}]}
    ]})");
  ASSERT_NE(squad, nullptr);
  world_.Spawn(*squad);
  world_.Spawn(*squad, Vec3(3, 0, 0), RotationZ(0));
  world_.Frame(kStep);
  Lines starts;
  // ".start" has six characters. The size test comes first because size() - 6 is unsigned and
  // would wrap round for a shorter line.
  for (const std::string& line : TakeLog())
    if (line.size() > 6 && line.compare(line.size() - 6, 6, ".start") == 0) starts.push_back(line);
  const Lines one = {"L1.start", "L2.start", "Left.start", "Right.start", "Squad.start", "Squad.start"};
  Lines both = one;
  both.insert(both.end(), one.begin(), one.end());
  EXPECT_EQ(starts, both);
}

// A tree large enough that a lookup of the wrong copy, or of none, shows: every child refers to
// the next one and to the probe of the one before.
TEST_F(TemplateCopyTest, EveryInternalReferenceOfALargeTreePointsIntoTheCopy) {
  constexpr int kChildren = 48;
  std::string json =
      R"({"name": "Chain", "components": [{"type": "Probe", "target": {"ref": "N0"}}], "children": [)";
  // The children form a ring. N0 targets N1 and N47 targets N0; the peer of N0 is (0 + 48 - 1) %
  // 48 = 47. Adding kChildren before the modulo keeps the left side from going negative, where %
  // would give -1 for i = 0.
  for (int i = 0; i < kChildren; ++i) {
    json += i ? "," : "";
    json += R"({"name": "N)" + std::to_string(i) +
            R"(", "components": [{"type": "Probe", "target": {"ref": "N)" +
            std::to_string((i + 1) % kChildren) + R"("}, "peer": {"ref": "N)" +
            std::to_string((i + kChildren - 1) % kChildren) +
            R"("}, "targets": [{"ref": "."}, {"template": "Spark"}]}]})";
  }
  json += "]}";
  GameObject* chain = LoadTemplate("Chain", json);
  ASSERT_NE(chain, nullptr);
  GameObject* spark = loader_.Template(world_, "Spark");

  GameObject* copy = world_.Spawn(*chain);
  ASSERT_EQ(copy->children().size(), static_cast<size_t>(kChildren));
  // The root targets N0, the first child, so this also relies on a copy keeping its children in
  // the template's order.
  EXPECT_EQ(copy->Get<Probe>()->target.get(), copy->children()[0]);
  for (int i = 0; i < kChildren; ++i) {
    SCOPED_TRACE("N" + std::to_string(i));
    const Probe* probe = copy->children()[i]->Get<Probe>();
    EXPECT_EQ(probe->target.get(), copy->children()[(i + 1) % kChildren]);
    EXPECT_EQ(probe->peer.get(), copy->children()[(i + kChildren - 1) % kChildren]->Get<Probe>());
    ASSERT_EQ(probe->targets.size(), 2u);
    EXPECT_EQ(probe->targets[0].get(), copy);
    EXPECT_EQ(probe->targets[1].get(), spark);
    EXPECT_EQ(chain->children()[i]->Get<Probe>()->target.get(), chain->children()[(i + 1) % kChildren])
        << "the template keeps its own references";
  }
}

// ---- copies of fields that are not plain members ----

/// A component that keeps some of its fields in a part of its own on the heap, outside the
/// component's bytes.
class Boxed : public Component {
 public:
  // Lives on the heap, so its distance from the owning component differs from one instance to the
  // next. These fields can't be reached by a fixed place within the component.
  struct Part {
    int depth = 0;
    std::vector<Handle<GameObject>> marks;
  };
  // Lists one field inside the component and two reached through part. Called on a copy, it gives
  // the addresses in the copy's own part. It dereferences part, which therefore must not be null;
  // the member's initializer creates it along with the component.
  void Fields(FieldList& f) override {
    f.Add("own", own);
    f.Add("depth", part->depth);
    f.Add("marks", part->marks);
  }
  int own = 0;
  std::unique_ptr<Part> part = std::make_unique<Part>();
};

/// A behaviour with a list of entries that hold references.
class Linked : public Behaviour {
 public:
  // An entry of the list with a Fields method of its own, so that the handles inside each entry
  // can be read from JSON and redirected in a copy. The weight serves to check that entries keep
  // their order.
  struct Link {
    Handle<GameObject> to;
    Handle<Probe> probe;
    int weight = 0;
    void Fields(FieldList& f) {
      f.Add("to", to);
      f.Add("probe", probe);
      f.Add("weight", weight);
    }
  };
  void Fields(FieldList& f) override { f.AddStructs("links", links); }
  std::vector<Link> links;
};

class FieldCopyTest : public TemplateCopyTest {
 protected:
  FieldCopyTest() {
    // The constructor runs for each test, but the type registry is shared by the whole process.
    // The static local makes the two registrations happen once, before the first test of this
    // fixture loads a template naming these types.
    static const bool registered = [] {
      TypeRegistry::Get().Register<Boxed>("Boxed");
      TypeRegistry::Get().Register<Linked>("Linked");
      return true;
    }();
    (void)registered;
  }
};

TEST_F(FieldCopyTest, FieldsHeldOutsideTheComponentAreCopiedIntoTheCopysOwnPart) {
  GameObject* crate = LoadTemplate("Crate", R"({
    "name": "Crate", "components": [{"type": "Boxed", "own": 2, "depth": 7,
                                     "marks": [{"ref": "."}, {"ref": "Lid"}, {"template": "Spark"}]}],
    "children": [{"name": "Lid"}]})");
  ASSERT_NE(crate, nullptr);
  Boxed* original = crate->Get<Boxed>();

  GameObject* copy = world_.Spawn(*crate);
  Boxed* boxed = copy->Get<Boxed>();
  ASSERT_NE(boxed, nullptr);
  // Checked before the values: if both components shared one part, the comparisons below would
  // hold while the copy still depended on its original.
  ASSERT_NE(boxed->part.get(), original->part.get());
  EXPECT_EQ(boxed->own, 2);
  EXPECT_EQ(boxed->part->depth, 7);
  ASSERT_EQ(boxed->part->marks.size(), 3u);
  EXPECT_EQ(boxed->part->marks[0].get(), copy);
  EXPECT_EQ(boxed->part->marks[1].get(), copy->FindChild("Lid"));
  EXPECT_EQ(boxed->part->marks[2].get(), loader_.Template(world_, "Spark"));

  // Writes through the copy and reads the original back, which shows that the two depths are
  // separate storage.
  boxed->part->depth = 9;
  EXPECT_EQ(original->part->depth, 7) << "the copy's part is its own";
  ASSERT_EQ(original->part->marks.size(), 3u);
  EXPECT_EQ(original->part->marks[1].get(), crate->FindChild("Lid"));
}

// A class's fields are found once and copied by their places in the object from then on: copies
// of the same class from different originals (templates, a scene object, a copy), made in turn,
// each take their own original's values and references, and a class with fields outside the
// object keeps copying those into each copy's own part.
TEST_F(FieldCopyTest, CopiesOfOneClassFromDifferentOriginalsTakeTheirOwnOriginalsValues) {
  GameObject* crate = LoadTemplate("Crate", R"({
    "name": "Crate", "components": [{"type": "Probe", "value": 5, "text": "crate", "target": {"ref": "Lid"}},
                                    {"type": "Boxed", "own": 1, "depth": 4, "marks": [{"ref": "Lid"}]}],
    "children": [{"name": "Lid", "components": [{"type": "Probe", "value": 6}]}]})");
  ASSERT_NE(crate, nullptr);
  // Itself a copy of Crate, then changed in three fields. Copies made from it must show 7, "scene"
  // and 8, but its Lid was left alone and still gives 6.
  GameObject* scene = world_.Spawn(*crate);
  scene->Get<Probe>()->value = 7;
  scene->Get<Probe>()->text = "scene";
  scene->Get<Boxed>()->part->depth = 8;

  // What a copy of the given original should hold. For rig_ the lid_value and depth are
  // placeholders, because Rig has neither a Lid nor a Boxed and the loop leaves before reading
  // them.
  struct Case {
    GameObject* original;
    int value, lid_value, depth;
    const char* text;
  };
  // rig_ stands at both ends of the list, so each round goes away from one original and comes back
  // to it, and the second round repeats this once the classes have been copied before. Values left
  // over from the previous original would show as a wrong number or text.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : {Case{rig_, 3, 0, 0, ""}, Case{crate, 5, 6, 4, "crate"},
                          Case{scene, 7, 6, 8, "scene"}, Case{rig_, 3, 0, 0, ""}}) {
      SCOPED_TRACE(c.original->name() + " in round " + std::to_string(round));
      GameObject* copy = world_.Spawn(*c.original);
      const Probe* probe = copy->Get<Probe>();
      EXPECT_EQ(probe->value, c.value);
      EXPECT_EQ(probe->text, c.text);
      GameObject* inner = copy->FindChild(c.original == rig_ ? "Gun" : "Lid");
      ASSERT_NE(inner, nullptr);
      EXPECT_EQ(probe->target.get(), inner) << "the reference points into this copy";
      if (c.original == rig_) continue;
      EXPECT_EQ(inner->Get<Probe>()->value, c.lid_value);
      const Boxed* boxed = copy->Get<Boxed>();
      EXPECT_EQ(boxed->part->depth, c.depth);
      EXPECT_NE(boxed->part.get(), c.original->Get<Boxed>()->part.get());
      ASSERT_EQ(boxed->part->marks.size(), 1u);
      EXPECT_EQ(boxed->part->marks[0].get(), inner);
    }
  }
}

TEST_F(FieldCopyTest, ReferencesInListsOfEntriesPointIntoTheCopyOrStay) {
  GameObject* arena = world_.CreateObject("Arena");
  // The entries cover the mixtures of targets: both inside the tree, one in another template with
  // "probe" left out, and an explicit null beside an inner reference. A left-out or null handle
  // stays empty in the copy.
  GameObject* web = LoadTemplate("Web", R"({
    "name": "Web", "components": [{"type": "Linked", "links": [
      {"to": {"ref": "Arm"}, "probe": {"ref": "Arm/Hand"}, "weight": 1},
      {"to": {"template": "Spark"}, "weight": 2},
      {"to": null, "probe": {"ref": "Arm"}, "weight": 3}]}],
    "children": [{"name": "Arm", "components": [{"type": "Probe"}],
                  "children": [{"name": "Hand", "components": [{"type": "Probe"}]}]}]})");
  ASSERT_NE(web, nullptr);
  web->Get<Linked>()->links.push_back({arena, nullptr, 4});  // a scene object: copies keep it

  GameObject* copy = world_.Spawn(*web);
  const std::vector<Linked::Link>& links = copy->Get<Linked>()->links;
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[0].to.get(), copy->FindChild("Arm"));
  EXPECT_EQ(links[0].probe.get(), copy->FindChild("Arm/Hand")->Get<Probe>());
  EXPECT_EQ(links[1].to.get(), loader_.Template(world_, "Spark"));
  EXPECT_EQ(links[1].probe.get(), nullptr);
  EXPECT_EQ(links[2].to.get(), nullptr);
  EXPECT_EQ(links[2].probe.get(), copy->FindChild("Arm")->Get<Probe>());
  EXPECT_EQ(links[3].to.get(), arena);
  EXPECT_EQ((std::vector<int>{links[0].weight, links[1].weight, links[2].weight, links[3].weight}),
            (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(web->Get<Linked>()->links[0].to.get(), web->FindChild("Arm")) << "the template is unchanged";
}

// ---- systems ----

struct Stepper : System {};
// Neither of these two systems derives from the other, so a search for one must not be answered
// with the other.
struct Painter : System {};

TEST(WorldSystemsTest, ASystemIsFoundOnceAddedAndOnlyInItsOwnWorld) {
  // Plain TEST without the fixture, so the types are registered by hand here.
  RegisterProbeTypes();
  auto first = std::make_unique<World>();
  EXPECT_EQ(first->system<Stepper>(), nullptr);
  Painter* painter = first->AddSystem(std::make_unique<Painter>());
  EXPECT_EQ(first->system<Stepper>(), nullptr) << "asked again after another system was added";
  Stepper* stepper = first->AddSystem(std::make_unique<Stepper>());
  EXPECT_EQ(first->system<Stepper>(), stepper) << "not found before is found once added";
  EXPECT_EQ(first->system<Painter>(), painter);
  // A search by base class matches both systems and gives the one added earlier; painter was added
  // before stepper.
  EXPECT_EQ(first->system<System>(), painter) << "the first that is one";

  auto second = std::make_unique<World>();
  Stepper* other = second->AddSystem(std::make_unique<Stepper>());
  // Asking the two worlds in turn, twice, would show an answer found for one world being handed to
  // the other.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(first->system<Stepper>(), stepper);
    EXPECT_EQ(second->system<Stepper>(), other);
  }
  EXPECT_EQ(second->system<Painter>(), nullptr);

  // A world made after another went (perhaps where it was) has none of its systems.
  second.reset();
  auto third = std::make_unique<World>();
  EXPECT_EQ(third->system<Stepper>(), nullptr);
  EXPECT_EQ(first->system<Stepper>(), stepper);
}

// ---- objects from a description ----

TEST_F(WorldTest, ObjectFromADescriptionHasItsPartsAndEntersTheSceneAtOnce) {
  GameObject* base = world_.CreateObject("Base");
  ObjectDef def;
  def.name = "Turret";
  def.tag = "Enemy";
  def.layer = 9;
  def.position = {1, 2, 0};
  def.rotation = RotationZ(90);
  def.scale = {2, 2, 1};
  def.parent = base;
  // Component types are given as registry entries, so the object is complete, with its parent, tag
  // and transform, before its creation step runs.
  def.components = {TypeRegistry::Get().Find("Probe")};
  GameObject* o = world_.CreateObject(def);

  EXPECT_EQ(TakeLog(), (Lines{"Turret.create", "Turret.enable"}));
  EXPECT_EQ(o->Path(), "Base/Turret");
  EXPECT_EQ(world_.FindWithTag("Enemy"), o);
  EXPECT_EQ(world_.FindByName("Turret"), o);
  EXPECT_EQ(o->layer(), 9);
  EXPECT_EQ(o->transform().local_position(), Vec3(1, 2, 0));
  EXPECT_NEAR(ZDegrees(o->transform().local_rotation()), 90, 1e-4);
  EXPECT_EQ(o->transform().local_scale(), Vec3(2, 2, 1));
  ASSERT_EQ(o->components().size(), 1u);
  EXPECT_NE(o->Get<Probe>(), nullptr);

  // The description is reused with two changes; its parent, tag and components are the same as for
  // Turret.
  def.name = "Sleeper";
  def.active = false;
  GameObject* sleeper = world_.CreateObject(def);
  EXPECT_FALSE(sleeper->active_in_hierarchy());
  EXPECT_EQ(TakeLog(), Lines{}) << "an inactive object's behaviours are not created";
}

TEST_F(WorldTest, StagedTreeTakesNoCallbacksUntilItIsAddedToTheScene) {
  ObjectDef def;
  def.name = "Room";
  def.tag = "Room";
  // Until AddToScene, a staged tree behaves like a template: is_template() is true, the tag index
  // and Roots() do not show it, and frames pass it by.
  def.staged = true;
  def.components = {TypeRegistry::Get().Find("Probe")};
  GameObject* room = world_.CreateObject(def);
  GameObject* door = Make("Door", room);  // under a staged parent: staged too
  ObjectDef other = def;
  other.name = "Hall";
  other.tag = "Hall";
  GameObject* hall = world_.CreateObject(other);
  // The first tree's creation step sees the second as a scene object.
  bool hall_in_scene = false;
  // Room's creation step runs before Hall's. It can find Hall in the scene only if AddToScene
  // moves the whole list of trees in before it runs the first callback.
  Probe::On("Room.create", [&](Probe&) { hall_in_scene = !hall->is_template(); });

  EXPECT_TRUE(room->is_template() && door->is_template());
  EXPECT_EQ(world_.FindWithTag("Room"), nullptr);
  EXPECT_TRUE(world_.Roots().empty());
  world_.Frame(kStep);
  EXPECT_EQ(TakeLog(), Lines{});

  GameObject* roots[] = {room, hall};
  world_.AddToScene(roots);
  EXPECT_TRUE(hall_in_scene);
  EXPECT_FALSE(door->is_template());
  EXPECT_EQ(world_.FindWithTag("Room"), room);
  EXPECT_EQ(Names(world_.Roots()), (std::vector<std::string>{"Room", "Hall"}));
  EXPECT_EQ(TakeLog(), (Lines{"Room.create", "Room.enable", "Door.create", "Door.enable", "Hall.create",
                              "Hall.enable"}));
}

TEST_F(WorldTest, DiscardedStagedTreeGoesWithoutCallbacks) {
  const size_t before = world_.object_count();
  ObjectDef def;
  def.name = "Draft";
  def.staged = true;
  def.components = {TypeRegistry::Get().Find("Probe")};
  GameObject* draft = world_.CreateObject(def);
  Handle<GameObject> child = Make("Part", draft);
  // Takes effect at once, unlike Destroy: the child's handle is empty and the object count is back
  // without a frame in between.
  world_.DiscardStaged(*draft);
  EXPECT_FALSE(child);
  EXPECT_EQ(world_.object_count(), before);
  world_.Frame(kStep);
  EXPECT_EQ(TakeLog(), Lines{});
}

TEST_F(WorldTest, DescriptionOfACopyTakesTheTreeAndReplacesTheRootsParts) {
  GameObject* rig = LoadTemplate("Rig", R"({"name": "Rig", "tag": "Enemy", "components": [
    {"type": "Probe", "value": 3, "target": {"ref": "Arm"}}], "children": [{"name": "Arm"}]})");
  ASSERT_NE(rig, nullptr);
  std::vector<std::string> spawned;
  // Records the name at the moment of the call. It reads "Rig B", so the description's name is
  // already in place when on_spawn runs.
  world_.on_spawn = [&](const GameObject& o) { spawned.push_back(o.name()); };
  ObjectDef def;
  def.copy_of = rig;
  def.name = "Rig B";
  def.tag = "Boss";
  def.position = {4, 0, 0};
  GameObject* copy = world_.CreateObject(def);

  EXPECT_EQ(copy->name(), "Rig B");
  EXPECT_EQ(world_.FindWithTag("Boss"), copy);
  // Nothing answers to "Enemy": the copy carries the description's tag instead, and the template
  // that still has it is not in the index.
  EXPECT_EQ(world_.FindWithTag("Enemy"), nullptr);
  EXPECT_EQ(copy->transform().local_position(), Vec3(4, 0, 0));
  ASSERT_NE(copy->Get<Probe>(), nullptr);
  EXPECT_EQ(copy->Get<Probe>()->value, 3);
  EXPECT_EQ(copy->Get<Probe>()->target.get(), copy->FindChild("Arm"));
  EXPECT_EQ(spawned, (std::vector<std::string>{"Rig B"})) << "a copy of a template is a spawn";
  EXPECT_EQ(rig->name(), "Rig") << "the template is unchanged";
}

// A programmer error: asserts in debug builds; in release it is logged and nothing happens.
struct NeverRegistered : Behaviour {
  // Never called; it exists so that a pointer to a member of an unregistered type can be handed to
  // Operation.
  void Shout() {}
};

TEST_F(WorldTest, AddingAComponentOfAnUnregisteredTypeLogsItsNameAndAddsNothing) {
  GameObject* o = world_.CreateObject("Host");
  test::LogCapture log;
  NeverRegistered* added = nullptr;
  // Without NDEBUG the macro runs the statement in a child process that has to die, so added and
  // log stay untouched in this one. With NDEBUG the statement runs in place, and its results can
  // be checked below.
  EXPECT_DEBUG_DEATH(added = o->Add<NeverRegistered>(), "a type nobody registered");
#ifdef NDEBUG
  EXPECT_EQ(added, nullptr);
  EXPECT_TRUE(o->components().empty());
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_EQ(log.errors()[0],
            "AddComponent: the type emberfall::(anonymous namespace)::NeverRegistered is not registered");
#endif
}

TEST_F(WorldTest, AnOperationOfAnUnregisteredTypeLogsItsNameAndRegistersNothing) {
  test::LogCapture log;
  // Taken before the call, because Operation could otherwise add an entry for the unknown type as
  // a side effect and the later Find alone would not show the count changing.
  const size_t types = TypeRegistry::Get().type_count();
  EXPECT_DEBUG_DEATH(TypeRegistry::Get().Operation<NeverRegistered>("Shout", &NeverRegistered::Shout),
                     "a type nobody registered");
#ifdef NDEBUG
  EXPECT_EQ(TypeRegistry::Get().type_count(), types);
  EXPECT_EQ(TypeRegistry::Get().Find<NeverRegistered>(), nullptr);
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("Operation: the type emberfall::(anonymous namespace)::NeverRegistered"),
            std::string::npos);
#endif
}

// ---- the tag index ----

TEST_F(WorldTest, TagIndexFollowsActivationDestructionAndTagChanges) {
  GameObject* group = world_.CreateObject("Group");
  GameObject* a = world_.CreateObject("A", group);
  GameObject* b = world_.CreateObject("B", group);
  a->set_tag("Enemy");
  b->set_tag("Enemy");
  auto count = [&](const char* tag) { return world_.FindAllWithTag(tag).size(); };
  EXPECT_EQ(count("Enemy"), 2u);

  group->SetActive(false);
  EXPECT_EQ(count("Enemy"), 0u) << "a deactivated parent hides its children";
  EXPECT_EQ(world_.FindWithTag("Enemy"), nullptr);

  // Changed while the parent already hides it. When the parent comes back, a is still hidden by
  // its own flag and b alone returns: an object is indexed while its own flag and its parent's are
  // both on.
  a->SetActive(false);
  group->SetActive(true);
  EXPECT_EQ(world_.FindAllWithTag("Enemy"), std::vector<GameObject*>{b}) << "a's own flag still hides it";
  a->SetActive(true);
  EXPECT_EQ(count("Enemy"), 2u);

  world_.Destroy(b);
  EXPECT_EQ(world_.FindAllWithTag("Enemy"), std::vector<GameObject*>{a}) << "gone at request time";
  // Switching the group off and on puts its children back into the index, and b still exists until
  // the frame ends. The request to destroy it must keep it out.
  group->SetActive(false);
  group->SetActive(true);
  EXPECT_EQ(count("Enemy"), 1u) << "a dying object does not come back on reactivation";

  a->set_tag("Boss");
  EXPECT_EQ(count("Enemy"), 0u);
  EXPECT_EQ(world_.FindWithTag("Boss"), a);

  group->SetActive(false);
  // A tag set on a hidden object is remembered but not indexed. On reactivation the object appears
  // under the new tag, and nothing is left under the old one.
  a->set_tag("Player");  // while hidden
  EXPECT_EQ(world_.FindWithTag("Player"), nullptr);
  group->SetActive(true);
  EXPECT_EQ(world_.FindWithTag("Player"), a);
  EXPECT_EQ(count("Boss"), 0u);

  world_.Frame(kStep);
  EXPECT_EQ(world_.FindWithTag("Player"), a);
  EXPECT_EQ(world_.FindWithTag("NoSuchTag"), nullptr);
}

TEST_F(WorldTest, ObjectCreatedUnderAnInactiveParentIsNotIndexedOrCreated) {
  GameObject* hidden = world_.CreateObject("Hidden");
  hidden->SetActive(false);
  // Make adds the probe at once, but its create and enable steps are held back until the parent is
  // switched on, and then both run within SetActive.
  GameObject* child = Make("Child", hidden);
  child->set_tag("Item");
  world_.Frame(kStep);
  EXPECT_EQ(world_.FindWithTag("Item"), nullptr);
  EXPECT_EQ(TakeLog(), Lines{}) << "creation waits until the object is first active";
  hidden->SetActive(true);
  EXPECT_EQ(world_.FindWithTag("Item"), child);
  EXPECT_EQ(TakeLog(), (Lines{"Child.create", "Child.enable"}));
}

// ---- other lookups ----

TEST_F(WorldTest, FindByNameGivesTheEarliestCreatedActiveObject) {
  GameObject* first = world_.CreateObject("Fire Point");
  GameObject* second = world_.CreateObject("Fire Point");
  EXPECT_EQ(world_.FindByName("Fire Point"), first);
  first->SetActive(false);
  EXPECT_EQ(world_.FindByName("Fire Point"), second);
  first->SetActive(true);
  // Renaming must move the object between names: it is found under the new name, and the old name
  // gives first again.
  second->set_name("Other");
  EXPECT_EQ(world_.FindByName("Other"), second);
  EXPECT_EQ(world_.FindByName("Fire Point"), first);
  EXPECT_EQ(world_.FindByName("Nobody"), nullptr);
}

// Freed entity slots are reused: an object created later may take a lower slot than an older one.
TEST_F(WorldTest, CreationOrderSurvivesReusedSlots) {
  GameObject* x = world_.CreateObject("Scratch");
  GameObject* y = world_.CreateObject("Scratch");
  // Which of the two has the lower slot is up to the slot allocation, so the test picks by index.
  // Freeing the lower one lets a later object sit below an older one, where a search in slot order
  // would give the wrong answer.
  GameObject* filler = x->entity_index() < y->entity_index() ? x : y;
  GameObject* older = filler == x ? y : x;
  older->set_name("Target");
  world_.Destroy(filler);
  world_.Frame(kStep);
  GameObject* newer = world_.CreateObject("Target");
  ASSERT_LT(newer->entity_index(), older->entity_index()) << "the test needs the freed lower slot reused";
  EXPECT_EQ(world_.FindByName("Target"), older);
  EXPECT_EQ(world_.Roots(), (std::vector<GameObject*>{older, newer}));
}

TEST_F(WorldTest, FindFirstGivesTheFirstLiveBehaviourActiveOrNot) {
  LoadTemplate("Spark", R"({"name": "Spark", "components": [{"type": "Probe"}]})");
  GameObject* a = Make("A");
  GameObject* b = Make("B");
  Make("C");
  EXPECT_EQ(world_.FindFirst<Probe>(), a->Get<Probe>());
  world_.Destroy(a);
  EXPECT_EQ(world_.FindFirst<Probe>(), b->Get<Probe>()) << "a dying object is not found";
  b->SetActive(false);
  // Unlike FindByName, which skips inactive objects, this search skips just dying ones and
  // templates.
  EXPECT_EQ(world_.FindFirst<Probe>(), b->Get<Probe>()) << "inactive objects are found";
  world_.Frame(kStep);
  EXPECT_EQ(world_.FindFirst<Probe>(), b->Get<Probe>());
}

// Copies of a template share their names; lookups must stay right while they come and go.
TEST_F(WorldTest, LookupsStayRightWhileManySameNamedObjectsComeAndGo) {
  // A plain list that serves as the model to compare with: its first live entry that matches is
  // what the world's lookups must give.
  std::vector<Handle<GameObject>> made;  // creation order; destroyed ones read as empty
  auto make = [&](int n) {
    for (int i = 0; i < n; ++i) made.push_back(Make("Bullet"));
  };
  // A null name matches any live object, which is the answer expected from FindFirst, since each
  // object here carries a probe.
  auto earliest = [&](const char* name) -> GameObject* {
    for (auto& h : made)
      if (h && (!name || h->name() == name)) return h.get();
    return nullptr;
  };
  // Numbers the live bullets from 0 and destroys those that pick accepts. k++ stands last in the
  // condition, so dead entries and the shell are not counted. The requests take effect in the
  // Frame call, so handles stay valid during the loop.
  auto destroy_where = [&](auto pick) {
    size_t k = 0;
    for (auto& h : made)
      if (h && h->name() == "Bullet" && pick(k++)) world_.Destroy(h.get());
    world_.Frame(kStep);
    EXPECT_EQ(world_.FindByName("Bullet"), earliest("Bullet"));
    GameObject* first = earliest(nullptr);
    EXPECT_EQ(world_.FindFirst<Probe>(), first ? first->Get<Probe>() : nullptr);
  };
  // The counts run: 40 made, 13 destroyed (1, 4, ... 37), 27 left; 10 more go, leaving 17; 5 are
  // added and one of them becomes the shell, giving 21 bullets; 11 with even numbers go, leaving
  // 10; the last call takes those.
  make(40);
  destroy_where([](size_t i) { return i % 3 == 1; });
  destroy_where([](size_t i) { return i < 10; });
  make(5);
  // The newest object, so FindFirst does not reach it until the older bullets are gone.
  GameObject* shell = made.back().get();
  shell->set_name("Shell");
  destroy_where([](size_t i) { return i % 2 == 0; });
  EXPECT_EQ(world_.FindByName("Shell"), shell);
  destroy_where([](size_t) { return true; });
  EXPECT_EQ(world_.FindByName("Bullet"), nullptr);
  EXPECT_EQ(world_.FindFirst<Probe>(), shell->Get<Probe>()) << "only the shell is left";
}

TEST_F(WorldTest, FindFirstNeverGivesATemplate) {
  GameObject* spark = LoadTemplate("Spark", R"({"name": "Spark", "components": [{"type": "Probe"}]})");
  EXPECT_EQ(world_.FindFirst<Probe>(), nullptr);
  GameObject* copy = world_.Spawn(*spark);
  EXPECT_EQ(world_.FindFirst<Probe>(), copy->Get<Probe>());
}

// ---- scenes ----

class SceneLoadTest : public WorldTest {
 protected:
  void SetUp() override {
    // The position in this list is the scene's index: first.json is 0 and second.json is 1.
    data_.Write("scenes/index.json", R"({"scenes": ["first.json", "second.json"]})");
    data_.Write("scenes/first.json", R"({"objects": [
      {"name": "Keeper", "components": [{"type": "Probe"}],
       "children": [{"name": "KeeperChild", "components": [{"type": "Probe"}]}]},
      {"name": "Other", "tag": "Enemy", "components": [{"type": "Probe"}],
       "children": [{"name": "OtherChild", "components": [{"type": "Probe"}]}]}
    ]})");
    data_.Write("scenes/second.json", R"({"objects": [
      {"name": "Newcomer", "components": [{"type": "Probe"}]}
    ]})");
  }
};

TEST_F(SceneLoadTest, KeptRootsSurviveOthersAreDestroyedAndTheNewSceneIsCreated) {
  ASSERT_TRUE(world_.LoadSceneNow(0));
  EXPECT_EQ(world_.scene_index(), 0);
  // Lets the first scene start, so that a second Keeper.start after the load would stand out in
  // the log.
  world_.Frame(kStep);
  GameObject* keeper = world_.FindByName("Keeper");
  // Held as a handle because the scene load destroys the object, and the check afterwards asks
  // whether it is gone.
  Handle<GameObject> other = world_.FindByName("Other");
  world_.KeepOnLoad(world_.FindByName("KeeperChild"));  // marks the whole tree from its root
  EXPECT_TRUE(keeper->survives_scene_load());
  std::vector<int> loaded;
  // Set after the first load, so the list holds just the index of the second.
  world_.on_scene_loaded = [&](int index) { loaded.push_back(index); };
  // Asks for the load in the middle of the frame ticks. OtherChild.late still follows in the log,
  // and only then does the old scene go and the new one get created.
  Probe::On("Other.frame", [](Probe& p) { p.world().LoadScene(1); });
  TakeLog();

  world_.Frame(kStep);
  const Lines log = TakeLog();
  const Lines tail(log.end() - 5, log.end());
  EXPECT_EQ(tail, (Lines{"OtherChild.late", "Other.destroyed", "OtherChild.destroyed", "Newcomer.create",
                         "Newcomer.enable"}))
      << "the load waits for the end of the frame";
  EXPECT_EQ(std::count(log.begin(), log.end(), "Keeper.destroyed"), 0);
  EXPECT_EQ(loaded, std::vector<int>{1});
  EXPECT_EQ(world_.scene_index(), 1);
  EXPECT_FALSE(other);
  EXPECT_EQ(world_.FindWithTag("Enemy"), nullptr);
  // Roots come in creation order, so the survivor stands before the object of the new scene.
  EXPECT_EQ(Names(world_.Roots()), (Lines{"Keeper", "Newcomer"}));

  world_.Frame(kStep);
  const Lines next = TakeLog();
  EXPECT_EQ(next.front(), "Newcomer.start");
  EXPECT_EQ(std::count(next.begin(), next.end(), "Keeper.start"), 0) << "survivors do not start again";
  EXPECT_EQ(std::count(next.begin(), next.end(), "Keeper.frame"), 1);
}

}  // namespace
}  // namespace emberfall
