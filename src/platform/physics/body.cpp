/*
 * Ties a game object to a Box2D body: the authored settings are kept in members and pushed into a
 * b2Body that exists only between a successful OnAttach and OnDetach. While body_ is null,
 * position and rotation fall back to the object's transform, and velocities and pushes read as
 * zero or are dropped. Numbers pass a finite check before they reach Box2D. Angles are degrees
 * outside and radians inside. Colliders on the object and its bodiless descendants are detached
 * from their old fixtures when the body comes or goes.
 */
#include "platform/physics/body.h"

#include <box2d/box2d.h>

#include <cmath>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/finite_guard.h"

namespace emberfall {

/// Mass in Box2D's units, and linear and angular damping.
constexpr Range kMassRange{0, 1e6};
constexpr Range kDragRange{0, 10000};
namespace {

constexpr const char* kBodyTypeNames[] = {"dynamic", "kinematic", "static"};

b2BodyType ToBox2D(BodyType type) {
  switch (type) {
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
    default:
      return b2_dynamicBody;
  }
}

b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
Vec2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

}  // namespace

void Body::Fields(FieldList& f) {
  f.AddChoice("bodyType", type_, kBodyTypeNames);
  f.Add("mass", mass_, kMassRange);
  f.Add("linearDrag", linear_drag_, kDragRange);
  f.Add("angularDrag", angular_drag_, kDragRange);
  f.Add("gravityScale", gravity_scale_, kScaleRange);
  f.Add("fixedRotation", fixed_rotation_);
  f.Add("pushesWearOff", pushes_wear_off_);
}

// Without a physics world, or when the body is refused, this returns early with body_ null, and
// the other methods rely on that null. The body must exist and be linked before mass and colliders
// are handled.
void Body::OnAttach() {
  physics_ = PhysicsWorld::Of(world());
  if (!physics_) return;
  GameObject& o = game_object();
  if (!physics_->AdmitBody(o)) return;  // over the body budget: it stays outside the physics world
  Transform& t = o.transform();
  b2BodyDef def;
  def.type = ToBox2D(type_);
  // An object placed at a non-finite spot starts at the origin, its object with it.
  Vec2 at = ToVec2(t.position());
  float angle = ZDegrees(t.rotation()) * kDegToRad;
  if (!AcceptFinite(at, "position", *this, nonfinite_logged_)) {
    at = {0, 0};
    t.set_position({0, 0, std::isfinite(t.position().z) ? t.position().z : 0});
  }
  if (!AcceptFinite(angle, "angle", *this, nonfinite_logged_)) angle = 0;
  def.position = ToB2(at);
  def.angle = angle;
  // Fields hands out these members directly, bypassing the setters' finite check, so they are
  // tested again here, each with its own fallback.
  def.linearDamping = AcceptFinite(linear_drag_, "linearDrag", *this, nonfinite_logged_) ? linear_drag_ : 0;
  def.angularDamping =
      AcceptFinite(angular_drag_, "angularDrag", *this, nonfinite_logged_) ? angular_drag_ : 0.05f;
  def.gravityScale =
      AcceptFinite(gravity_scale_, "gravityScale", *this, nonfinite_logged_) ? gravity_scale_ : 1;
  def.fixedRotation = fixed_rotation_;
  def.allowSleep = false;
  def.enabled = o.active_in_hierarchy() && !o.destroy_requested();
  // Leads from the Box2D body back to this component; the pointer holds because OnDetach destroys
  // the body first.
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  body_ = physics_->b2world().CreateBody(&def);
  physics_->Link(body_, o, link_);
  RefreshMass();
  AdoptColliders(o);
}

// Colliders go first: ReleaseColliders finds them by body_ == this, and DestroyBody frees any
// fixture still on the body, which would leave them with dangling pointers.
void Body::OnDetach() {
  if (!body_) return;
  ReleaseColliders(game_object());
  physics_->CancelMove(*this);
  physics_->Unlink(link_);
  physics_->b2world().DestroyBody(body_);
  body_ = nullptr;
}

void Body::OnActiveChanged(bool active) {
  if (!body_) return;
  // An object already marked for destruction counts as inactive, so a late activation cannot
  // enable its body again.
  active = active && !game_object().destroy_requested();
  if (active == body_->IsEnabled()) return;
  if (active) physics_->Resync(link_);  // it may have been moved while it was inactive
  body_->SetEnabled(active);
}

// The walk stops at a child with its own Body, since that subtree belongs to it. With A > B > C
// and a Body on A and C, A takes the colliders of A and B only. Colliders whose physics_ is null
// are skipped.
void Body::AdoptColliders(GameObject& object) {
  for (auto& c : object.components())
    if (auto* collider = GameObject::CastTo<Collider>(c.get()); collider && collider->physics_) {
      collider->DestroyFixture();
      collider->LoseBody();
    }
  for (GameObject* child : object.children())
    if (!child->Get<Body>()) AdoptColliders(*child);
}

void Body::ReleaseColliders(GameObject& object) {
  for (auto& c : object.components())
    if (auto* collider = GameObject::CastTo<Collider>(c.get()); collider && collider->body_ == this) {
      collider->DestroyFixture();
      collider->LoseBody();
    }
  for (GameObject* child : object.children())
    if (!child->Get<Body>()) ReleaseColliders(*child);
}

// Must run again after anything that makes Box2D recompute mass from the fixtures, or the authored
// mass is lost.
void Body::RefreshMass() {
  b2Body* b = body_;
  if (!b || b->GetType() != b2_dynamicBody) return;
  // Fixtures have density 1: their mass data gives the centre and the inertia's shape, scaled
  // here to the authored mass.
  b->ResetMassData();
  b2MassData data;
  b->GetMassData(&data);
  // A zero, negative or non-finite mass counts as 1.
  const float mass = mass_ > 0 && std::isfinite(mass_) ? mass_ : 1;
  // With fixtures weighing 2 and an authored mass of 6, the inertia is tripled. Without usable
  // fixture mass the inertia is 0, so torque does not turn the body.
  if (data.mass > 0 && std::isfinite(data.I * (mass / data.mass))) {
    data.I *= mass / data.mass;
  } else {
    data.center.SetZero();
    data.I = 0;
  }
  data.mass = mass;
  b->SetMassData(&data);
}

void Body::set_body_type(BodyType type) {
  type_ = type;
  if (!body_) return;
  body_->SetType(ToBox2D(type));
  // SetType recomputes the mass from the fixtures' density, so the authored mass is put back.
  RefreshMass();
}

void Body::set_mass(float mass) {
  if (!AcceptFinite(mass, "mass", *this, nonfinite_logged_)) return;
  mass_ = mass;
  RefreshMass();
}

void Body::set_linear_drag(float drag) {
  if (!AcceptFinite(drag, "linearDrag", *this, nonfinite_logged_)) return;
  linear_drag_ = drag;
  if (body_) body_->SetLinearDamping(drag);
}

void Body::set_angular_drag(float drag) {
  if (!AcceptFinite(drag, "angularDrag", *this, nonfinite_logged_)) return;
  angular_drag_ = drag;
  if (body_) body_->SetAngularDamping(drag);
}

void Body::set_gravity_scale(float scale) {
  if (!AcceptFinite(scale, "gravityScale", *this, nonfinite_logged_)) return;
  gravity_scale_ = scale;
  if (body_) body_->SetGravityScale(scale);
}

void Body::set_fixed_rotation(bool fixed) {
  fixed_rotation_ = fixed;
  if (!body_) return;
  body_->SetFixedRotation(fixed);
  // SetFixedRotation also resets the mass data.
  RefreshMass();
}

Vec2 Body::position() const {
  return body_ ? FromB2(body_->GetPosition()) : ToVec2(game_object().transform().position());
}

// Jumps at once and keeps the angle; without a body the transform's z is kept.
void Body::SetPosition(Vec2 position) {
  if (!AcceptFinite(position, "position", *this, nonfinite_logged_)) return;
  if (!body_) {
    Transform& t = game_object().transform();
    t.set_position({position.x, position.y, t.position().z});
    return;
  }
  body_->SetTransform(ToB2(position), body_->GetAngle());
  physics_->Teleported(link_);
}

// Box2D does not wrap its angle: a body that has turned twice reads 720.
float Body::rotation() const {
  return body_ ? body_->GetAngle() * kRadToDeg : ZDegrees(game_object().transform().rotation());
}

void Body::SetRotation(float degrees) {
  if (!AcceptFinite(degrees, "rotation", *this, nonfinite_logged_)) return;
  if (!body_) {
    Transform& t = game_object().transform();
    // Turns by the difference instead of replacing the rotation: from 30 to 90 degrees it applies
    // 60 about Z.
    t.set_rotation(RotationZ(degrees - ZDegrees(t.rotation())) * t.rotation());
    return;
  }
  body_->SetTransform(body_->GetPosition(), degrees * kDegToRad);
  physics_->Turned(link_);
}

Vec2 Body::velocity() const { return body_ ? FromB2(body_->GetLinearVelocity()) : Vec2(0); }

void Body::set_velocity(Vec2 velocity) {
  if (body_ && AcceptFinite(velocity, "velocity", *this, nonfinite_logged_))
    body_->SetLinearVelocity(ToB2(velocity));
}

float Body::angular_velocity() const { return body_ ? body_->GetAngularVelocity() * kRadToDeg : 0; }

void Body::set_angular_velocity(float degrees_per_second) {
  if (body_ && AcceptFinite(degrees_per_second, "angular velocity", *this, nonfinite_logged_))
    body_->SetAngularVelocity(degrees_per_second * kDegToRad);
}

// A missing or static body jumps at once. Otherwise the target is stored and the move is requested
// from the physics world; a later call overwrites the target.
void Body::MoveTo(Vec2 position) {
  if (!AcceptFinite(position, "move target", *this, nonfinite_logged_)) return;
  if (!body_ || type_ == BodyType::Static) {
    SetPosition(position);
    return;
  }
  move_target_ = position;
  physics_->RequestMove(*this);
}

// A push is refused when it, or the velocity it leads to, is not finite: the body keeps its own.
void Body::AddImpulse(Vec2 impulse) {
  if (!body_ || !AcceptFinite(impulse, "impulse", *this, nonfinite_logged_)) return;
  // Only dynamic bodies have a mass to divide by; Box2D reports 0 for the others. RefreshMass
  // keeps a dynamic body's mass above zero. A velocity of 3 with an impulse of 4 on mass 2 is
  // tested as 5.
  if (body_->GetType() == b2_dynamicBody &&
      !AcceptFinite(FromB2(body_->GetLinearVelocity()) + impulse * (1 / body_->GetMass()), "velocity", *this,
                    nonfinite_logged_))
    return;
  body_->ApplyLinearImpulseToCenter(ToB2(impulse), true);
}

// The impulse is given in the body's own axes and only rotated, not shifted: at 90 degrees (1, 0)
// becomes (0, 1).
void Body::AddRelativeImpulse(Vec2 impulse) {
  if (body_ && AcceptFinite(impulse, "impulse", *this, nonfinite_logged_))
    AddImpulse(FromB2(body_->GetWorldVector(ToB2(impulse))));
}

// Box2D sums forces until its next step, so a lasting push has to be added for each step, whereas
// an impulse changes the velocity at once.
void Body::AddForce(Vec2 force) {
  if (body_ && AcceptFinite(force, "force", *this, nonfinite_logged_))
    body_->ApplyForceToCenter(ToB2(force), true);
}

void Body::AddRelativeForce(Vec2 force) {
  if (body_ && AcceptFinite(force, "force", *this, nonfinite_logged_))
    AddForce(FromB2(body_->GetWorldVector(ToB2(force))));
}

}  // namespace emberfall
