#include "platform/physics/physics_world.h"

#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <numeric>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/json_file.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/finite_guard.h"

namespace emberfall {
namespace {

/// When `shape`, moving along `sweep` up to fraction `t_max` of it, first meets `other`, which
/// stands still where its body is.
b2TOIOutput SweepAgainst(const b2Shape* shape, const b2Sweep& sweep, const b2Fixture& other, float t_max) {
  const b2Body* other_body = other.GetBody();
  b2TOIInput in;
  in.proxyA.Set(shape, 0);
  in.proxyB.Set(other.GetShape(), 0);
  in.sweepA = sweep;
  in.sweepB.localCenter = other_body->GetLocalCenter();
  in.sweepB.c0 = in.sweepB.c = other_body->GetWorldCenter();
  in.sweepB.a0 = in.sweepB.a = other_body->GetAngle();
  in.sweepB.alpha0 = 0;
  in.tMax = t_max;
  b2TOIOutput out;
  b2TimeOfImpact(&out, &in);
  return out;
}

constexpr int kVelocityIterations = 8;
// A dynamic body's object moved by game code at most this far since the last step walks there
// (swept, stopped by solids); farther is a jump, placed at once. Box2D moves a body at most 2
// units a step.
constexpr float kWalkReach = 1.9f;
constexpr int kPositionIterations = 3;
/// The length of a ray cast without a maximum distance.
constexpr float kUnboundedRay = 100000.0f;
// Box2D starts each step from the impulses its contacts had at the end of the last one (warm
// starting). A body held from opposite sides by static shapes it overlaps (a crate dropped onto
// an enemy that stands against other crates) cannot be pushed out, and the carried impulses of
// its opposing contacts, which cancel each other, grow there by a few percent a step until they
// overflow a float and the solver makes NaN of the body. No real push changes a body's speed by
// more than this in one step (Box2D moves a body at most 100 units a second), so each contact
// carries at most the impulse that would.
constexpr float kMaxContactSpeedChange = 10000;  // units per second

// A solid shape that moves at most this share of its reach (see Reach) in one step is not swept:
// it may go that far into a wall before the wall pushes it out, and never through one. A walking
// crowd moves less; a charge, a dash or a far MoveTo more.
constexpr float kUnsweptShare = 0.25f;

/// Colliders built before Box2D pairs the new shapes (see BuildPending).
constexpr size_t kBuildBatch = 1000;

float InverseMass(const b2Body* body) {
  return body->GetType() == b2_dynamicBody && body->GetMass() > 0 ? 1 / body->GetMass() : 0;
}

Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

/// Whether the body ends the step touching a solid (non-trigger) fixture of a body that can push
/// it: a static wall stops a body but never shoves it.
bool TouchesPusher(const b2Body& body) {
  for (const b2ContactEdge* e = body.GetContactList(); e; e = e->next) {
    const b2Contact* c = e->contact;
    if (c->IsTouching() && !c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor() &&
        e->other->GetType() != b2_staticBody)
      return true;
  }
  return false;
}

uint32_t ChainVersion(const GameObject& object) {
  uint32_t v = 0;
  for (const GameObject* at = &object; at; at = at->parent()) v += at->transform().version();
  return v;
}

/// The kinds of contact callback, in the order they are dispatched after a step.
enum Kind {
  kTriggerEnter,
  kTriggerStay,
  kTriggerExit,
  kCollisionEnter,
  kCollisionStay,
  kCollisionExit,
  kKinds
};

constexpr unsigned kKindHook[kKinds] = {kHookTriggerEnter,   kHookTriggerStay,   kHookTriggerExit,
                                        kHookCollisionEnter, kHookCollisionStay, kHookCollisionExit};

void Call(Behaviour& b, Kind kind, Collider& other) {
  switch (kind) {
    case kTriggerEnter:
      b.OnTriggerEnter(other);
      break;
    case kTriggerStay:
      b.OnTriggerStay(other);
      break;
    case kTriggerExit:
      b.OnTriggerExit(other);
      break;
    case kCollisionEnter:
      b.OnCollisionEnter(other);
      break;
    case kCollisionStay:
      b.OnCollisionStay(other);
      break;
    default:
      b.OnCollisionExit(other);
      break;
  }
}

/// Closest fixture along a ray, skipping triggers (when asked) and masked layers.
class ClosestRay : public b2RayCastCallback {
 public:
  ClosestRay(bool hit_triggers, uint32_t mask) : hit_triggers_(hit_triggers), mask_(mask) {}
  float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    if (f->IsSensor() && !hit_triggers_) return -1;
    Collider* c = ColliderOf(f);
    if (!(mask_ & (1u << c->game_object().layer()))) return -1;
    hit = c;
    hit_normal = normal;
    hit_fraction = fraction;
    return fraction;
  }
  Collider* hit = nullptr;
  b2Vec2 hit_normal{0, 0};
  float hit_fraction = 1;

 private:
  bool hit_triggers_;
  uint32_t mask_;
};

/// A Box2D body and the scene object whose transform it follows: a Body's, or the static body of
/// a collider that has none to ride. Kept densely, since every step walks them twice.
struct BodyLink {
  b2Body* body;
  GameObject* object;
  int* slot;  // where the owner keeps this link's index
  /// Sum of the transform versions from the object up to its root at the last sync: any change of
  /// the object's or a parent's transform by game code changes it.
  uint32_t chain_version = 0;
  /// The body's pose at the last sync or write-back.
  Vec2 position{0, 0};
  float angle = 0;  // radians
  /// The object was walked ahead of the body, which sweeps after it in this step.
  bool walking = false;
  /// A non-finite pose (of the object, or out of a step) was refused and said so.
  bool nonfinite_logged = false;

  void MarkSynced() { chain_version = ChainVersion(*object); }

  /// The object goes where the body is, where that changed (the caller marks it synced).
  void WriteBack() {
    const b2Vec2 p = body->GetPosition();
    const float a = body->GetAngle();
    const bool moved = p.x != position.x || p.y != position.y || walking;
    walking = false;
    const bool turned = a != angle;
    if (!moved && !turned) return;
    Transform& t = object->transform();
    // Roots (most bodies) set their local values directly; a turn keeps any other axes' rotation.
    const bool root = !object->parent();
    if (moved) {
      if (root)
        t.set_local_position({p.x, p.y, t.local_position().z});
      else
        t.set_position({p.x, p.y, t.position().z});
    }
    if (turned) {
      const Quat turn = RotationZ((a - angle) * kRadToDeg);
      if (root)
        t.set_local_rotation(turn * t.local_rotation());
      else
        t.set_rotation(turn * t.rotation());
    }
    position = {p.x, p.y};
    angle = a;
  }

  /// The body goes where the object is; an object placed at a non-finite pose goes back to the
  /// body's.
  void ReadObject() {
    const Transform& t = object->transform();
    const Vec2 to = ToVec2(t.position());
    const float turn = ZDegrees(t.rotation()) * kDegToRad;
    if (!IsFinite(to) || !IsFinite(turn)) {
      const std::string type = object->Get<Body>() ? "Body" : "Collider";
      if (AcceptFinite(to, "position", *object, type, nonfinite_logged))
        AcceptFinite(turn, "angle", *object, type, nonfinite_logged);
      RestoreObject();
      return;
    }
    position = to;
    angle = turn;
    body->SetTransform(b2Vec2(position.x, position.y), angle);
  }

  /// The object takes the last finite pose of the body.
  void RestoreObject() {
    Transform& t = object->transform();
    const float z = std::isfinite(t.position().z) ? t.position().z : 0;
    t.set_position({position.x, position.y, z});
    t.set_rotation(RotationZ(angle * kRadToDeg));
    MarkSynced();
  }

  /// Whether the step left the body at a finite pose; if not, it goes back to the last finite
  /// one, standing still, its contacts' carried impulses dropped.
  bool KeepFinite() {
    const b2Vec2 p = body->GetPosition();
    const b2Vec2 v = body->GetLinearVelocity();
    if (p.IsValid() && std::isfinite(body->GetAngle()) && v.IsValid() &&
        std::isfinite(body->GetAngularVelocity()))
      return true;
    if (!nonfinite_logged) {
      nonfinite_logged = true;
      LogWarning(object->Path() +
                 ": Body: the physics step gave it a non-finite pose; it goes back to its last "
                 "finite one");
    }
    body->SetTransform(b2Vec2(position.x, position.y), angle);
    body->SetLinearVelocity(b2Vec2(0, 0));
    body->SetAngularVelocity(0);
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
      b2Manifold* m = e->contact->GetManifold();
      for (int i = 0; i < m->pointCount; ++i) m->points[i].normalImpulse = m->points[i].tangentImpulse = 0;
    }
    return false;
  }
};

/// How far a solid shape may move in one step and still overlap, where it ends, any solid it
/// crossed on the way: a circle's radius, the distance from a polygon's centre to its nearest side.
/// `centre` is set to the shape's centre in its body's frame.
float Reach(const b2Shape& shape, b2Vec2& centre) {
  if (shape.GetType() == b2Shape::e_circle) {
    const auto& circle = static_cast<const b2CircleShape&>(shape);
    centre = circle.m_p;
    return circle.m_radius;
  }
  if (shape.GetType() != b2Shape::e_polygon) {
    centre.SetZero();
    return 0;
  }
  const auto& polygon = static_cast<const b2PolygonShape&>(shape);
  centre = polygon.m_centroid;
  float reach = std::numeric_limits<float>::max();
  for (int i = 0; i < polygon.m_count; ++i)
    reach = std::min(reach, b2Dot(polygon.m_normals[i], polygon.m_vertices[i] - centre));
  return reach + polygon.m_radius;
}

/// The earliest time of the step (0..1) at which a swept solid fixture first meets a static or
/// kinematic solid it may collide with and was not touching as the step began.
class FirstImpact : public b2QueryCallback {
 public:
  FirstImpact(b2Fixture* fixture, const b2Sweep& sweep, const uint32_t* layers, float t_max)
      : fixture_(fixture), sweep_(sweep), layers_(layers), t(t_max) {}
  bool ReportFixture(b2Fixture* other) override {
    const b2Body* other_body = other->GetBody();
    if (other->IsSensor() || other_body == fixture_->GetBody() || other_body->GetType() == b2_dynamicBody)
      return true;
    if (!(layers_[fixture_->GetFilterData().categoryBits] & (1u << other->GetFilterData().categoryBits)))
      return true;
    const b2TOIOutput out = SweepAgainst(fixture_->GetShape(), sweep_, *other, t);
    // Touching from the start: the step's own contact holds the body back there.
    if (out.state == b2TOIOutput::e_touching && out.t > 0 && out.t < t) t = out.t;
    return true;
  }

 private:
  b2Fixture* fixture_;
  const b2Sweep& sweep_;
  const uint32_t* layers_;  // the layer matrix

 public:
  float t;
};

/// The place of each contact in the order of making, by its address: one flat table, probed
/// linearly. An address Box2D gives again to a new contact takes the new place; places of contacts
/// that are gone are dropped only when the table is filled anew (Clear).
class ContactOrders {
 public:
  size_t size() const { return size_; }
  void Clear(size_t expected) {
    size_t capacity = 4096;
    while (capacity < 4 * expected) capacity *= 2;
    slots_.assign(capacity, Slot{});
    size_ = 0;
  }
  void Set(const b2Contact* c, uint64_t order) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    Slot& slot = Find(c);
    if (!slot.contact) slot.contact = c, ++size_;
    slot.order = order;
  }
  /// The place of a contact that was given one.
  bool Get(const b2Contact* c, uint64_t& order) const {
    if (slots_.empty()) return false;
    const Slot& slot = const_cast<ContactOrders*>(this)->Find(c);
    order = slot.order;
    return slot.contact != nullptr;
  }

 private:
  struct Slot {
    const b2Contact* contact = nullptr;
    uint64_t order = 0;
  };
  Slot& Find(const b2Contact* c) {
    const size_t mask = slots_.size() - 1;
    size_t i = (reinterpret_cast<uintptr_t>(c) * 0x9E3779B97F4A7C15ull >> 32) & mask;
    while (slots_[i].contact && slots_[i].contact != c) i = (i + 1) & mask;
    return slots_[i];
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(std::max<size_t>(4096, 2 * old.size()), Slot{});
    size_ = 0;
    for (const Slot& slot : old)
      if (slot.contact) Set(slot.contact, slot.order);
  }
  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter, b2QueryCallback {
  /// A contact that began or ended during the step.
  struct Event {
    Collider* a;
    Collider* b;
    bool begin;
    bool trigger;
    bool dropped = false;
  };
  struct Pair {
    Collider* a;
    Collider* b;
  };
  /// A body moved by MoveTo in this step.
  struct Move {
    Body* body;
    b2Transform start;
    float drag;
    b2Vec2 velocity;  // after the step
    bool walk;        // a short walk of game code, not a MoveTo
  };

  /// A touching contact, its place in the order of making (Box2D lists newer contacts first) and
  /// its colliders.
  struct Touch {
    uint64_t order;
    b2Contact* contact;
    Collider* a;
    Collider* b;
    bool trigger;
  };

  b2World world{b2Vec2(0, 0)};
  bool stepping = false;
  uint32_t matrix[32];
  std::unordered_map<std::string, int> layer_names;

  std::vector<BodyLink> links;
  std::vector<Collider*> pending;
  std::vector<Body*> move_requests;
  std::vector<Body*> walks;  // dynamic bodies whose objects game code walked since the last step
  // Buffers reused from step to step.
  std::vector<Move> moves;
  std::vector<Event> events;
  std::vector<uint32_t> order;
  std::vector<Pair> pairs[kKinds];
  // The touching contacts, newest first as Box2D lists them; what began and ended since.
  std::vector<Touch> touching, began, merged;
  std::vector<uint64_t> ended;  // their places
  // Every contact's place in the order of making (entries of contacts that are gone stay until the
  // next RestampAll).
  ContactOrders created;
  uint64_t next_order = 0;
  int unstamped = 0;        // contacts made since the last Stamp
  bool restamp = false;     // the next Stamp takes the list whole
  bool refiltered = false;  // so does the Stamp after the next step
  // The fixture being swept by CrossedTriggers, and its pose at the end of the step.
  b2Fixture* sweeping = nullptr;
  b2Sweep sweep;
  b2Transform sweep_end;

  Impl() {
    std::fill(std::begin(matrix), std::end(matrix), 0xffffffffu);
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetAllowSleeping(false);
    world.SetContinuousPhysics(false);  // see StopFarMove
  }

  // ---- Box2D callbacks (during the step, with the world locked: record only) ----

  void BeginContact(b2Contact* c) override {
    Record(c, true);
    const Event& e = events.back();
    began.push_back({0, c, e.a, e.b, e.trigger});
  }
  /// Before the solver: the impulses a contact carries into the step are held to a sane size
  /// (see kMaxContactSpeedChange).
  void PreSolve(b2Contact* c, const b2Manifold*) override {
    const float inverse = InverseMass(c->GetFixtureA()->GetBody()) + InverseMass(c->GetFixtureB()->GetBody());
    if (!(inverse > 0)) return;
    const float limit = kMaxContactSpeedChange / inverse;
    b2Manifold* m = c->GetManifold();
    for (int i = 0; i < m->pointCount; ++i) {
      b2ManifoldPoint& p = m->points[i];
      p.normalImpulse = std::isfinite(p.normalImpulse) ? std::min(p.normalImpulse, limit) : 0;
      p.tangentImpulse = std::isfinite(p.tangentImpulse) ? std::clamp(p.tangentImpulse, -limit, limit) : 0;
    }
  }
  void EndContact(b2Contact* c) override {
    // Outside the step a contact ends because a collider was disabled, deactivated or destroyed:
    // that ends it silently.
    if (stepping) Record(c, false);
    // A touching contact was stamped at the step it began (see Stamp).
    if (uint64_t order; created.Get(c, order)) ended.push_back(order);
  }
  void Record(b2Contact* c, bool begin) {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    events.push_back({ColliderOf(fa), ColliderOf(fb), begin, fa->IsSensor() || fb->IsSensor()});
  }

  /// Contacts that exist already are filtered again at the next step, and pairs that may meet now
  /// are found at once (Box2D would find them only as the next step ends).
  void RefilterAll() {
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
      for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    // The manager is the world's own (not const); finding pairs outside a step calls nothing back.
    const_cast<b2ContactManager&>(world.GetContactManager()).FindNewContacts();
    refiltered = true;  // the next step asks the filter about contacts that exist
  }

  /// Box2D asks for every pair of shapes whose boxes come to overlap, and again for pairs it
  /// refused whenever one of them moves on: the layers are read off the fixtures themselves
  /// (Collider::Build puts its object's layer there), not through the collider and its object.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    const bool meet = LayersMeet(a, b);
    unstamped += meet;  // Box2D makes the contact at once and puts it first in its list
    return meet;
  }
  bool LayersMeet(const b2Fixture* a, const b2Fixture* b) const {
    return matrix[a->GetFilterData().categoryBits] & (1u << b->GetFilterData().categoryBits);
  }

  // ---- the touching contacts, in the order of Box2D's contact list ----

  /// Every contact made since the last stamping is at the head of the list, newest first: each
  /// gets its place in the order of making.
  /// Returns whether it took the list whole instead (see RestampAll). After a refilter the count
  /// of new contacts is not known until the step that asked the filter again has run.
  bool Stamp(bool after_step) {
    if (refiltered) {
      if (!after_step) return false;
      refiltered = false;
      RestampAll();
      return true;
    }
    if (restamp || created.size() > 2 * static_cast<size_t>(world.GetContactCount()) + 4096) {
      RestampAll();
      return true;
    }
    b2Contact* c = world.GetContactList();
    for (int i = unstamped - 1; i >= 0 && c; --i, c = c->GetNext()) created.Set(c, next_order + i);
    next_order += unstamped;
    unstamped = 0;
    return false;
  }

  /// Takes the list whole: every contact's place, and which touch (after the filter was asked
  /// about contacts that exist, a trigger turned solid or back, and now and then to forget the
  /// places of contacts that are gone).
  void RestampAll() {
    created.Clear(static_cast<size_t>(world.GetContactCount()));
    touching.clear();
    const uint64_t count = static_cast<uint64_t>(world.GetContactCount());
    uint64_t i = 0;
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext(), ++i) {
      const uint64_t order = next_order + count - 1 - i;
      created.Set(c, order);
      if (!c->IsTouching()) continue;
      b2Fixture* fa = c->GetFixtureA();
      b2Fixture* fb = c->GetFixtureB();
      touching.push_back({order, c, ColliderOf(fa), ColliderOf(fb), fa->IsSensor() || fb->IsSensor()});
    }
    next_order += count;
    unstamped = 0;
    restamp = false;
    began.clear();
    ended.clear();
  }

  /// After a step: the touching list takes the contacts that began and drops those that ended.
  void UpdateTouching() {
    if (Stamp(true)) return;
    if (began.empty() && ended.empty()) return;
    std::sort(ended.begin(), ended.end(), std::greater<>());
    for (Touch& t : began) created.Get(t.contact, t.order);
    std::sort(began.begin(), began.end(), [](const Touch& x, const Touch& y) { return x.order > y.order; });
    merged.clear();
    size_t b = 0, e = 0;
    for (const Touch& t : touching) {
      while (e < ended.size() && ended[e] > t.order) ++e;
      if (e < ended.size() && ended[e] == t.order) continue;  // ended
      while (b < began.size() && began[b].order > t.order) merged.push_back(began[b++]);
      merged.push_back(t);
    }
    merged.insert(merged.end(), began.begin() + b, began.end());
    touching.swap(merged);
    began.clear();
    ended.clear();
  }

  // ---- after the step ----

  /// A pair may begin and end (or end and begin again) within one step; keep what its game-side
  /// story needs: an entry if it was apart before, an exit if it is apart after.
  void NetEvents() {
    bool begins = false, ends = false;
    for (const Event& e : events) (e.begin ? begins : ends) = true;
    if (!begins || !ends) return;
    order.resize(events.size());
    std::iota(order.begin(), order.end(), 0u);
    auto key = [&](uint32_t i) {  // the pair, whichever side came first
      const auto a = reinterpret_cast<uintptr_t>(events[i].a), b = reinterpret_cast<uintptr_t>(events[i].b);
      return std::make_pair(std::min(a, b), std::max(a, b));
    };
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
      const auto kx = key(x), ky = key(y);
      return kx != ky ? kx < ky : x < y;
    });
    for (size_t g = 0; g < order.size();) {
      size_t end = g + 1;
      while (end < order.size() && key(order[end]) == key(order[g])) ++end;
      if (end - g > 1) {
        Event& first = events[order[g]];
        Event& last = events[order[end - 1]];
        const bool apart_before = first.begin, apart_after = !last.begin;
        for (size_t k = g; k < end; ++k) events[order[k]].dropped = true;
        if (apart_before) first.dropped = false;
        if (apart_after) last.dropped = false;
      }
      g = end;
    }
  }

  void CollectPairs() {
#ifndef NDEBUG  // the touching list is the contact list's touching contacts, in its order
    auto it = touching.begin();
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext())
      if (c->IsTouching()) {
        assert(it != touching.end() && it->contact == c);
        ++it;
      }
    assert(it == touching.end());
#endif
    NetEvents();
    for (const Event& e : events) {
      if (e.dropped) continue;
      const Kind kind =
          e.trigger ? (e.begin ? kTriggerEnter : kTriggerExit) : (e.begin ? kCollisionEnter : kCollisionExit);
      pairs[kind].push_back({e.a, e.b});
    }
    events.clear();
    // Stays in the order of Box2D's contact list, from the touching list, which keeps that order
    // without a walk over the many contacts whose boxes overlap but whose shapes do not touch.
    for (const Touch& t : touching) pairs[t.trigger ? kTriggerStay : kCollisionStay].push_back({t.a, t.b});
  }

  void Dispatch() {
    for (int kind = 0; kind < kKinds; ++kind) {
      for (const Pair& p : pairs[kind]) {
        if (!p.a->live() || !p.b->live()) continue;
        PhysicsWorld::Deliver(*p.a, *p.b, kind);
        PhysicsWorld::Deliver(*p.b, *p.a, kind);
      }
      pairs[kind].clear();
    }
  }

  // ---- solids crossed by a far move ----

  /// Box2D's own continuous collision is off: it swept every dynamic body against every static
  /// shape it came near, each step, at a cost that grew with the square of a crowd pressed against
  /// walls. A walking crowd moves a few centimetres a step, a small share of its own size, and
  /// cannot sink far into anything; a body that moved farther than kUnsweptShare of its narrowest
  /// solid shape (a charge, a dash, a far MoveTo, a hard knock-back) is swept here from where the
  /// step began to where it ended, against the static and kinematic solids on the way, and
  /// stopped where it first meets one. Its contact begins at the next step.
  void StopFarMove(BodyLink& link) {
    b2Body* body = link.body;
    const b2Vec2 p = body->GetPosition();
    const float angle = body->GetAngle();
    if (p.x == link.position.x && p.y == link.position.y && angle == link.angle) return;
    const b2Transform start(b2Vec2(link.position.x, link.position.y), b2Rot(link.angle));
    const b2Transform& end = body->GetTransform();
    b2Sweep sweep;
    sweep.localCenter = body->GetLocalCenter();
    sweep.c0 = b2Mul(start, sweep.localCenter);
    sweep.c = body->GetWorldCenter();
    sweep.a0 = link.angle;
    sweep.a = angle;
    sweep.alpha0 = 0;
    float t = 1;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      if (f->IsSensor()) continue;
      b2Vec2 centre;
      const float reach = Reach(*f->GetShape(), centre);
      if (b2DistanceSquared(b2Mul(start, centre), b2Mul(end, centre)) <=
          kUnsweptShare * kUnsweptShare * reach * reach)
        continue;
      b2AABB from, to, swept;
      f->GetShape()->ComputeAABB(&from, start, 0);
      f->GetShape()->ComputeAABB(&to, end, 0);
      swept.Combine(from, to);
      FirstImpact impact(f, sweep, matrix, t);
      world.QueryAABB(&impact, swept);
      t = impact.t;
    }
    if (t >= 1) return;
    b2Transform at;
    sweep.GetTransform(&at, t);
    body->SetTransform(at.p, sweep.a0 + t * (sweep.a - sweep.a0));
  }

  // ---- triggers crossed by a MoveTo ----

  void CrossedTriggers(const Move& m) {
    b2Body* body = m.body->b2body();
    const b2Transform end = body->GetTransform();
    sweep.localCenter = body->GetLocalCenter();
    sweep.c0 = b2Mul(m.start, sweep.localCenter);
    sweep.c = body->GetWorldCenter();
    sweep.a0 = m.start.q.GetAngle();
    sweep.a = body->GetAngle();
    sweep.alpha0 = 0;
    sweep_end = end;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      b2AABB from, to, swept;
      f->GetShape()->ComputeAABB(&from, m.start, 0);
      f->GetShape()->ComputeAABB(&to, end, 0);
      // A walk shorter than half the shape overlaps, at its start or end, every trigger it
      // passes: Box2D reports those itself.
      const b2Vec2 extent = from.GetExtents(), moved = to.GetCenter() - from.GetCenter();
      if (m.walk && moved.Length() < std::min(extent.x, extent.y)) continue;
      swept.Combine(from, to);
      sweeping = f;
      world.QueryAABB(this, swept);
    }
    sweeping = nullptr;
  }

  bool ReportFixture(b2Fixture* other) override {
    b2Fixture* f = sweeping;
    b2Body* body = f->GetBody();
    b2Body* other_body = other->GetBody();
    if (other_body == body || !(f->IsSensor() || other->IsSensor())) return true;
    if (body->GetType() != b2_dynamicBody && other_body->GetType() != b2_dynamicBody) return true;
    if (!LayersMeet(f, other)) return true;
    // Touching now: Box2D reports it. Overlapping at the end: Box2D begins it at the next step.
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
      const b2Contact* c = e->contact;
      if (c->IsTouching() && ((c->GetFixtureA() == f && c->GetFixtureB() == other) ||
                              (c->GetFixtureA() == other && c->GetFixtureB() == f)))
        return true;
    }
    const b2Transform& other_xf = other_body->GetTransform();
    if (b2TestOverlap(f->GetShape(), 0, other->GetShape(), 0, sweep_end, other_xf)) return true;
    const b2TOIOutput out = SweepAgainst(f->GetShape(), sweep, *other, 1);
    if (out.state == b2TOIOutput::e_touching || out.state == b2TOIOutput::e_overlapped) {
      events.push_back({ColliderOf(f), ColliderOf(other), true, true});
      events.push_back({ColliderOf(f), ColliderOf(other), false, true});
    }
    return true;
  }
};

void RegisterPhysicsTypes(TypeRegistry& registry) {
  registry.Register<Body>("Body");
  registry.Register<BoxCollider>("BoxCollider");
  registry.Register<CircleCollider>("CircleCollider");
  registry.Register<PolygonCollider>("PolygonCollider");
}

// ---- PhysicsWorld ----

/// Calls the behaviours that take this callback from `self`, each only while `self` stays live.
void PhysicsWorld::Deliver(Collider& self, Collider& other, int kind) {
  const unsigned hook = kKindHook[kind];
  const auto& receivers = self.Receivers();
  for (size_t i = 0; i < receivers.size(); ++i) {
    if (!(receivers[i].hooks & hook)) continue;
    if (!self.live()) return;
    if (receivers[i].behaviour->IsLive()) Call(*receivers[i].behaviour, static_cast<Kind>(kind), other);
  }
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Of(World& world) { return world.system<PhysicsWorld>(); }

b2World& PhysicsWorld::b2world() { return impl_->world; }

void PhysicsWorld::Link(b2Body* body, GameObject& object, int& slot) {
  auto& links = impl_->links;
  slot = static_cast<int>(links.size());
  BodyLink& link = links.emplace_back(BodyLink{body, &object, &slot});
  link.position = {body->GetPosition().x, body->GetPosition().y};
  link.angle = body->GetAngle();
  link.MarkSynced();
}

void PhysicsWorld::Unlink(int& slot) {
  auto& links = impl_->links;
  if (slot < 0) return;
  links[slot] = links.back();
  *links[slot].slot = slot;
  links.pop_back();
  slot = -1;
}

void PhysicsWorld::Resync(int slot) {
  BodyLink& link = impl_->links[slot];
  link.ReadObject();
  link.MarkSynced();
}

void PhysicsWorld::Teleported(int slot) {
  BodyLink& link = impl_->links[slot];
  link.WriteBack();
  link.MarkSynced();
}

void PhysicsWorld::Turned(int slot) {
  BodyLink& link = impl_->links[slot];
  const bool walked = ToVec2(link.object->transform().position()) != link.position;
  link.WriteBack();
  if (!walked) link.MarkSynced();
}

int PhysicsWorld::body_count() const { return impl_->world.GetBodyCount(); }

bool PhysicsWorld::HasRoomFor(int bodies) const { return bodies <= body_budget_ - body_count(); }

int PhysicsWorld::BodiesFor(const GameObject& tree) {
  int bodies = 0;
  auto walk = [&](auto& self, const GameObject& o, bool carried) -> void {
    const bool has_body = o.Get<Body>() != nullptr;
    if (has_body) ++bodies;
    if (!has_body && !carried)
      for (const auto& c : o.components())
        if (dynamic_cast<const Collider*>(c.get())) ++bodies;
    for (const GameObject* child : o.children()) self(self, *child, carried || has_body);
  };
  walk(walk, tree, false);
  return bodies;
}

bool PhysicsWorld::AdmitSpawn(const GameObject& original) {
  const int needed = BodiesFor(original);
  if (needed == 0 || HasRoomFor(needed)) return true;
  if (!budget_warned_) {
    budget_warned_ = true;
    LogWarning(original.name() + ": refused to spawn it: it needs " + std::to_string(needed) +
               " physics bodies and the world holds " + std::to_string(body_count()) + " of its budget of " +
               std::to_string(body_budget_));
  }
  return false;
}

bool RoomToSpawn(World& world, const GameObject& original) {
  PhysicsWorld* physics = PhysicsWorld::Of(world);
  return !physics || physics->AdmitSpawn(original);
}

bool PhysicsWorld::AdmitBody(const GameObject& object) {
  if (HasRoomFor(1)) {
    budget_warned_ = false;
    return true;
  }
  if (!budget_warned_) {
    budget_warned_ = true;
    LogWarning(object.Path() + ": refused a physics body: the world holds " + std::to_string(body_count()) +
               ", its budget; this and further objects stay out of the physics world");
  }
  return false;
}

void PhysicsWorld::RequestBuild(Collider& c) {
  if (c.pending_slot_ >= 0) return;
  c.pending_slot_ = static_cast<int>(impl_->pending.size());
  impl_->pending.push_back(&c);
}

void PhysicsWorld::CancelBuild(Collider& c) {
  auto& pending = impl_->pending;
  if (c.pending_slot_ < 0) return;
  pending[c.pending_slot_] = pending.back();
  pending[c.pending_slot_]->pending_slot_ = c.pending_slot_;
  pending.pop_back();
  c.pending_slot_ = -1;
}

void PhysicsWorld::BuildPending() {
  // A build never asks for another one, so the list stays as it is while it is walked.
  auto& pending = impl_->pending;
  for (size_t i = 0; i < pending.size(); ++i) {
    pending[i]->pending_slot_ = -1;
    pending[i]->Build();
    // Box2D pairs every new shape with every shape it overlaps in one buffer at the next step: a
    // pile of N new shapes on one spot wants N * N / 2 pairs at once (20,000 crates: 2.8 GB).
    // Pairing them a batch at a time bounds that to a batch times N.
    if ((i + 1) % kBuildBatch == 0 && i + 1 < pending.size()) {
      const_cast<b2ContactManager&>(impl_->world.GetContactManager()).FindNewContacts();
      impl_->Stamp(false);  // before anything can end one of the new contacts
    }
  }
  pending.clear();
}

void PhysicsWorld::KindsChanged() { impl_->restamp = true; }

void PhysicsWorld::RequestMove(Body& body) {
  if (body.move_pending_) return;
  body.move_pending_ = true;
  impl_->move_requests.push_back(&body);
}

void PhysicsWorld::CancelMove(Body& body) {
  if (!body.move_pending_) return;
  body.move_pending_ = false;
  auto& requests = impl_->move_requests;
  requests.erase(std::find(requests.begin(), requests.end(), &body));
}

void PhysicsWorld::FixedStep(World& world, float dt) {
  Impl& m = *impl_;

  // 1. Transforms moved by game code since the last step move their bodies.
  for (BodyLink& link : m.links) {
    const uint32_t version = ChainVersion(*link.object);
    if (version == link.chain_version || !link.body->IsEnabled()) continue;  // enabling syncs it
    link.chain_version = version;
    const Transform& t = link.object->transform();
    const Vec2 to = ToVec2(t.position());
    if (to == link.position && ZDegrees(t.rotation()) * kDegToRad == link.angle) continue;
    Body* walker = link.body->GetType() == b2_dynamicBody ? link.object->Get<Body>() : nullptr;
    const float turn = ZDegrees(t.rotation()) * kDegToRad;
    if (walker && !walker->move_pending_ && IsFinite(turn) && glm::length(to - link.position) <= kWalkReach) {
      // A walk: the body sweeps there during the step, so that solids stop it instead of it
      // being placed inside them (a crowd of walkers would otherwise pile into one spot).
      link.angle = turn;
      link.body->SetTransform(b2Vec2(link.position.x, link.position.y), link.angle);
      walker->move_target_ = to;
      link.walking = true;
      m.walks.push_back(walker);
    } else {
      link.ReadObject();
    }
  }
  BuildPending();

  // 2. MoveTo: the velocity that arrives in one step, undamped.
  for (Body* body : m.move_requests) {
    body->move_pending_ = false;
    b2Body* b = body->b2body();
    if (!b->IsEnabled() || b->GetType() == b2_staticBody) continue;
    const b2Vec2 to(body->move_target_.x, body->move_target_.y);
    const b2Vec2 velocity = (1.0f / dt) * (to - b->GetPosition());
    if (!AcceptFinite(Vec2(velocity.x, velocity.y), "move velocity", *body, body->nonfinite_logged_))
      continue;
    m.moves.push_back({body, b->GetTransform(), b->GetLinearDamping(), b2Vec2(0, 0), false});
    b->SetLinearVelocity(velocity);
    b->SetLinearDamping(0);
  }
  m.move_requests.clear();
  // Walks keep the body's own motion (a push, a knock-back), damped as the step would.
  for (Body* body : m.walks) {
    b2Body* b = body->b2body();
    const float drag = b->GetLinearDamping();
    const b2Vec2 keep = (1.0f / (1.0f + dt * drag)) * b->GetLinearVelocity();
    m.moves.push_back({body, b->GetTransform(), drag, keep, true});
    const b2Vec2 to(body->move_target_.x, body->move_target_.y);
    b->SetLinearVelocity((1.0f / dt) * (to - b->GetPosition()) + keep);
    b->SetLinearDamping(0);
  }
  m.walks.clear();

  // 3. The step.
  m.stepping = true;
  m.world.Step(dt, kVelocityIterations, kPositionIterations);
  m.stepping = false;
  m.UpdateTouching();
  for (BodyLink& link : m.links)
    if (link.body->GetType() == b2_dynamicBody && link.body->IsEnabled()) m.StopFarMove(link);

  // 4. MoveTo velocities end with the step.
  for (const Impl::Move& move : m.moves) {
    b2Body* b = move.body->b2body();
    b->SetLinearVelocity(move.velocity);
    b->SetLinearDamping(move.drag);
    m.CrossedTriggers(move);
  }
  m.moves.clear();
  // A push ends on a walked body that touches nothing that can push it.
  for (BodyLink& link : m.links) {
    b2Body* b = link.body;
    if (b->GetType() != b2_dynamicBody || !b->IsEnabled()) continue;
    // A body at rest has no push to end: most of a crowd, whose walks leave no speed behind.
    const b2Vec2 v = b->GetLinearVelocity();
    if (v.x == 0 && v.y == 0) continue;
    const Body* owner = reinterpret_cast<const Body*>(b->GetUserData().pointer);
    if (!owner || !owner->pushes_wear_off() || TouchesPusher(*b)) continue;
    b->SetLinearVelocity(b2Vec2(0, 0));
  }

  // 5. Poses back to the scene objects. Versions are taken after all writes, so that a child's
  // record includes its parent's write.
  bool parented = false;
  for (BodyLink& link : m.links) {
    b2Body* b = link.body;
    if (b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
    if (!link.KeepFinite()) link.walking = true;  // the object goes back with it
    link.WriteBack();
    if (link.object->parent())
      parented = true;
    else
      link.chain_version = link.object->transform().version();
  }
  if (parented)
    for (BodyLink& link : m.links)
      if (link.object->parent()) link.MarkSynced();

  // 6. Contacts.
  m.CollectPairs();
  m.Dispatch();
}

// ---- layers ----

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  auto set = [&](int x, int y) {
    if (collide)
      impl_->matrix[x] |= 1u << y;
    else
      impl_->matrix[x] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
  impl_->RefilterAll();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return impl_->matrix[a] & (1u << b);
}

int PhysicsWorld::LayerNamed(std::string_view name) const {
  auto it = impl_->layer_names.find(std::string(name));
  return it == impl_->layer_names.end() ? -1 : it->second;
}

uint32_t PhysicsWorld::LayerMask(std::initializer_list<std::string_view> names) const {
  uint32_t mask = 0;
  for (std::string_view n : names)
    if (int layer = LayerNamed(n); layer >= 0) mask |= 1u << layer;
  return mask;
}

bool PhysicsWorld::LoadSettings(const std::string& path, std::string* error) {
  using nlohmann::json;
  auto fail = [&](const std::string& where, const std::string& what) {
    if (error) *error = path + ": " + where + ": " + what;
    return false;
  };
  const std::optional<json> read = ReadJsonFile(path, error);
  if (!read) return false;
  const json& file = *read;
  if (!file.is_object()) return fail("(top)", "expected an object");
  for (auto& [key, value] : file.items())
    if (key != "layers" && key != "ignore" && key != "queriesHitTriggers") return fail(key, "unknown key");

  std::unordered_map<std::string, int> names;
  if (auto it = file.find("layers"); it != file.end()) {
    if (!it->is_object()) return fail("layers", "expected {\"Name\": 0..31}");
    for (auto& [name, number] : it->items()) {
      if (!number.is_number_integer() || number.get<int>() < 0 || number.get<int>() > 31)
        return fail("layers." + name, "expected a layer 0..31");
      names[name] = number.get<int>();
    }
  }
  uint32_t matrix[32];
  std::fill(std::begin(matrix), std::end(matrix), 0xffffffffu);
  if (auto it = file.find("ignore"); it != file.end()) {
    if (!it->is_array()) return fail("ignore", "expected a list of [layer, layer] pairs");
    for (size_t i = 0; i < it->size(); ++i) {
      const json& pair = (*it)[i];
      const std::string where = "ignore[" + std::to_string(i) + "]";
      if (!pair.is_array() || pair.size() != 2) return fail(where, "expected [layer, layer]");
      int layer[2];
      for (int k = 0; k < 2; ++k) {
        const json& v = pair[k];
        if (v.is_string() && names.count(v.get<std::string>()))
          layer[k] = names[v.get<std::string>()];
        else if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 31)
          layer[k] = v.get<int>();
        else
          return fail(where, "expected a layer named under \"layers\" or a number 0..31, got " + v.dump());
      }
      matrix[layer[0]] &= ~(1u << layer[1]);
      matrix[layer[1]] &= ~(1u << layer[0]);
    }
  }
  bool hit_triggers = queries_hit_triggers_;
  if (auto it = file.find("queriesHitTriggers"); it != file.end()) {
    if (!it->is_boolean()) return fail("queriesHitTriggers", "expected true or false");
    hit_triggers = it->get<bool>();
  }
  impl_->layer_names = std::move(names);
  std::copy(std::begin(matrix), std::end(matrix), impl_->matrix);
  impl_->RefilterAll();
  queries_hit_triggers_ = hit_triggers;
  return true;
}

// ---- queries ----

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float max_distance,
                                                uint32_t layer_mask, QueryTriggers triggers) {
  assert(IsFinite(origin) && IsFinite(direction) && !std::isnan(max_distance));
  const float length = glm::length(direction);
  if (!(length > 0) || !(max_distance > 0) || !IsFinite(origin) || !IsFinite(direction / length))
    return std::nullopt;
  BuildPending();
  const Vec2 d = direction / length;
  const float reach = std::isfinite(max_distance) ? max_distance : kUnboundedRay;
  const Vec2 to = origin + d * reach;
  const bool hit_triggers =
      triggers == QueryTriggers::kWorldSetting ? queries_hit_triggers_ : triggers == QueryTriggers::kHit;
  ClosestRay ray(hit_triggers, layer_mask);
  impl_->world.RayCast(&ray, b2Vec2(origin.x, origin.y), b2Vec2(to.x, to.y));
  if (!ray.hit) return std::nullopt;
  RaycastHit hit;
  hit.collider = ray.hit;
  hit.fraction = ray.hit_fraction;
  hit.distance = ray.hit_fraction * reach;
  hit.point = origin + d * hit.distance;
  hit.normal = {ray.hit_normal.x, ray.hit_normal.y};
  return hit;
}

}  // namespace emberfall
