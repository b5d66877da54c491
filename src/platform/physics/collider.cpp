/*
 * Turns collider settings into Box2D fixtures and keeps the two in step as settings change.
 * Attaching, enabling, activating or resizing only queues a collider with the physics world; Build
 * later finds the body that carries it, has the derived class's MakeShape fill in the geometry in
 * that body's frame, and creates the fixture. A null fixture_ is the shared sign that a collider
 * is out of play, and it decides whether a request is queued, whether a setter touches Box2D and
 * whether teardown has work to do. Geometry changes drop the fixture and queue another, while
 * friction, bounciness and the trigger flag are changed in place.
 */
#include "platform/physics/collider.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"
#include "platform/physics/finite_guard.h"

namespace emberfall {

/// Friction and bounciness factors (Box2D's friction and restitution).
constexpr Range kFrictionRange{0, 100};

/// Maps points of a collider's object frame into the frame of the body it rides.
struct ShapeFrame {
  const Transform* object;
  Vec2 body_position;
  float cos, sin;  // of the body's angle
  /// The larger of the object's world x and y scales (absolute).
  float scale;

  // Goes through world space, then undoes the body's position and turn. With the body at (5, 0)
  // turned 90 degrees, the world point (5, 2) gives dx 0, dy 2 and so (2, 0) in the body's frame.
  // The object's scale is already in the result, since a Box2D body has none of its own.
  b2Vec2 ToBody(Vec2 local) const {
    const Vec3 w = object->TransformPoint(Vec3(local.x, local.y, 0));
    const float dx = w.x - body_position.x, dy = w.y - body_position.y;
    return {cos * dx + sin * dy, -sin * dx + cos * dy};
  }
};

/// Room for the shape a collider builds.
struct ShapeBuffer {
  // MakeShape hands back a pointer into this buffer, so it must live until CreateFixture has
  // cloned the shape.
  b2CircleShape circle;
  b2PolygonShape polygon;
};

namespace {

/// Twice the signed area of a polygon; 0 for a degenerate one.
float DoubleArea(const b2Vec2* p, int n) {
  float a = 0;
  // The sum is positive for counter-clockwise points and negative for clockwise ones; a unit
  // square gives 2 or -2.
  for (int i = 0; i < n; ++i) a += b2Cross(p[i], p[(i + 1) % n]);
  return a;
}

// Finiteness is tested first because a NaN area would compare false against the threshold and slip
// through. The count is tested before DoubleArea, since n may be one more than the points array
// holds. Taking the absolute area lets mirrored, clockwise corners through; Set orders the hull
// itself.
bool MakePolygon(const Collider& c, const b2Vec2* points, int n, b2PolygonShape& out) {
  for (int i = 0; i < n && i < b2_maxPolygonVertices; ++i)
    if (!IsFinite(Vec2(points[i].x, points[i].y))) {
      LogWarning(c.game_object().Path() + ": " + c.type().name +
                 ": its points, size or scale are not finite");
      return false;
    }
  // Box2D welds points closer than half a linear slop; a hull of less than that area is no shape.
  if (n < 3 || n > b2_maxPolygonVertices || std::abs(DoubleArea(points, n)) < b2_linearSlop * b2_linearSlop) {
    LogWarning(c.game_object().Path() + ": " + c.type().name +
               ": needs 3 to 8 points around a non-empty area");
    return false;
  }
  out.Set(points, n);
  return true;
}

}  // namespace

// ---- Collider ----

void Collider::Fields(FieldList& f) {
  f.Add("isTrigger", is_trigger_);
  f.Add("enabled", enabled_);
  f.Add("offset", offset_, kCoordinateRange);
  f.Add("friction", friction_, kFrictionRange);
  f.Add("bounciness", bounciness_, kFrictionRange);
}

void Collider::OnAttach() {
  physics_ = PhysicsWorld::Of(world());
  if (physics_ && Wanted()) RequestBuild();
}

void Collider::OnDetach() {
  if (!physics_) return;
  // The queue holds a bare pointer to this collider, so it must be withdrawn before the collider
  // goes. DestroyFixture still needs body_, which is why that is cleared afterwards.
  physics_->CancelBuild(*this);
  DestroyFixture();
  body_ = nullptr;
  body_object_ = nullptr;
}

void Collider::OnActiveChanged(bool active) { Update(); }

void Collider::Update() {
  if (!physics_) return;
  if (Wanted()) {
    RequestBuild();
  } else {
    physics_->CancelBuild(*this);
    DestroyFixture();
  }
}

bool Collider::Wanted() const {
  const GameObject& o = game_object();
  return enabled_ && o.active_in_hierarchy() && !o.destroy_requested();
}

void Collider::RequestBuild() {
  if (!fixture_) physics_->RequestBuild(*this);
}

void Collider::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Update();
}

void Collider::set_is_trigger(bool trigger) {
  if (is_trigger_ == trigger) return;
  is_trigger_ = trigger;
  if (!fixture_) return;
  fixture_->SetSensor(trigger);
  // The world's list of touching contacts stores whether each is a trigger contact, so it has to
  // be taken afresh.
  physics_->KindsChanged();
}

void Collider::set_offset(Vec2 offset) {
  // Not checked here: a non-finite offset is refused by MakeShape when the shape is built.
  offset_ = offset;
  Refresh();
}

void Collider::set_friction(float friction) {
  if (!AcceptFinite(friction, "friction", *this, nonfinite_logged_)) return;
  friction_ = friction;
  if (fixture_) fixture_->SetFriction(friction);
}

void Collider::set_bounciness(float bounciness) {
  if (!AcceptFinite(bounciness, "bounciness", *this, nonfinite_logged_)) return;
  bounciness_ = bounciness;
  if (fixture_) fixture_->SetRestitution(bounciness);
}

void Collider::Refresh() {
  if (!physics_ || !Wanted()) return;
  // The old fixture has to go first, or RequestBuild would see it and do nothing. Its contacts end
  // silently, so whatever it still overlaps after the rebuild is reported as a new entry.
  DestroyFixture();
  RequestBuild();
}

void Collider::Build() {
  // Wanted() is asked again because the build runs later than the request.
  if (fixture_ || !Wanted()) return;
  GameObject& o = game_object();
  Body* owner = nullptr;
  // A Body component that has no Box2D body is passed over, and the search goes on to its parents.
  for (GameObject* at = &o; at && !owner; at = at->parent())
    if (Body* b = at->Get<Body>(); b && b->b2body()) owner = b;
  GameObject& carrier = owner ? owner->game_object() : o;

  const Transform& bt = carrier.transform();
  const float angle = ZDegrees(bt.rotation()) * kDegToRad;
  const Vec3 scale = o.transform().lossy_scale();
  if (!AcceptFinite(ToVec2(bt.position()), "position", *this, nonfinite_logged_) ||
      !AcceptFinite(angle, "angle", *this, nonfinite_logged_) ||
      !AcceptFinite(Vec2(scale.x, scale.y), "scale", *this, nonfinite_logged_))
    return;  // no fixture until it is refreshed at a finite pose
  const ShapeFrame frame{&o.transform(), ToVec2(bt.position()), std::cos(angle), std::sin(angle),
                         std::max(std::abs(scale.x), std::abs(scale.y))};
  ShapeBuffer buffer;
  const b2Shape* shape = nullptr;
  // Comes before any body is made, so a refused shape leaves no empty static body behind and uses
  // none of the budget.
  if (!MakeShape(frame, buffer, shape)) return;

  b2Body* target;
  if (owner) {
    target = owner->b2body();
  } else {
    if (!physics_->AdmitBody(o)) return;  // over the body budget: no shape
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(frame.body_position.x, frame.body_position.y);
    def.angle = angle;
    target = own_body_ = physics_->b2world().CreateBody(&def);
    physics_->Link(own_body_, o, own_link_);
  }
  b2FixtureDef def;
  def.shape = shape;
  def.density = 1;
  def.friction = IsFinite(friction_) ? friction_ : 0.4f;  // fields loaded from data come here unchecked
  def.restitution = IsFinite(bounciness_) ? bounciness_ : 0;
  def.isSensor = is_trigger_;
  // The world's contact filter takes the place of Box2D's own, which alone reads these bits: they
  // carry the object's layer (0..31) for it.
  def.filter.categoryBits = static_cast<uint16_t>(o.layer() & 31);
  // The contact code and ray casts cast this back to a Collider.
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  fixture_ = target->CreateFixture(&def);
  body_ = owner;
  body_object_ = &carrier;
  // Zero never matches the own object's count, which includes this collider, so the next
  // Receivers() call takes the list again for the new carrier.
  receivers_taken_at_[0] = receivers_taken_at_[1] = 0;
  // Must follow CreateFixture, which recomputes the body's mass from the density.
  if (owner) owner->RefreshMass();
}

void Collider::DestroyFixture() {
  if (!fixture_) return;
  // Contacts end here, outside the step: the listener drops them without callbacks.
  if (own_body_) {
    physics_->Unlink(own_link_);
    physics_->b2world().DestroyBody(own_body_);
    own_body_ = nullptr;
  } else {
    fixture_->GetBody()->DestroyFixture(fixture_);
    if (body_) body_->RefreshMass();
  }
  fixture_ = nullptr;
}

const std::vector<Collider::Receiver>& Collider::Receivers() {
  GameObject& own = game_object();
  GameObject& carrier = body_object();
  // With no separate carrier the second count is 0: a lone object with three components gives {3,
  // 0}.
  const size_t counts[2] = {own.components().size(), &carrier == &own ? 0 : carrier.components().size()};
  if (counts[0] == receivers_taken_at_[0] && counts[1] == receivers_taken_at_[1]) return receivers_;
  receivers_.clear();
  for (GameObject* o : {&own, &carrier}) {
    for (auto& c : o->components())
      if (const unsigned hooks = c->type().hooks & kContactHooks)
        receivers_.push_back({static_cast<Behaviour*>(c.get()), hooks});
    // Without this, each behaviour on a shared object would be listed, and called, twice.
    if (&carrier == &own) break;
  }
  receivers_taken_at_[0] = counts[0];
  receivers_taken_at_[1] = counts[1];
  return receivers_;
}

void Collider::LoseBody() {
  body_ = nullptr;
  body_object_ = nullptr;
  // Takes effect only once the old fixture is gone, as RequestBuild ignores a collider that still
  // has one. The build then searches the chain again and may find a higher body or end up static.
  if (Wanted()) RequestBuild();
}

// ---- shapes ----

void BoxCollider::Fields(FieldList& f) {
  Collider::Fields(f);
  f.Add("size", size_, kDistanceRange);
}

void BoxCollider::set_size(Vec2 size) {
  size_ = size;
  Refresh();
}

bool BoxCollider::MakeShape(const ShapeFrame& frame, ShapeBuffer& out, const b2Shape*& shape) const {
  const Vec2 h = size_ * 0.5f;
  const Vec2 o = offset();
  // Mapping each corner keeps uneven scaling and rotation relative to the body. Size (2, 1) at
  // offset (1, 0) spans x 0 to 2 and y -0.5 to 0.5 before mapping.
  const b2Vec2 corners[4] = {frame.ToBody(o + Vec2(-h.x, -h.y)), frame.ToBody(o + Vec2(h.x, -h.y)),
                             frame.ToBody(o + Vec2(h.x, h.y)), frame.ToBody(o + Vec2(-h.x, h.y))};
  if (!MakePolygon(*this, corners, 4, out.polygon)) return false;
  shape = &out.polygon;
  return true;
}

void CircleCollider::Fields(FieldList& f) {
  Collider::Fields(f);
  f.Add("radius", radius_, kDistanceRange);
}

void CircleCollider::set_radius(float radius) {
  radius_ = radius;
  Refresh();
}

bool CircleCollider::MakeShape(const ShapeFrame& frame, ShapeBuffer& out, const b2Shape*& shape) const {
  // Written this way round so that NaN is refused too; zero is accepted.
  if (!(radius_ >= 0)) {
    LogWarning(game_object().Path() + ": CircleCollider: the radius must not be negative");
    return false;
  }
  out.circle.m_p = frame.ToBody(offset());
  // A radius of 0.5 under scales 2 and -3 becomes 1.5, since Box2D circles cannot be stretched
  // into ellipses.
  out.circle.m_radius = radius_ * frame.scale;
  if (!IsFinite(out.circle.m_radius) || !IsFinite(Vec2(out.circle.m_p.x, out.circle.m_p.y))) {
    LogWarning(game_object().Path() + ": CircleCollider: its radius, offset or scale are not finite");
    return false;
  }
  shape = &out.circle;
  return true;
}

void PolygonCollider::Fields(FieldList& f) {
  Collider::Fields(f);
  f.Add("points", points_, kCoordinateRange);
}

void PolygonCollider::set_points(std::vector<Vec2> points) {
  points_ = std::move(points);
  Refresh();
}

bool PolygonCollider::MakeShape(const ShapeFrame& frame, ShapeBuffer& out, const b2Shape*& shape) const {
  b2Vec2 mapped[b2_maxPolygonVertices];
  // Capped at one over the limit, so that 12 points count as 9 and are refused rather than cut to
  // the first 8. The loop below still stops at 8, the size of the array.
  const int n = static_cast<int>(std::min<size_t>(points_.size(), b2_maxPolygonVertices + 1));
  for (int i = 0; i < n && i < b2_maxPolygonVertices; ++i) mapped[i] = frame.ToBody(offset() + points_[i]);
  if (!MakePolygon(*this, mapped, n, out.polygon)) return false;
  shape = &out.polygon;
  return true;
}

}  // namespace emberfall
