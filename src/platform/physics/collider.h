#pragma once
// Colliders: box, circle and polygon shapes on scene objects (component types "BoxCollider",
// "CircleCollider", "PolygonCollider"), solid or trigger.
//
// A collider rides the body on its own object, or else the nearest body up the parent chain (a
// bullet's trigger child rides the root's body); with no body anywhere above it, it is static.
// Its shape is taken in its object's frame, offset and scaled by the object's world scale, when
// its fixture is built: at the first step after it is attached, enabled or activated, or after
// Refresh(). Its object's collision layer is taken then too. Contacts report the other collider;
// attackers look at the tag of its own object.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace emberfall {

struct ShapeFrame;
struct ShapeBuffer;

class Collider : public Component {
 public:
  /// isTrigger, enabled, offset, friction (0.4), bounciness (0).
  void Fields(FieldList& f) override;
  void OnAttach() override;
  void OnDetach() override;
  void OnActiveChanged(bool active) override;

  bool is_trigger() const { return is_trigger_; }
  void set_is_trigger(bool trigger);
  /// A disabled collider touches nothing; enabling one that overlaps something gives an entry at
  /// the next step.
  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  /// Centre of the shape in the object's own frame.
  Vec2 offset() const { return offset_; }
  void set_offset(Vec2 offset);
  float friction() const { return friction_; }
  void set_friction(float friction);
  float bounciness() const { return bounciness_; }
  void set_bounciness(float bounciness);

  /// The tag of the collider's own scene object.
  const std::string& tag() const { return game_object().tag(); }
  bool CompareTag(std::string_view tag) const { return game_object().tag() == tag; }
  /// The body it rides, or nullptr when it is static.
  Body* attached_body() const { return body_; }
  /// The object of the body it rides; its own object when it is static.
  GameObject& body_object() const { return body_object_ ? *body_object_ : game_object(); }
  /// True while it takes part in contacts: enabled, its object active and not being destroyed,
  /// its fixture built.
  bool live() const { return fixture_ != nullptr; }
  /// Rebuilds the shape at the next step, from the current size, offset and object scale.
  void Refresh();

  /// The Box2D fixture, or nullptr while not live (engine-internal and for tests).
  b2Fixture* fixture() const { return fixture_; }

 protected:
  /// The shape in the frame of the body it rides; false (after a warning) when it is degenerate.
  virtual bool MakeShape(const ShapeFrame& frame, ShapeBuffer& out, const b2Shape*& shape) const = 0;

 private:
  friend class PhysicsWorld;
  friend class Body;
  /// Whether it should have a fixture: enabled, its object active and not being destroyed.
  bool Wanted() const;
  /// Asks for the fixture, or drops it, as Wanted() says.
  void Update();
  void RequestBuild();
  /// Creates the fixture on the nearest body up the chain, or on a static body of its own.
  void Build();
  void DestroyFixture();
  /// The body it rode is going away.
  void LoseBody();

  /// A behaviour that takes contact callbacks from this collider, with the hooks it overrides.
  struct Receiver {
    Behaviour* behaviour;
    unsigned hooks;
  };
  /// Those on its object, then those on its body's object. Cached for dispatch, and taken again
  /// when either object has gained a component (objects never lose one while they live).
  const std::vector<Receiver>& Receivers();

  PhysicsWorld* physics_ = nullptr;
  b2Fixture* fixture_ = nullptr;
  Body* body_ = nullptr;
  GameObject* body_object_ = nullptr;
  b2Body* own_body_ = nullptr;  // its own static body, when no body is found up the chain
  int own_link_ = -1;
  int pending_slot_ = -1;
  std::vector<Receiver> receivers_;
  size_t receivers_taken_at_[2] = {0, 0};  // component counts of the two objects; 0: not taken

  bool nonfinite_logged_ = false;  // a non-finite value was refused and said so
  bool is_trigger_ = false;
  bool enabled_ = true;
  Vec2 offset_{0, 0};
  float friction_ = 0.4f;
  float bounciness_ = 0;
};

/// A rectangle of `size` (1 x 1 by default) centred on the offset.
class BoxCollider : public Collider {
 public:
  void Fields(FieldList& f) override;
  Vec2 size() const { return size_; }
  void set_size(Vec2 size);

 protected:
  bool MakeShape(const ShapeFrame& frame, ShapeBuffer& out, const b2Shape*& shape) const override;

 private:
  Vec2 size_{1, 1};
};

/// A circle of `radius` (0.5 by default) around the offset; the larger of the object's x and y
/// scales scales it.
class CircleCollider : public Collider {
 public:
  void Fields(FieldList& f) override;
  float radius() const { return radius_; }
  void set_radius(float radius);

 protected:
  bool MakeShape(const ShapeFrame& frame, ShapeBuffer& out, const b2Shape*& shape) const override;

 private:
  float radius_ = 0.5f;
};

/// A convex polygon of 3 to 8 `points` around the offset (their convex hull is taken).
class PolygonCollider : public Collider {
 public:
  void Fields(FieldList& f) override;
  const std::vector<Vec2>& points() const { return points_; }
  void set_points(std::vector<Vec2> points);

 protected:
  bool MakeShape(const ShapeFrame& frame, ShapeBuffer& out, const b2Shape*& shape) const override;

 private:
  std::vector<Vec2> points_;
};

}  // namespace emberfall
