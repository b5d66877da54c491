// The physics layer: bodies, colliders, contact dispatch, move-to, forces, ray casts and layers.

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/particle_emitter.h"
#include "support/engine_types.h"

namespace emberfall {
namespace {

/// Every hook a probe saw, as "object hook other" (the other collider's object), in order.
std::vector<std::string> g_log;

// Copies the names into one string, so an entry stays readable after its objects are destroyed.
// The order of the lines in g_log is the order of the calls, which some tests compare as a whole.
void Note(const Behaviour& b, const char* hook, const Collider* other = nullptr) {
  std::string line = b.game_object().name() + " " + hook;
  if (other) line += " " + other->game_object().name();
  g_log.push_back(line);
}

// Matches the whole line, so "Zone TriggerEnter Ball" does not count an entry of an object whose
// name merely begins with Ball.
size_t Count(const std::string& line) { return std::count(g_log.begin(), g_log.end(), line); }

// Matches the start of a line, for tests that expect no call of a hook whoever the other side is.
// rfind with position 0 can match at the very start alone, so it works as a starts-with check.
size_t CountPrefix(const std::string& prefix) {
  return std::count_if(g_log.begin(), g_log.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

/// Records its contacts.
class ContactProbe : public Behaviour {
 public:
  // The other name logged is that of the object that carries the collider. For a collider on a
  // child this is the child, even when the body sits on the parent.
  void OnTriggerEnter(Collider& other) override { Note(*this, "TriggerEnter", &other); }
  void OnTriggerStay(Collider& other) override { Note(*this, "TriggerStay", &other); }
  void OnTriggerExit(Collider& other) override { Note(*this, "TriggerExit", &other); }
  void OnCollisionEnter(Collider& other) override { Note(*this, "CollisionEnter", &other); }
  void OnCollisionStay(Collider& other) override { Note(*this, "CollisionStay", &other); }
  void OnCollisionExit(Collider& other) override { Note(*this, "CollisionExit", &other); }
};

/// Records the frame's hooks as well, for the frame order.
class FrameProbe : public Behaviour {
 public:
  // Exits and collisions are not recorded here, so a test that compares the whole log with a fixed
  // list has to account for triggers and frame hooks alone.
  void OnPhysics() override { Note(*this, "Physics"); }
  void OnFrame() override { Note(*this, "Frame"); }
  void OnLateFrame() override { Note(*this, "Late"); }
  void OnTriggerEnter(Collider& other) override { Note(*this, "TriggerEnter", &other); }
  void OnTriggerStay(Collider& other) override { Note(*this, "TriggerStay", &other); }
};

/// Hurts whatever carries a Health on every step of overlap, as lava does.
class Health : public Behaviour {
 public:
  int health = 100;
};
// Takes its damage off once per call, with no scaling by time, so the total counts the fixed steps
// of overlap: 13 steps cost 13 * 7 = 91 and leave 9 of 100.
class Lava : public Behaviour {
 public:
  int damage = 7;
  void OnTriggerStay(Collider& other) override {
    // Get gives null for an object without a Health, and such an object is passed over.
    if (auto* h = other.game_object().Get<Health>()) h->health -= damage;
  }
};

/// Bursts on the first thing it enters: counts the hit and destroys its own object.
class Bullet : public Behaviour {
 public:
  void OnTriggerEnter(Collider& other) override {
    // The hit is noted before the object is given up for destruction, while its name can still be
    // read.
    Note(*this, "Hit", &other);
    world().Destroy(&game_object());
  }
};

// SetUp calls this before each test, but the types must be registered once per process. The
// initialiser of a static local runs on the first call and is skipped afterwards.
void RegisterTestTypes() {
  static const bool done = [] {
    test::RegisterEngineTypes();
    TypeRegistry& r = TypeRegistry::Get();
    // These names are what scene files write as a component's "type"; the scene reload test builds
    // its probe through "TestContactProbe".
    r.Register<ContactProbe>("TestContactProbe");
    r.Register<FrameProbe>("TestFrameProbe");
    r.Register<Health>("TestHealth");
    r.Register<Lava>("TestLava");
    r.Register<Bullet>("TestBullet");
    return true;
  }();
  (void)done;
}

enum class Kind { None, Dynamic, Kinematic, Static };  // None: a collider without a body

class PhysicsTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTypes();
    g_log.clear();
    // The world takes ownership of the system; physics_ is a borrowed pointer, usable for as long
    // as world_ lives.
    physics_ = world_.AddSystem(std::make_unique<PhysicsWorld>());
  }

  // Makes an object at a world position, with z at 0, and gives it a Body unless kind is None. The
  // position is set before the Body is added. With a parent, the position is still a world one;
  // tests that want a local offset set it afterwards.
  GameObject* Object(const char* name, Vec2 at, Kind kind = Kind::None, GameObject* parent = nullptr) {
    GameObject* o = world_.CreateObject(name, parent);
    o->transform().set_position({at.x, at.y, 0});
    if (kind != Kind::None) {
      Body* b = o->Add<Body>();
      b->set_body_type(kind == Kind::Dynamic     ? BodyType::Dynamic
                       : kind == Kind::Kinematic ? BodyType::Kinematic
                                                 : BodyType::Static);
    }
    return o;
  }
  // The size is the full width and height, not half of it: a box of size 1 at x = 3 has its left
  // face at 2.5, as the ray cast test checks.
  BoxCollider* AddBox(GameObject* o, Vec2 size, bool trigger) {
    auto* c = o->Add<BoxCollider>();
    c->set_size(size);
    c->set_is_trigger(trigger);
    return c;
  }
  CircleCollider* AddCircle(GameObject* o, float radius, bool trigger) {
    auto* c = o->Add<CircleCollider>();
    c->set_radius(radius);
    c->set_is_trigger(trigger);
    return c;
  }
  /// Frames of exactly one fixed step each.
  void Steps(int n) {
    // Passing the fixed delta as the frame time makes each frame run one step. The step is 0.02
    // seconds, so Steps(50) is one second. With a time scale of 0 the same call runs frames
    // without steps.
    for (int i = 0; i < n; ++i) world_.Frame(world_.clock().fixed_delta);
  }

  World world_;
  PhysicsWorld* physics_ = nullptr;
};

// ---- which pairs meet, and how ----

struct PairCase {
  // One row of the table: the body kind and trigger flag of each side, and the kind of callback
  // both sides should get.
  Kind a, b;
  bool a_trigger, b_trigger;
  const char* expect;  // "Trigger", "Collision" or "" (no contact)
};

// GoogleTest finds these overloads by argument type when it prints a parameter, so they stay in
// the namespace of their types. The names are indexed by the enumerator's value: a new Kind needs
// its name at the same position.
void PrintTo(Kind k, std::ostream* os) {
  const char* names[] = {"NoBody", "Dynamic", "Kinematic", "Static"};
  *os << names[static_cast<int>(k)];
}
void PrintTo(const PairCase& c, std::ostream* os) {
  PrintTo(c.a, os);
  *os << (c.a_trigger ? "Trigger" : "Solid") << "_";
  PrintTo(c.b, os);
  *os << (c.b_trigger ? "Trigger" : "Solid");
}

class PairTable : public PhysicsTest, public testing::WithParamInterface<PairCase> {};

// Two boxes of width 1 are set half a unit apart, A from -0.5 to 0.5 and B from 0 to 1, so they
// overlap from the start and the outcome depends on the kinds and flags alone.
TEST_P(PairTable, GivesTheCallbacksOfItsKindToBothSides) {
  const PairCase& c = GetParam();
  GameObject* a = Object("A", {0, 0}, c.a);
  AddBox(a, {1, 1}, c.a_trigger);
  a->Add<ContactProbe>();
  GameObject* b = Object("B", {0.5f, 0}, c.b);
  AddBox(b, {1, 1}, c.b_trigger);
  b->Add<ContactProbe>();
  // One step is enough for both the entry and the first stay, which is why each is expected
  // exactly once below.
  Steps(1);
  const std::string kind = c.expect;
  if (kind.empty()) {
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(g_log.empty()) << g_log.front();
    return;
  }
  // The other family of hooks must stay silent: a pair is either a trigger pair or a collision
  // pair, not both at once.
  const std::string other = kind == "Trigger" ? "Collision" : "Trigger";
  EXPECT_EQ(Count("A " + kind + "Enter B"), 1u);
  EXPECT_EQ(Count("B " + kind + "Enter A"), 1u);
  EXPECT_EQ(Count("A " + kind + "Stay B"), 1u);
  EXPECT_EQ(Count("B " + kind + "Stay A"), 1u);
  EXPECT_EQ(CountPrefix("A " + other), 0u);
  EXPECT_EQ(CountPrefix("B " + other), 0u);
}

// The rows follow two rules. A pair meets if at least one side is Dynamic, and a collider without
// a body counts as static. If they meet, one trigger is enough to make it a trigger pair: Dynamic
// solid against Static trigger gives Trigger, while Kinematic trigger against Kinematic trigger
// gives nothing.
INSTANTIATE_TEST_SUITE_P(Physics, PairTable,
                         testing::Values(PairCase{Kind::Dynamic, Kind::Dynamic, false, false, "Collision"},
                                         PairCase{Kind::Dynamic, Kind::Dynamic, true, false, "Trigger"},
                                         PairCase{Kind::Dynamic, Kind::Dynamic, true, true, "Trigger"},
                                         PairCase{Kind::Dynamic, Kind::Kinematic, false, false, "Collision"},
                                         PairCase{Kind::Dynamic, Kind::Kinematic, false, true, "Trigger"},
                                         PairCase{Kind::Dynamic, Kind::Static, false, false, "Collision"},
                                         PairCase{Kind::Dynamic, Kind::Static, false, true, "Trigger"},
                                         PairCase{Kind::Dynamic, Kind::None, false, false, "Collision"},
                                         PairCase{Kind::Dynamic, Kind::None, true, true, "Trigger"},
                                         PairCase{Kind::Kinematic, Kind::Kinematic, true, true, ""},
                                         PairCase{Kind::Kinematic, Kind::Static, false, true, ""},
                                         PairCase{Kind::Kinematic, Kind::None, true, false, ""},
                                         PairCase{Kind::Static, Kind::None, true, true, ""},
                                         PairCase{Kind::None, Kind::None, false, true, ""}));

// ---- entry, stay, exit ----

TEST_F(PhysicsTest, EntryOnceStayEveryStepExitOnce) {
  // The zone has no body of its own, so its collider acts as a static one. The ball must be
  // Dynamic, or the pair would not meet.
  GameObject* zone = Object("Zone", {0, 0});
  AddBox(zone, {2, 2}, true);
  zone->Add<ContactProbe>();
  GameObject* ball = Object("Ball", {10, 0}, Kind::Dynamic);
  AddCircle(ball, 0.25f, false);
  ball->Add<ContactProbe>();
  Steps(2);
  EXPECT_TRUE(g_log.empty());

  // Puts the ball straight into the zone, which spans -1 to 1. Five steps then give one entry and
  // five stays, since the step of the entry has its stay too.
  ball->Get<Body>()->SetPosition({0, 0});
  Steps(5);
  EXPECT_EQ(Count("Zone TriggerEnter Ball"), 1u);
  EXPECT_EQ(Count("Ball TriggerEnter Zone"), 1u);
  EXPECT_EQ(Count("Zone TriggerStay Ball"), 5u);
  EXPECT_EQ(Count("Ball TriggerStay Zone"), 5u);
  EXPECT_EQ(CountPrefix("Zone TriggerExit"), 0u);
  // The entry comes before the stay of the same step.
  EXPECT_EQ(g_log[0], "Zone TriggerEnter Ball");

  // Back outside. The step that reports the exit gives no further stay, so the count remains at 5
  // over these three steps.
  ball->Get<Body>()->SetPosition({10, 0});
  Steps(3);
  EXPECT_EQ(Count("Zone TriggerExit Ball"), 1u);
  EXPECT_EQ(Count("Ball TriggerExit Zone"), 1u);
  EXPECT_EQ(Count("Zone TriggerStay Ball"), 5u);
  EXPECT_EQ(Count("Zone TriggerEnter Ball"), 1u);
}

TEST_F(PhysicsTest, TriggerStayThatHurtsDoesSoOnEveryStepOfOverlap) {
  GameObject* lava = Object("Lava", {0, 0});
  AddBox(lava, {4, 4}, true);
  lava->Add<Lava>();
  GameObject* player = Object("Player", {0, 0}, Kind::Dynamic);
  AddCircle(player, 0.5f, false);
  Health* health = player->Add<Health>();
  const int n = 13;
  Steps(n);
  EXPECT_EQ(health->health, 100 - n * 7);
  // Far outside the field, which spans -2 to 2. The four steps that follow must cost nothing, so
  // the health is still 9.
  player->Get<Body>()->SetPosition({20, 0});
  Steps(4);
  EXPECT_EQ(health->health, 100 - n * 7);
}

// The wall's left face is at -0.5 and the ball has radius 0.5, so they touch with the ball's
// centre at -1. At 10 units a second the ball covers 0.2 a step and the gap of 1 in about five
// steps; the rest of the 20 are spent in contact.
TEST_F(PhysicsTest, SolidsReportCollisionsUntilTheyPart) {
  GameObject* wall = Object("Wall", {0, 0});
  AddBox(wall, {1, 4}, false);
  wall->Add<ContactProbe>();
  GameObject* ball = Object("Ball", {-2, 0}, Kind::Dynamic);
  AddCircle(ball, 0.5f, false);
  ball->Add<ContactProbe>();
  ball->Get<Body>()->set_velocity({10, 0});
  Steps(20);
  EXPECT_EQ(Count("Ball CollisionEnter Wall"), 1u);
  EXPECT_EQ(Count("Wall CollisionEnter Ball"), 1u);
  EXPECT_GE(Count("Ball CollisionStay Wall"), 1u);
  // Stopped by the wall, not through it.
  EXPECT_LT(ball->transform().position().x, -0.9f);
  // Turned away from the wall, the ball leaves it, and the end of the contact must reach both
  // sides once.
  ball->Get<Body>()->set_velocity({-10, 0});
  Steps(20);
  EXPECT_EQ(Count("Ball CollisionExit Wall"), 1u);
  EXPECT_EQ(Count("Wall CollisionExit Ball"), 1u);
}

// ---- moving bodies ----

TEST_F(PhysicsTest, APushWearsOffOnceNothingThatCanPushTouchesTheBody) {
  // A ball rolls into a resting body and pushes it along, then stops; with pushesWearOff the
  // body stops as soon as they part (a static wall touching it changes nothing), without it
  // rolls on.
  // clang-format off
  struct Case { bool wear_off; bool wall; bool keeps_moving; };
  const Case cases[] = {{false, false, true}, {true, false, false}, {true, true, false}};
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wear off " << c.wear_off << ", wall " << c.wall);
    // A world of its own for each case, so that no body or contact of an earlier case is left in
    // it. The fixture's world_ stays empty here.
    World world;
    world.AddSystem(std::make_unique<PhysicsWorld>());
    // The Body returned belongs to the world; the pointer is good until that world goes at the end
    // of the case.
    auto make = [&](const char* name, Vec2 at, BodyType type) {
      GameObject* o = world.CreateObject(name);
      o->transform().set_position({at.x, at.y, 0});
      Body* b = o->Add<Body>();
      b->set_body_type(type);
      o->Add<CircleCollider>()->set_radius(0.5f);
      return b;
    };
    Body* resting = make("Resting", {0, 0}, BodyType::Dynamic);
    resting->set_pushes_wear_off(c.wear_off);
    // The centres are 3 apart and the radii add up to 1, which leaves a gap of 2. At 0.2 a step
    // the ball needs about 10 of the 30 steps to arrive and pushes during the others.
    Body* ball = make("Ball", {-3, 0}, BodyType::Dynamic);
    if (c.wall) {
      GameObject* wall = world.CreateObject("Wall");
      wall->transform().set_position({0, -0.55f, 0});  // touching the resting body from below
      // The top edge lies at -0.55 + 0.05 = -0.5, the lowest point of a circle of radius 0.5 at y
      // = 0. A width of 20 keeps the wall under the body along its way.
      wall->Add<BoxCollider>()->set_size({20, 0.1f});
    }
    world.Frame(world.clock().fixed_delta);
    ball->set_velocity({10, 0});
    for (int i = 0; i < 30; ++i) world.Frame(world.clock().fixed_delta);  // the ball pushes it along
    EXPECT_GT(resting->position().x, 0.5f) << "moved while pushed";
    ball->set_velocity({0, 0});                                          // the push ends
    for (int i = 0; i < 5; ++i) world.Frame(world.clock().fixed_delta);  // they part
    // Taken after the two have parted, so movement during the push does not count in the
    // comparison below.
    const float x = resting->position().x;
    for (int i = 0; i < 30; ++i) world.Frame(world.clock().fixed_delta);
    if (c.keeps_moving) {
      EXPECT_GT(resting->position().x, x + 0.1f);
    } else {
      // The body must have stopped dead, not merely slowed: the position has to match to float
      // precision after 30 more steps.
      EXPECT_FLOAT_EQ(resting->position().x, x) << "still once the ball has gone";
      EXPECT_EQ(resting->velocity(), Vec2(0, 0));
    }
  }
}

TEST_F(PhysicsTest, MoveToReachesItsTargetInOneStepAndReportsWhatItCrossed) {
  GameObject* zone = Object("Zone", {0, 0});
  AddBox(zone, {0.4f, 0.4f}, true);
  zone->Add<ContactProbe>();
  GameObject* mover = Object("Mover", {-0.9f, 0}, Kind::Dynamic);
  AddCircle(mover, 0.1f, false);
  mover->Add<ContactProbe>();
  Body* body = mover->Get<Body>();
  // Box2D scales velocity by 1 / (1 + 0.02 * 5) = 0.909 in such a step. A move of 1.8 made by
  // velocity with this drag left on would stop near 0.74 instead of 0.9.
  body->set_linear_drag(5);  // suspended for the move
  Steps(1);

  body->MoveTo({0.9f, 0});
  Steps(1);
  EXPECT_NEAR(body->position().x, 0.9f, 1e-4f);
  EXPECT_NEAR(body->position().y, 0.0f, 1e-4f);
  EXPECT_NEAR(mover->transform().position().x, 0.9f, 1e-4f);
  // The move leaves no speed behind and the drag reads 5 again, so later steps behave as if the
  // body had been at rest there.
  EXPECT_EQ(body->velocity(), Vec2(0, 0));
  EXPECT_FLOAT_EQ(body->linear_drag(), 5);
  EXPECT_EQ(Count("Zone TriggerEnter Mover"), 1u);
  EXPECT_EQ(Count("Zone TriggerExit Mover"), 1u);
  EXPECT_EQ(Count("Mover TriggerEnter Zone"), 1u);
  EXPECT_EQ(Count("Mover TriggerExit Zone"), 1u);
  // Entry and exit come from the same step, and the pair is no longer touching when stays are
  // given out.
  EXPECT_EQ(CountPrefix("Zone TriggerStay"), 0u);

  // It stays where it was moved.
  Steps(3);
  EXPECT_NEAR(body->position().x, 0.9f, 1e-4f);
}

// Here the target is inside the zone, so the entry must not be followed by an exit. The mover
// carries no probe; what is checked is the zone's side.
TEST_F(PhysicsTest, MoveToIntoATriggerEntersIt) {
  GameObject* zone = Object("Zone", {0, 0});
  AddBox(zone, {1, 1}, true);
  zone->Add<ContactProbe>();
  GameObject* mover = Object("Mover", {-1.5f, 0}, Kind::Dynamic);
  AddCircle(mover, 0.1f, false);
  Steps(1);
  mover->Get<Body>()->MoveTo({0, 0});
  Steps(2);
  EXPECT_EQ(Count("Zone TriggerEnter Mover"), 1u);
  EXPECT_EQ(CountPrefix("Zone TriggerExit"), 0u);
  // A lower bound, which leaves open whether the step of the move already gives a stay.
  EXPECT_GE(Count("Zone TriggerStay Mover"), 1u);
}

TEST_F(PhysicsTest, MoveToIsStoppedByAWall) {
  GameObject* wall = Object("Wall", {0, 0});
  AddBox(wall, {0.5f, 4}, false);
  GameObject* mover = Object("Mover", {-1, 0}, Kind::Dynamic);
  AddCircle(mover, 0.2f, false);
  mover->Add<ContactProbe>();
  Steps(1);
  // The target lies beyond the wall. With the wall's face at -0.25 and a radius of 0.2 the centre
  // should stop at -0.45, and the check below grants 0.05 of penetration.
  mover->Get<Body>()->MoveTo({1, 0});
  Steps(2);
  EXPECT_LT(mover->Get<Body>()->position().x, -0.4f);
  EXPECT_EQ(Count("Mover CollisionEnter Wall"), 1u);
}

// A move of more than the body's own size in one step, by each way game code moves a body, into
// a wall thinner than that: stopped at the wall, its contact begun, never through it; a trigger
// in the way stops nothing.
TEST_F(PhysicsTest, AFarMoveInOneStepIsStoppedByAThinWallInsteadOfPassingThroughIt) {
  enum class Way { kMoveTo, kVelocity, kWalk };
  enum class Obstacle { kThinWall, kObstacleBox, kTrigger };
  struct Case {
    const char* what;
    Way way;
    Obstacle obstacle;
    bool stopped;
  };
  const Case cases[] = {
      {"a dash by MoveTo into a thin wall", Way::kMoveTo, Obstacle::kThinWall, true},
      {"a dash by MoveTo into an obstacle box", Way::kMoveTo, Obstacle::kObstacleBox, true},
      {"a shove (velocity) into a thin wall", Way::kVelocity, Obstacle::kThinWall, true},
      {"a walk of the transform into a thin wall", Way::kWalk, Obstacle::kThinWall, true},
      {"a dash through a trigger", Way::kMoveTo, Obstacle::kTrigger, false},
  };
  constexpr float kStep = 1.5f;  // per step: five times the mover's radius
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp clears the log once per test, so the contacts of the case before have to be dropped
    // here.
    g_log.clear();
    World world;
    world.AddSystem(std::make_unique<PhysicsWorld>());
    GameObject* wall = world.CreateObject("Wall");
    wall->transform().set_position({0, 0, 0});
    auto* box = wall->Add<BoxCollider>();
    box->set_size(c.obstacle == Obstacle::kObstacleBox ? Vec2(1.2f, 1.2f) : Vec2(0.1f, 6));
    box->set_is_trigger(c.obstacle == Obstacle::kTrigger);
    GameObject* mover = world.CreateObject("Mover");
    // With steps of 1.5 the first ends at -0.95 and the second at 0.55. The mover clears the thin
    // wall's right face at 0.05 by more than its radius, so looking at the end positions alone
    // would miss the wall.
    mover->transform().set_position({-2.45f, 0, 0});  // a step ends past the thin wall
    Body* body = mover->Add<Body>();
    mover->Add<CircleCollider>()->set_radius(0.3f);
    mover->Add<ContactProbe>();
    world.Frame(world.clock().fixed_delta);
    // Unhindered, six steps carry the mover from -2.45 to 6.55, which is why the trigger case
    // expects more than 5.
    for (int step = 0; step < 6; ++step) {
      // Read anew each step, so a stopped mover is sent at the wall again from where it stands. It
      // must hold for all remaining steps, not just the first hit.
      const float x = body->position().x;
      if (c.way == Way::kMoveTo) body->MoveTo({x + kStep, 0});
      // 1.5 units in 0.02 seconds is a speed of 75.
      if (c.way == Way::kVelocity) body->set_velocity({kStep / world.clock().fixed_delta, 0});
      if (c.way == Way::kWalk) mover->transform().set_position({x + kStep, 0, 0});
      world.Frame(world.clock().fixed_delta);
    }
    // The centre should rest one radius short of this face: -0.35 for the thin wall, accepted
    // between -0.40 and -0.33, and -0.9 for the box.
    const float left_face = c.obstacle == Obstacle::kObstacleBox ? -0.6f : -0.05f;
    if (c.stopped) {
      EXPECT_LT(body->position().x, left_face - 0.3f + 0.02f);
      EXPECT_GT(body->position().x, left_face - 0.3f - 0.05f) << "stopped at the wall, not short of it";
      // One entry over several pushes shows that the contact lasts between them and does not end
      // and begin again.
      EXPECT_EQ(Count("Mover CollisionEnter Wall"), 1u);
    } else {
      EXPECT_GT(body->position().x, 5) << "went on";
      EXPECT_EQ(Count("Mover CollisionEnter Wall"), 0u);
    }
  }
}

// The wall's left face is at -0.05 and the mover's radius is 0.3, so at x = -0.35 it just touches.
// A sweep that stops at any solid would hold it in place; motion along the surface must go
// through.
TEST_F(PhysicsTest, AFarMoveAlongAWallItTouchesGoesOn) {
  GameObject* wall = Object("Wall", {0, 0});
  AddBox(wall, {0.1f, 40}, false);
  GameObject* mover = Object("Mover", {-0.35f, -10}, Kind::Dynamic);
  AddCircle(mover, 0.3f, false);
  Body* body = mover->Get<Body>();
  Steps(1);
  for (int step = 0; step < 6; ++step) {
    // Pressed a little against the wall as it dashes along it.
    body->MoveTo(body->position() + Vec2(0.01f, 1.5f));
    Steps(1);
  }
  // From -10, six dashes of 1.5 reach -1. The sideways parts would add up to 0.06 and bring x to
  // -0.29, but the wall has to keep it near -0.35.
  EXPECT_NEAR(body->position().y, -1, 0.05f);
  EXPECT_LT(body->position().x, -0.33f);
}

TEST_F(PhysicsTest, AnImpulseChangesTheVelocityByImpulseOverMass) {
  GameObject* o = Object("Ball", {0, 0}, Kind::Dynamic);
  AddCircle(o, 0.5f, false);
  Body* body = o->Get<Body>();
  body->set_mass(2);
  // The velocity is read without a step in between: an impulse takes effect at once, 4 / 2 = 2 and
  // -2 / 2 = -1.
  body->AddImpulse({4, -2});
  EXPECT_NEAR(body->velocity().x, 2, 1e-5f);
  EXPECT_NEAR(body->velocity().y, -1, 1e-5f);
  Steps(1);  // the colliders built at the step do not change the mass
  body->set_velocity({0, 0});
  // Box2D works out a body's mass anew when a fixture with density is attached. The same impulse
  // over a mass of 2 must still give 2 after that step.
  body->AddImpulse({4, 0});
  EXPECT_NEAR(body->velocity().x, 2, 1e-5f);

  body->set_velocity({0, 0});
  // Angles are in degrees.
  body->SetRotation(90);
  body->AddRelativeImpulse({4, 0});  // the body's x axis points along world +y
  EXPECT_NEAR(body->velocity().x, 0, 1e-5f);
  EXPECT_NEAR(body->velocity().y, 2, 1e-5f);
}

// Neither a collider nor a step comes before the impulse. The mass set on the body must count by
// itself: 1 / 0.5 = 2, and one step of 0.02 then moves it by 0.04.
TEST_F(PhysicsTest, AnImpulseRightAfterSpawningMovesABodyWithoutColliders) {
  GameObject* o = Object("Shot", {0, 0}, Kind::Dynamic);
  o->Get<Body>()->set_mass(0.5f);
  o->Get<Body>()->AddImpulse({1, 0});
  EXPECT_NEAR(o->Get<Body>()->velocity().x, 2, 1e-5f);
  Steps(1);
  EXPECT_NEAR(o->transform().position().x, 2 * 0.02f, 1e-5f);
}

TEST_F(PhysicsTest, ForcesLastOneStep) {
  GameObject* o = Object("Ball", {0, 0}, Kind::Dynamic);
  AddCircle(o, 0.5f, false);
  Body* body = o->Get<Body>();
  body->set_mass(2);
  // A force acts over the next step: 10 / 2 * 0.02 = 0.1. After the second step the speed is still
  // 0.1; it would be 0.2 if the force had not been cleared.
  body->AddForce({10, 0});
  Steps(1);
  EXPECT_NEAR(body->velocity().x, 10 / 2.0f * 0.02f, 1e-5f);
  Steps(1);
  EXPECT_NEAR(body->velocity().x, 10 / 2.0f * 0.02f, 1e-5f);

  body->set_velocity({0, 0});
  body->SetRotation(180);
  // Turned by 180 degrees, the body's x axis points along world -x, so the same force gives -0.1.
  body->AddRelativeForce({10, 0});
  Steps(1);
  EXPECT_NEAR(body->velocity().x, -0.1f, 1e-5f);
}

TEST_F(PhysicsTest, BodiesFollowTransformsMovedByGameCode) {
  GameObject* rig = Object("Rig", {0, 0});
  GameObject* enemy = Object("Enemy", {0, 0}, Kind::Dynamic, rig);
  AddCircle(enemy, 0.5f, false);
  Steps(1);
  // The rig is at the origin, so this world position is also the enemy's offset from it. That is
  // why moving the rig to x = 10 later puts the enemy at 13.
  enemy->transform().set_position({3, 4, 0});
  Steps(1);
  EXPECT_NEAR(enemy->Get<Body>()->position().x, 3, 1e-5f);
  EXPECT_NEAR(enemy->Get<Body>()->position().y, 4, 1e-5f);
  // The parent moves: the child's body goes with it.
  rig->transform().set_position({10, 0, 0});
  Steps(1);
  EXPECT_NEAR(enemy->Get<Body>()->position().x, 13, 1e-5f);
  EXPECT_NEAR(enemy->transform().position().x, 13, 1e-5f);
  // A turn through the transform turns the body.
  enemy->transform().set_rotation(RotationZ(30));
  Steps(1);
  EXPECT_NEAR(enemy->Get<Body>()->rotation(), 30, 1e-3f);
}

// Walking through the transform: a short move sweeps the body there, so that solids stop it.
TEST_F(PhysicsTest, ACrowdWalkedToOnePointStandsSideBySideInsteadOfPilingUp) {
  std::vector<GameObject*> crowd;
  for (int i = 0; i < 40; ++i) {
    // Each walker is placed 2.39996 radians further round and 0.1 further out than the last, from
    // radius 3 to 6.9, so they come at the point from different sides.
    const float angle = i * 2.39996f, radius = 3 + 0.1f * i;
    GameObject* o = Object("Walker", {std::cos(angle) * radius, std::sin(angle) * radius}, Kind::Dynamic);
    // Speed picked up from bumping fades by a factor of 1 / (1 + 0.02 * 10) = 0.83 each step, so
    // it does not build up over the run.
    o->Get<Body>()->set_linear_drag(10);
    AddCircle(o, 0.5f, false);
    crowd.push_back(o);
  }
  // Even the outermost walker could cover its 6.9 units in about 87 steps of 0.08 if nobody stood
  // in its way. The remaining steps keep pressing the crowd together.
  for (int step = 0; step < 300; ++step) {
    for (GameObject* o : crowd) {  // 4 units a second toward the origin, as enemies walk
      const Vec3 p = o->transform().position();
      const float d = glm::length(Vec2(p.x, p.y));
      // Moves 0.08 straight toward the origin, which is 4 units a second. Within that distance the
      // walker stands still, which avoids both stepping past the point and dividing by zero.
      if (d > 0.08f) o->transform().set_position(p - p * (0.08f / d));
    }
    Steps(1);
  }
  float closest = 10;
  for (size_t i = 0; i < crowd.size(); ++i)
    for (size_t j = i + 1; j < crowd.size(); ++j)
      closest =
          std::min(closest, Distance2D(crowd[i]->transform().position(), crowd[j]->transform().position()));
  EXPECT_GT(closest, 0.8f) << "two walkers of radius 0.5 overlap by more than a fifth of their width";
  for (GameObject* o : crowd)
    EXPECT_NEAR(o->Get<Body>()->position().x, o->transform().position().x, 1e-4f) << "object and body agree";
}

TEST_F(PhysicsTest, AWalkedBodyKeepsItsOwnPush) {
  GameObject* o = Object("Walker", {0, 0}, Kind::Dynamic);
  AddCircle(o, 0.5f, false);
  o->Get<Body>()->set_velocity({5, 0});  // a knock-back, no drag
  for (int i = 0; i < 50; ++i) {
    const Vec3 p = o->transform().position();
    // The walk is added to the position the last step wrote, so the way made by the push is kept.
    // A body that took on the walk as its velocity would lose or change the 5 along x.
    o->transform().set_position(p + Vec3(0, 0.02f, 0));
    Steps(1);
  }
  EXPECT_NEAR(o->transform().position().x, 5, 1e-3f) << "one second of the push";
  EXPECT_NEAR(o->transform().position().y, 1, 1e-3f) << "and all of the walk";
  EXPECT_NEAR(o->Get<Body>()->velocity().x, 5, 1e-3f);
  EXPECT_NEAR(o->Get<Body>()->velocity().y, 0, 1e-3f) << "the walk leaves no speed behind";
}

TEST_F(PhysicsTest, TurningTheBodyKeepsAWalkOfItsObject) {
  GameObject* o = Object("Walker", {0, 0}, Kind::Dynamic);
  AddCircle(o, 0.5f, false);
  Steps(1);
  o->transform().set_position({0.1f, 0, 0});
  // At this moment the walk exists in the transform alone; the body still stands at 0. Turning the
  // body must not write that older position back over the object, which the next line checks
  // before any step runs.
  o->Get<Body>()->SetRotation(45);  // an enemy walks, then faces the player through its body
  EXPECT_FLOAT_EQ(o->transform().position().x, 0.1f);
  Steps(1);
  EXPECT_NEAR(o->Get<Body>()->position().x, 0.1f, 1e-5f);
  EXPECT_NEAR(o->Get<Body>()->rotation(), 45, 1e-3f);
}

TEST_F(PhysicsTest, MovingBodiesWriteTheirPoseBack) {
  GameObject* o = Object("Ball", {1, 2}, Kind::Dynamic);
  // Box2D works in the plane, so z is not part of the body's pose. Writing x and y back must leave
  // the 5 as it is.
  o->transform().set_position({1, 2, 5});
  AddCircle(o, 0.5f, false);
  Body* body = o->Get<Body>();
  body->set_velocity({5, 0});
  body->set_angular_velocity(90);
  // Ten steps are 0.2 seconds: x moves by 1 to 2, and 90 degrees a second turns the body by about
  // 18.
  Steps(10);
  EXPECT_NEAR(o->transform().position().x, 1 + 5 * 0.2f, 1e-4f);
  EXPECT_FLOAT_EQ(o->transform().position().z, 5);  // z stays
  EXPECT_NEAR(ZDegrees(o->transform().rotation()), body->rotation(), 1e-3f);
  EXPECT_GT(body->rotation(), 10);
}

TEST_F(PhysicsTest, NothingStepsAtTimeScaleZero) {
  GameObject* zone = Object("Zone", {0, 0});
  AddBox(zone, {2, 2}, true);
  zone->Add<ContactProbe>();
  GameObject* ball = Object("Ball", {0, 0}, Kind::Dynamic);
  AddCircle(ball, 0.25f, false);
  ball->Get<Body>()->set_velocity({1, 0});
  // The ball already overlaps the zone and has speed, so a single step would log an entry and move
  // it.
  world_.clock().time_scale = 0;
  Steps(5);
  EXPECT_TRUE(g_log.empty());
  EXPECT_FLOAT_EQ(ball->transform().position().x, 0);
}

// ---- children, scale and shapes ----

TEST_F(PhysicsTest, AChildColliderRidesTheRootBodyAndBothObjectsHearIt) {
  GameObject* root = Object("Shot", {-5, 0}, Kind::Dynamic);
  root->Add<ContactProbe>();
  GameObject* child = Object("ShotTrigger", {0, 0}, Kind::None, root);
  // Object placed the child at the world origin, where the enemy is. This puts it on its parent at
  // -5, clear of the enemy for the first step.
  child->transform().set_local_position({0, 0, 0});
  child->set_tag("PlayerBullet");
  CircleCollider* trigger = AddCircle(child, 0.2f, true);
  child->Add<ContactProbe>();
  GameObject* enemy = Object("Enemy", {0, 0});
  AddBox(enemy, {1, 1}, false);
  enemy->Add<ContactProbe>();
  Steps(1);
  // A collider without a Body on its own object attaches to the one of its parent, and body_object
  // names that parent.
  EXPECT_EQ(trigger->attached_body(), root->Get<Body>());
  EXPECT_EQ(&trigger->body_object(), root);
  root->Get<Body>()->SetPosition({0, 0});
  Steps(1);
  // The trigger's object and the body's object both hear the entry. The enemy hears it once, with
  // the collider's own object as the other side.
  EXPECT_EQ(Count("ShotTrigger TriggerEnter Enemy"), 1u);
  EXPECT_EQ(Count("Shot TriggerEnter Enemy"), 1u);
  EXPECT_EQ(Count("Enemy TriggerEnter ShotTrigger"), 1u);
}

TEST_F(PhysicsTest, AColliderAddedBeforeItsBodyMovesOntoIt) {
  GameObject* o = Object("Late", {0, 0});
  CircleCollider* c = AddCircle(o, 0.5f, false);
  Steps(1);
  EXPECT_EQ(c->attached_body(), nullptr);
  ASSERT_NE(c->fixture(), nullptr);
  // Without a body the shape hangs on a static Box2D body, so it still takes part in the world.
  EXPECT_EQ(c->fixture()->GetBody()->GetType(), b2_staticBody);
  Body* body = o->Add<Body>();
  Steps(1);
  EXPECT_EQ(c->attached_body(), body);
  // At the step after the Body is added, the shape must be on that body and no longer on the
  // static one.
  EXPECT_EQ(c->fixture()->GetBody(), body->b2body());
  // The Body's own mass counts, not one derived from the shape: a circle of radius 0.5 has an area
  // of about 0.785.
  EXPECT_NEAR(body->b2body()->GetMass(), 1, 1e-5f);
}

TEST_F(PhysicsTest, ShapesTakeTheScaleTheirObjectHasWhenTheyAreBuilt) {
  GameObject* player = Object("Player", {0, 0}, Kind::Dynamic);
  GameObject* field = Object("Field", {0, 0}, Kind::None, player);
  CircleCollider* c = AddCircle(field, 0.5f, true);
  // Disabled before its first step, the collider gets no fixture at all, so there is no shape yet
  // that could carry the old scale.
  c->set_enabled(false);
  Steps(1);
  EXPECT_EQ(c->fixture(), nullptr);
  // Enabled first, scaled afterwards in the same frame: the step builds it at the new scale.
  c->set_enabled(true);
  field->transform().set_local_scale({4, 4, 4});
  Steps(1);
  ASSERT_NE(c->fixture(), nullptr);
  // The radius 0.5 times the scale 4.
  EXPECT_FLOAT_EQ(c->fixture()->GetShape()->m_radius, 2);
}

TEST_F(PhysicsTest, OffsetsAndRotationsPlaceShapesInTheWorld) {
  GameObject* root = Object("Root", {2, 0}, Kind::Dynamic);
  root->transform().set_rotation(RotationZ(90));
  GameObject* arm = Object("Arm", {0, 0}, Kind::None, root);
  arm->transform().set_local_position({1, 0, 0});  // world (2, 1)
  BoxCollider* box = AddBox(arm, {0.2f, 0.2f}, true);
  box->set_offset({0.5f, 0});  // world (2, 1.5)
  Steps(1);
  ASSERT_NE(box->fixture(), nullptr);
  EXPECT_TRUE(box->fixture()->TestPoint(b2Vec2(2, 1.5f)));
  // This is where the offset would land if the parent's turn of 90 degrees were applied to the
  // arm's position but not to the offset.
  EXPECT_FALSE(box->fixture()->TestPoint(b2Vec2(2.5f, 1)));
}

TEST_F(PhysicsTest, PolygonsAreTheirPointsAndBadOnesAreRefused) {
  std::vector<std::string> warnings;
  // The sink refers to the local vector, so it must be taken out before the test returns. The old
  // one goes back ahead of the ASSERT lines, which leave the function when they fail.
  LogSink previous = SetLogSink([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Warning) warnings.emplace_back(text);
  });
  GameObject* o = Object("Tri", {0, 0});
  auto* poly = o->Add<PolygonCollider>();
  poly->set_points({{0, 0}, {2, 0}, {0, 2}});
  GameObject* bad = Object("Line", {5, 0});
  auto* line = bad->Add<PolygonCollider>();
  // Three points on one line enclose no area, so no polygon can be made of them. The collider
  // stays without a fixture and the step logs one warning that names the object.
  line->set_points({{0, 0}, {1, 0}, {2, 0}});
  Steps(1);
  SetLogSink(previous);
  ASSERT_NE(poly->fixture(), nullptr);
  EXPECT_TRUE(poly->fixture()->TestPoint(b2Vec2(0.5f, 0.5f)));
  // The slanted edge runs along x + y = 2, so this point with a sum of 3 is outside, though it
  // lies within the triangle's bounding box.
  EXPECT_FALSE(poly->fixture()->TestPoint(b2Vec2(1.5f, 1.5f)));
  EXPECT_EQ(line->fixture(), nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Line: PolygonCollider"), std::string::npos);
}

// ---- what a dispatch may and may not reach ----

TEST_F(PhysicsTest, ABulletThatBurstsOnItsFirstEnemyReachesNoSecond) {
  // Both enemies stand on the shot, so the same step begins both contacts. The bullet destroys its
  // object in the first callback, and the second pair, already found, must not be delivered.
  for (const char* name : {"Enemy1", "Enemy2"}) {
    GameObject* e = Object(name, {0, 0}, Kind::Dynamic);
    e->set_tag("Enemy");
    AddBox(e, {1, 1}, false);
    e->Add<ContactProbe>();
  }
  GameObject* shot = Object("Shot", {0, 0}, Kind::Dynamic);
  // The Bullet sits on the child, so it is the tip that is destroyed, and the enemies log Tip as
  // the other side.
  GameObject* tip = Object("Tip", {0, 0}, Kind::None, shot);
  AddCircle(tip, 0.3f, true);
  tip->Add<Bullet>();
  Steps(1);
  EXPECT_EQ(CountPrefix("Tip Hit"), 1u);
  // The enemy it hit hears of it; the other one does not.
  EXPECT_EQ(Count("Enemy1 TriggerEnter Tip") + Count("Enemy2 TriggerEnter Tip"), 1u);
  // Not even the enemy that was hit gets a stay, since the tip is gone before stays are given out.
  EXPECT_EQ(CountPrefix("Enemy1 TriggerStay Tip") + CountPrefix("Enemy2 TriggerStay Tip"), 0u);
  Steps(2);
  EXPECT_EQ(CountPrefix("Tip Hit"), 1u);
}

// The centres are 0.2 apart and the radii add up to 0.6, so the two touch in the first step. One
// side destroys itself in its callback, yet the other side of the same pair must still get its
// own.
TEST_F(PhysicsTest, TwoBulletsThatDestroyEachOtherBothBurst) {
  GameObject* a = Object("Blue", {0, 0}, Kind::Dynamic);
  AddCircle(a, 0.3f, true);
  a->Add<Bullet>();
  GameObject* b = Object("EnemyShot", {0.2f, 0}, Kind::Dynamic);
  AddCircle(b, 0.3f, true);
  b->Add<Bullet>();
  Steps(1);
  EXPECT_EQ(Count("Blue Hit EnemyShot"), 1u);
  EXPECT_EQ(Count("EnemyShot Hit Blue"), 1u);
}

TEST_F(PhysicsTest, SpawningInsideATriggerGivesAnEntryAtTheNextStep) {
  GameObject* zone = Object("Zone", {0, 0});
  AddBox(zone, {2, 2}, true);
  zone->Add<ContactProbe>();
  GameObject* original = Object("Pickup", {50, 50}, Kind::Dynamic);
  AddCircle(original, 0.25f, false);
  Steps(1);
  // The original is far away at (50, 50). The copy's body has to start at the position given here,
  // not at the original's, or the zone would not be entered.
  GameObject* copy = world_.Spawn(*original, {0.5f, 0, 0}, RotationZ(0));
  copy->set_name("Copy");
  // Spawning alone runs no callback; the contact is found by the step.
  EXPECT_TRUE(g_log.empty());
  Steps(1);
  EXPECT_EQ(Count("Zone TriggerEnter Copy"), 1u);
  EXPECT_NEAR(copy->Get<Body>()->position().x, 0.5f, 1e-5f);
}

TEST_F(PhysicsTest, EnablingACircleColliderThatOverlapsGivesAnEntry) {
  GameObject* enemy = Object("Enemy", {0, 0}, Kind::Dynamic);
  AddBox(enemy, {1, 1}, false);
  enemy->Add<ContactProbe>();
  GameObject* field = Object("Field", {0, 0});
  CircleCollider* c = AddCircle(field, 1, true);
  field->Add<ContactProbe>();
  // Switched off before the first step, so the overlap with the enemy goes unnoticed for three
  // steps.
  c->set_enabled(false);
  Steps(3);
  EXPECT_TRUE(g_log.empty());
  c->set_enabled(true);
  Steps(1);
  EXPECT_EQ(Count("Field TriggerEnter Enemy"), 1u);
  EXPECT_EQ(Count("Enemy TriggerEnter Field"), 1u);
  // Off again ends the contact silently; on again enters anew.
  c->set_enabled(false);
  Steps(2);
  EXPECT_EQ(CountPrefix("Field TriggerExit"), 0u);
  EXPECT_EQ(CountPrefix("Enemy TriggerExit"), 0u);
  c->set_enabled(true);
  Steps(1);
  EXPECT_EQ(Count("Field TriggerEnter Enemy"), 2u);
}

// Stays come in the order of Box2D's own contact list, whatever begins, ends, switches kind or
// is filtered anew from step to step: a crowd of triggers and solids teleported about, switched
// off and on, turned from trigger to solid, destroyed and made, a layer pair turned off and on.
TEST_F(PhysicsTest, StaysComeInTheContactListsOrderThroughBeginsEndsAndChanges) {
  std::vector<GameObject*> things;
  uint32_t seed = 12345;
  // A small generator with a fixed seed: the unsigned arithmetic wraps around, and each run makes
  // the same choices, so a failing step can be repeated. The low 8 bits are dropped because they
  // repeat after short periods in a generator of this form. n must not be 0.
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  // The number decides the make: multiples of 3 are static, odd ones are circles on layer 9 and
  // even ones boxes on layer 8, and remainders 0 and 1 of division by 4 are triggers. Thing5 is a
  // dynamic circle trigger on layer 9, Thing6 a static solid box on layer 8.
  auto make = [&](int i) {
    GameObject* o =
        Object(("Thing" + std::to_string(i)).c_str(), {0, 0}, i % 3 ? Kind::Dynamic : Kind::Static);
    o->set_layer(8 + i % 2);
    if (i % 2)
      AddCircle(o, 0.4f, i % 4 == 1);
    else
      AddBox(o, {0.8f, 0.8f}, i % 4 == 0);
    o->Add<ContactProbe>();
    // Sixty things on a grid of 8 by 8 positions give plenty of overlaps. The values in braces are
    // evaluated from left to right, which keeps the sequence the same everywhere.
    o->transform().set_position({static_cast<float>(next(8)), static_cast<float>(next(8)), 0});
    return o;
  };
  for (int i = 0; i < 60; ++i) things.push_back(make(i));
  int made = 60;
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    for (int k = 0; k < 6; ++k) {
      GameObject* o = things[next(things.size())];
      // Two of six values teleport, one switches the collider on or off, and one turns a trigger
      // into a solid or back. The other two replace the thing one time in four, which is one pick
      // in twelve.
      switch (next(6)) {
        case 0:
        case 1:
          if (Body* b = o->Get<Body>())
            b->SetPosition({static_cast<float>(next(8)), static_cast<float>(next(8))});
          break;
        case 2:
          o->Get<Collider>()->set_enabled(!o->Get<Collider>()->enabled());
          break;
        case 3:
          o->Get<Collider>()->set_is_trigger(!o->Get<Collider>()->is_trigger());
          break;
        default:
          if (next(4) == 0) {
            world_.Destroy(o);
            // The new object takes the slot of the old one, so the number of things stays at 60.
            // The old pointer is only compared here. The running number gives the newcomer a name
            // not used before, which keeps the log unambiguous.
            std::replace(things.begin(), things.end(), o, make(made++));
          }
      }
    }
    // Acts at steps 5, 15, 25 and so on. The pair of layers is off from step 5, on again from 15,
    // off from 25.
    if (step % 10 == 5) physics_->SetLayerCollision(8, 9, step % 20 != 5);
    // The changes above are made first and the log emptied after them, so it holds what this one
    // step reports.
    g_log.clear();
    Steps(1);
    std::vector<std::string> expected;
    // The list is read after the step. The probes merely write to the log, so no callback has
    // changed the contacts in the meantime.
    for (b2Contact* c = physics_->b2world().GetContactList(); c; c = c->GetNext()) {
      // Box2D keeps a contact as soon as the bounding boxes of two fixtures overlap, so many
      // entries in the list are not touching.
      if (!c->IsTouching()) continue;
      const std::string a =
          reinterpret_cast<Collider*>(c->GetFixtureA()->GetUserData().pointer)->game_object().name();
      const std::string b =
          reinterpret_cast<Collider*>(c->GetFixtureB()->GetUserData().pointer)->game_object().name();
      const char* kind =
          c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor() ? " TriggerStay " : " CollisionStay ";
      // Side A hears of the contact before side B.
      expected.push_back(a + kind + b);
      expected.push_back(b + kind + a);
    }
    // Trigger stays are dispatched before collision stays.
    std::stable_partition(expected.begin(), expected.end(),
                          [](const std::string& l) { return l.find(" TriggerStay ") != std::string::npos; });
    std::vector<std::string> stays;
    for (const std::string& l : g_log)
      if (l.find("Stay ") != std::string::npos) stays.push_back(l);
    // Compared line by line, order included. ASSERT ends the test at the first step that differs,
    // and the trace above names that step.
    ASSERT_EQ(stays, expected);
  }
}

TEST_F(PhysicsTest, DeactivationAndDestructionEndContactsSilently) {
  GameObject* zone = Object("Zone", {0, 0});
  AddBox(zone, {2, 2}, true);
  zone->Add<ContactProbe>();
  GameObject* ball = Object("Ball", {0, 0}, Kind::Dynamic);
  AddCircle(ball, 0.25f, false);
  ball->Add<ContactProbe>();
  Steps(2);
  EXPECT_EQ(Count("Zone TriggerStay Ball"), 2u);

  // The overlap ends because the ball leaves the simulation, not because the two move apart.
  // Neither side gets an exit, in contrast to the layer test, where switching a pair off does give
  // one.
  ball->SetActive(false);
  Steps(2);
  EXPECT_EQ(Count("Zone TriggerStay Ball"), 2u);
  EXPECT_EQ(CountPrefix("Zone TriggerExit"), 0u);
  EXPECT_EQ(CountPrefix("Ball TriggerExit"), 0u);

  ball->SetActive(true);
  Steps(1);
  // Coming back counts as a new contact, with a second entry and, in the same step, the third
  // stay. Destroying the ball then leaves the stays at 3.
  EXPECT_EQ(Count("Zone TriggerEnter Ball"), 2u);
  EXPECT_EQ(Count("Ball TriggerEnter Zone"), 2u);

  world_.Destroy(ball);
  Steps(2);
  EXPECT_EQ(Count("Zone TriggerStay Ball"), 3u);
  EXPECT_EQ(CountPrefix("Zone TriggerExit"), 0u);
}

TEST_F(PhysicsTest, ABehaviourAddedLaterHearsContactsFromItsNextStart) {
  GameObject* zone = Object("Zone", {0, 0});
  AddBox(zone, {2, 2}, true);
  GameObject* ball = Object("Ball", {0, 0}, Kind::Dynamic);
  AddCircle(ball, 0.25f, false);
  ball->Add<ContactProbe>();
  Steps(2);
  EXPECT_EQ(Count("Ball TriggerStay Zone"), 2u);
  // The contact has been going on for two steps. The new probe has missed the entry but must get
  // the stays of both steps below.
  zone->Add<ContactProbe>();
  Steps(2);  // the first of these frames starts it, before its step
  EXPECT_EQ(Count("Zone TriggerStay Ball"), 2u);
}

TEST_F(PhysicsTest, ContactCallbacksComeBetweenPhysicsTicksAndFrameTicks) {
  GameObject* zone = Object("Zone", {0, 0});
  AddBox(zone, {2, 2}, true);
  GameObject* probe = Object("Probe", {0, 0}, Kind::Dynamic);
  AddCircle(probe, 0.25f, false);
  probe->Add<FrameProbe>();
  // The contacts are handed out after each of the two steps, not once at the end of the frame. The
  // zone was entered in the first step, so the second gives a stay alone. The frame hooks run
  // once, after both.
  world_.Frame(2 * world_.clock().fixed_delta);  // two fixed steps in one frame
  const std::vector<std::string> expected = {
      "Probe Physics", "Probe TriggerEnter Zone", "Probe TriggerStay Zone",
      "Probe Physics", "Probe TriggerStay Zone",  "Probe Frame",
      "Probe Late"};
  EXPECT_EQ(g_log, expected);
}

// ---- queries ----

TEST_F(PhysicsTest, ARayCastGivesTheClosestHit) {
  GameObject* near_box = Object("Near", {3, 0});
  AddBox(near_box, {1, 1}, false);
  near_box->set_layer(9);
  GameObject* far_box = Object("Far", {6, 0});
  AddBox(far_box, {1, 1}, false);
  GameObject* sensor = Object("Sensor", {1.5f, 0});
  AddBox(sensor, {0.4f, 2}, true);
  Steps(1);

  // The direction need not have length 1. With (2, 0) and a reach of 10 the near box is hit at a
  // distance of 2.5 and a fraction of 2.5 / 10 = 0.25, so the length 2 plays no part.
  std::optional<RaycastHit> hit = physics_->Raycast({0, 0}, {2, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->game_object(), sensor);  // triggers are hit by default
  // The sensor is 0.4 wide around 1.5, so its left face is at 1.3.
  EXPECT_NEAR(hit->point.x, 1.3f, 1e-4f);

  physics_->set_queries_hit_triggers(false);
  hit = physics_->Raycast({0, 0}, {2, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->game_object(), near_box);
  EXPECT_NEAR(hit->point.x, 2.5f, 1e-4f);
  EXPECT_NEAR(hit->point.y, 0, 1e-4f);
  EXPECT_NEAR(hit->normal.x, -1, 1e-4f);
  EXPECT_NEAR(hit->distance, 2.5f, 1e-4f);
  EXPECT_NEAR(hit->fraction, 0.25f, 1e-5f);

  // Layer 9 masked out: the far box. Out of reach: nothing.
  hit = physics_->Raycast({0, 0}, {1, 0}, std::numeric_limits<float>::infinity(), kAllLayers & ~(1u << 9));
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->game_object(), far_box);
  EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);
  // The near box begins at 2.5, beyond this reach of 2. The last of the three casts has no
  // direction at all and must give no hit.
  EXPECT_FALSE(physics_->Raycast({0, 0}, {1, 0}, 2));
  EXPECT_FALSE(physics_->Raycast({0, 0}, {0, 1}));
  EXPECT_FALSE(physics_->Raycast({0, 0}, {0, 0}));
}

TEST_F(PhysicsTest, ARayCastSeesCollidersSpawnedThisFrame) {
  GameObject* box = Object("Box", {3, 0});
  AddBox(box, {1, 1}, false);
  // No step has run, and colliders otherwise get their shapes at a step. The query itself has to
  // see to it that new colliders are in place.
  EXPECT_TRUE(physics_->Raycast({0, 0}, {1, 0}));
}

TEST_F(PhysicsTest, ParticlesMeetTheFirstSolidColliderOnTheirWay) {
  GameObject* sensor = Object("Sensor", {1, 0});
  AddBox(sensor, {0.5f, 2}, true);
  GameObject* wall = Object("Wall", {2, 0});
  AddBox(wall, {0.5f, 2}, false);
  wall->set_layer(13);
  // The sensor is nearer but is skipped, although ray casts hit triggers by default. A mask of -1
  // has all bits set and so lets all layers through.
  EXPECT_EQ(CastParticle(world_, {0, 0}, {3, 0}, -1), wall);
  // The path ends at 1.5, short of the wall's face at 1.75. The last case has equal start and end
  // points, which counts as no hit.
  EXPECT_EQ(CastParticle(world_, {0, 0}, {1.5f, 0}, -1), nullptr);
  EXPECT_EQ(CastParticle(world_, {0, 0}, {3, 0}, ~(1 << 13)), nullptr);
  EXPECT_EQ(CastParticle(world_, {1, 1}, {1, 1}, -1), nullptr);
}

// ---- layers ----

TEST_F(PhysicsTest, TheLayerMatrixDecidesWhichPairsMeet) {
  GameObject* a = Object("A", {0, 0}, Kind::Dynamic);
  a->set_layer(8);
  AddBox(a, {1, 1}, true);
  a->Add<ContactProbe>();
  GameObject* b = Object("B", {0, 0});
  b->set_layer(9);
  AddBox(b, {1, 1}, true);
  // The matrix is symmetric: set as (8, 9), it reads the same as (9, 8), and the reverse order can
  // switch the pair on again.
  physics_->SetLayerCollision(8, 9, false);
  EXPECT_FALSE(physics_->LayersCollide(9, 8));
  EXPECT_TRUE(physics_->LayersCollide(8, 8));
  Steps(2);
  EXPECT_TRUE(g_log.empty());
  // Neither object moves, so the contact has to arise from the changed rule alone at the next
  // step.
  physics_->SetLayerCollision(9, 8, true);
  Steps(1);
  EXPECT_EQ(Count("A TriggerEnter B"), 1u);
  // Switched off while touching: the pair ends with an exit at the next step.
  physics_->SetLayerCollision(8, 9, false);
  Steps(1);
  EXPECT_EQ(Count("A TriggerExit B"), 1u);
}

TEST_F(PhysicsTest, SettingsComeFromTheDataFile) {
  const auto dir = std::filesystem::temp_directory_path() / "emberfall-physics-test";
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "physics.json").string();
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before LoadSettings opens it. Layers can be ignored by name or by number; [10, 10] keeps a
  // layer from meeting itself.
  std::ofstream(good) << R"({"layers": {"Player": 8, "PlayerBullet": 10},
                             "ignore": [["Player", "PlayerBullet"], [10, 10]],
                             "queriesHitTriggers": false})";
  ASSERT_TRUE(physics_->LoadSettings(good, nullptr));
  EXPECT_EQ(physics_->LayerNamed("PlayerBullet"), 10);
  EXPECT_EQ(physics_->LayerNamed("Nope"), -1);
  // An unknown name adds no bit: 256 for layer 8 and 1024 for layer 10 give 1280.
  EXPECT_EQ(physics_->LayerMask({"Player", "PlayerBullet", "Nope"}), (1u << 8) | (1u << 10));
  EXPECT_FALSE(physics_->LayersCollide(10, 8));
  EXPECT_FALSE(physics_->LayersCollide(10, 10));
  EXPECT_TRUE(physics_->LayersCollide(8, 8));
  EXPECT_FALSE(physics_->queries_hit_triggers());

  const std::string bad = (dir / "bad.json").string();
  // "Ghost" is not among the layers of this file, so the load fails. The message must begin with
  // the path and the entry's index, name the culprit and fit on one line.
  std::ofstream(bad) << R"({"layers": {"Player": 8}, "ignore": [["Player", "Ghost"]]})";
  std::string error;
  EXPECT_FALSE(physics_->LoadSettings(bad, &error));
  EXPECT_EQ(error.rfind(bad + ": ignore[0]: ", 0), 0u) << error;
  EXPECT_NE(error.find("Ghost"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  // Text that is not JSON is placed by line and column, as in every data file.
  const std::string broken = (dir / "broken.json").string();
  // The comma between the two names is left out. "Enemy" takes up columns 23 to 29 of the second
  // line, so the reported column is the last character of the token that was not expected.
  std::ofstream(broken) << "{\"layers\": {\"Player\": 8},\n \"ignore\": [[\"Player\" \"Enemy\"]]}";
  EXPECT_FALSE(physics_->LoadSettings(broken, &error));
  EXPECT_EQ(error.rfind(broken + ": line 2, column 29: syntax error", 0), 0u) << error;
  // Neither failed file defines PlayerBullet, so a load that applied its settings before it had
  // checked them would have lost the name.
  EXPECT_EQ(physics_->LayerNamed("PlayerBullet"), 10);  // the old settings stay
  EXPECT_FALSE(physics_->LayersCollide(10, 8));
  std::filesystem::remove_all(dir);
}

// ---- authored data ----

TEST_F(PhysicsTest, ASceneLoadedAgainStartsItsContactsAfresh) {
  const auto dir = std::filesystem::temp_directory_path() / "emberfall-physics-reload";
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "index.json") << R"({"scenes": ["a.json"]})";
  std::ofstream(dir / "scenes" / "a.json") << R"({"objects": [
    {"name": "Zone", "components": [{"type": "BoxCollider", "size": [2, 2], "isTrigger": true},
                                    {"type": "TestContactProbe"}]},
    {"name": "Rig", "children": [{"name": "Ball", "components": [
      {"type": "Body"}, {"type": "CircleCollider", "radius": 0.3}]}]}]})";
  DataLoader loader(dir.string());
  // The world borrows the loader. It is a local that goes before world_ does, so the pointer is
  // set back to null at the end.
  world_.set_data(&loader);
  ASSERT_TRUE(world_.LoadSceneNow(0));
  Steps(3);
  ASSERT_TRUE(world_.LoadSceneNow(0));
  Steps(2);
  // Each load gives one entry. The stays add up to 3 + 2 = 5, and the objects of the first load
  // vanish without an exit.
  EXPECT_EQ(Count("Zone TriggerEnter Ball"), 2u);
  EXPECT_EQ(Count("Zone TriggerStay Ball"), 5u);
  EXPECT_EQ(CountPrefix("Zone TriggerExit"), 0u);
  // One body for the ball and a static one for the zone's collider. Any left over from the first
  // load would raise the count.
  EXPECT_EQ(physics_->b2world().GetBodyCount(), 2);
  world_.set_data(nullptr);
  std::filesystem::remove_all(dir);
}

TEST_F(PhysicsTest, TheGamesSettingsFileLoads) {
  std::string error;
  ASSERT_TRUE(physics_->LoadSettings(std::string(EMBERFALL_DATA_DIR) + "/physics.json", &error)) << error;
  const int bullets = physics_->LayerNamed("PlayerBullet");
  // LayerNamed gives -1 for an unknown name, so the test stops here before using the number as a
  // layer.
  ASSERT_GE(bullets, 0);
  EXPECT_FALSE(physics_->LayersCollide(bullets, bullets));
  EXPECT_TRUE(physics_->LayersCollide(bullets, physics_->LayerNamed("Enemy")));
}

TEST_F(PhysicsTest, BodiesAndCollidersLoadFromSceneFiles) {
  const auto dir = std::filesystem::temp_directory_path() / "emberfall-physics-scene";
  std::filesystem::create_directories(dir / "scenes");
  const std::string scene = (dir / "scenes" / "s.json").string();
  std::ofstream(scene) << R"({"objects": [
    {"name": "Wall", "layer": 13, "position": [1, 2], "components": [
      {"type": "Body", "bodyType": "static"},
      {"type": "PolygonCollider", "points": [[0, 0], [1, 0], [0, 1]], "offset": [0.5, 0]}]},
    {"name": "Lava", "scale": 2, "components": [
      {"type": "CircleCollider", "radius": 1.5, "isTrigger": true, "enabled": false}]}]})";
  DataLoader loader(dir.string());
  ASSERT_TRUE(loader.LoadSceneFile(world_, scene));
  GameObject* wall = world_.FindByName("Wall");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->Get<Body>()->body_type(), BodyType::Static);
  EXPECT_EQ(wall->Get<PolygonCollider>()->points().size(), 3u);
  auto* lava = world_.FindByName("Lava")->Get<CircleCollider>();
  EXPECT_TRUE(lava->is_trigger());
  EXPECT_FALSE(lava->enabled());
  // The file loads the collider disabled, and it needs to be on to get a shape. Its radius then is
  // 1.5 times the object's scale of 2.
  lava->set_enabled(true);
  Steps(1);
  ASSERT_NE(lava->fixture(), nullptr);
  EXPECT_FLOAT_EQ(lava->fixture()->GetShape()->m_radius, 3);
  // The wall is at (1, 2) and the offset adds 0.5 to x, so this point is (0.1, 0.1) in the
  // triangle's own coordinates, just inside the corner.
  EXPECT_TRUE(wall->Get<PolygonCollider>()->fixture()->TestPoint(b2Vec2(1.6f, 2.1f)));

  std::vector<std::string> errors;
  // As with the warnings above, the sink writes to a local vector, so the previous one is put back
  // before the first ASSERT that follows.
  LogSink previous = SetLogSink([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) errors.emplace_back(text);
  });
  // Opening the file for writing again replaces the first scene. The load must fail with one error
  // that names object, component and field and lists the accepted values.
  std::ofstream(scene)
      << R"({"objects": [{"name": "Odd", "components": [{"type": "Body", "bodyType": "floaty"}]}]})";
  EXPECT_FALSE(loader.LoadSceneFile(world_, scene));
  SetLogSink(previous);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Odd: Body.bodyType: expected one of \"dynamic\", \"kinematic\", \"static\""),
            std::string::npos)
      << errors[0];
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace emberfall
