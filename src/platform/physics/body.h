#pragma once
// A physics body on a scene object (component type "Body"). Colliders on the object and on
// children without a body of their own ride it.
//
// Everything that moves and must feel contacts is dynamic (Box2D forms contacts only where one
// body is dynamic); walls and lava are static, or simply colliders without a body. The world has
// no gravity; sleeping is off. Positions are world units in the x-y plane, rotations degrees about
// z, counter-clockwise positive.

#include "platform/core/component.h"
#include "platform/physics/physics_world.h"

namespace emberfall {

enum class BodyType { Dynamic, Kinematic, Static };

class Body : public Component {
 public:
  /// bodyType ("dynamic", "kinematic" or "static"), mass, linearDrag, angularDrag, gravityScale,
  /// fixedRotation.
  void Fields(FieldList& f) override;
  void OnAttach() override;
  void OnDetach() override;
  void OnActiveChanged(bool active) override;

  BodyType body_type() const { return type_; }
  void set_body_type(BodyType type);
  /// Mass in kg, whatever the colliders' sizes (dynamic bodies only; 1 by default).
  float mass() const { return mass_; }
  void set_mass(float mass);
  /// Velocity damping per second (linear 0, angular 0.05 by default).
  float linear_drag() const { return linear_drag_; }
  void set_linear_drag(float drag);
  float angular_drag() const { return angular_drag_; }
  void set_angular_drag(float drag);
  /// Kept for authored data; the world has no gravity.
  float gravity_scale() const { return gravity_scale_; }
  void set_gravity_scale(float scale);
  bool fixed_rotation() const { return fixed_rotation_; }
  void set_fixed_rotation(bool fixed);
  /// A body walked by game code (MoveTo, or its transform) rather than by forces: once it
  /// touches nothing solid, a push it took ends (its velocity is cleared after the step), so
  /// a charge shoves it only while the two touch. Off by default ("pushesWearOff").
  bool pushes_wear_off() const { return pushes_wear_off_; }
  void set_pushes_wear_off(bool wear_off) { pushes_wear_off_ = wear_off; }

  /// The body's position, as the last step (or SetPosition) left it.
  Vec2 position() const;
  /// Teleports the body and its scene object there, touching nothing on the way.
  void SetPosition(Vec2 position);
  /// Degrees about z.
  float rotation() const;
  void SetRotation(float degrees);
  Vec2 velocity() const;
  void set_velocity(Vec2 velocity);
  /// Degrees per second.
  float angular_velocity() const;
  void set_angular_velocity(float degrees_per_second);

  /// Reaches `position` in the next step through a velocity that is cleared after it, so the body
  /// is stopped by solid things on the way and reports the triggers it crosses. Box2D moves a body
  /// at most 2 units per step. A static body is teleported at once.
  void MoveTo(Vec2 position);
  /// Positions, velocities, pushes and fields that are not finite (NaN, infinity) are refused
  /// with one warning per body: the body keeps its last finite values (a debug build asserts).
  /// Changes the velocity by impulse / mass at once, the impulse in world axes or in the body's own.
  void AddImpulse(Vec2 impulse);
  void AddRelativeImpulse(Vec2 impulse);
  /// A force for the next step only, in world axes or in the body's own; call it every physics
  /// tick for a continuous push.
  void AddForce(Vec2 force);
  void AddRelativeForce(Vec2 force);

  /// The Box2D body, or nullptr outside a physics world (engine-internal and for tests).
  b2Body* b2body() const { return body_; }

 private:
  friend class PhysicsWorld;
  friend class Collider;
  /// Mass from the field, centre and inertia from the fixtures.
  void RefreshMass();
  /// Moves the colliders that this body now carries (on its object and on children without a
  /// body of their own) off whatever they rode before.
  void AdoptColliders(GameObject& object);
  /// Tells the colliders riding this body that it is going away.
  void ReleaseColliders(GameObject& object);

  PhysicsWorld* physics_ = nullptr;
  b2Body* body_ = nullptr;
  int link_ = -1;  // in the physics world's list
  bool move_pending_ = false;
  Vec2 move_target_{0, 0};
  bool nonfinite_logged_ = false;  // a non-finite value was refused and said so

  BodyType type_ = BodyType::Dynamic;
  float mass_ = 1;
  float linear_drag_ = 0;
  float angular_drag_ = 0.05f;
  float gravity_scale_ = 1;
  bool fixed_rotation_ = false;
  bool pushes_wear_off_ = false;
};

}  // namespace emberfall
