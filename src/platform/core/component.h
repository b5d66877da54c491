#pragma once
// Components and behaviours. Engine components (bodies, sprites, texts) derive from Component;
// the game's classes derive only from Behaviour and override just the hooks they need: the world
// visits a behaviour for a frame, physics or late hook only when its type overrides it.

#include <cstddef>
#include <string>

#include "platform/core/fields.h"
#include "platform/core/handle.h"

namespace emberfall {

class Collider;
class GameObject;
class World;
struct TypeInfo;

/// The ticks of a frame that a behaviour may take (World::Frame gives their order); the world
/// keeps one list per kind of the behaviours whose type overrides it.
enum class TickKind { Frame, Physics, Late };
inline constexpr int kTickKindCount = 3;
static_assert(static_cast<int>(TickKind::Late) + 1 == kTickKindCount, "one list per tick kind");

class Behaviour;

class Component : public Entity {
 public:
  Component() = default;
  ~Component() override = default;

  /// This component as a behaviour, or nullptr when it is none: what dynamic_cast<Behaviour*>
  /// answers, without the cast's search of the class tree (the world asks it of every component
  /// it attaches, activates or destroys).
  Behaviour* AsBehaviour();

  GameObject& game_object() const { return *owner_; }
  World& world() const;
  /// The registered type of this component (its name is the scene files' "type").
  const TypeInfo& type() const { return *type_; }
  /// The registered type's dense index, or kNoTypeIndex before the world gave it one.
  static constexpr size_t kNoTypeIndex = static_cast<size_t>(-1);
  size_t type_index() const { return type_index_; }

  /// Declares the authored fields (see fields.h).
  virtual void Fields(FieldList& fields) {}

  /// Engine hooks. Attach: the component now lives in a scene (not a template) and its fields
  /// are set; Detach: it is about to be destroyed. ActiveChanged: its object's active-in-hierarchy
  /// state changed.
  virtual void OnAttach() {}
  virtual void OnDetach() {}
  virtual void OnActiveChanged(bool active) {}

  /// The text this component shows, for the state dump; nullptr when it shows none.
  virtual const std::string* DisplayText() const { return nullptr; }

 protected:
  struct BehaviourBase {};
  explicit Component(BehaviourBase) : is_behaviour_(true) {}

 private:
  friend class World;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool is_behaviour_ = false;         // set by Behaviour's constructor
  size_t type_index_ = kNoTypeIndex;  // type_->index, kept here for lookups by type
  int type_slot_ = -1;                // position in the world's list of live components of its type
};

/// Base of the game's behaviours. Hooks run on the game thread in the world's frame order.
class Behaviour : public Component {
 public:
  Behaviour() : Component(BehaviourBase{}) {}

  /// Creation step: when the behaviour's object is first active in the scene.
  virtual void OnCreate() {}
  /// Start step: once, before the first tick of any kind.
  virtual void OnStart() {}
  /// Frame tick.
  virtual void OnFrame() {}
  /// Physics tick, once per fixed step, before the physics step.
  virtual void OnPhysics() {}
  /// Late frame tick, after timed sequences.
  virtual void OnLateFrame() {}
  /// Called when the behaviour is about to be destroyed (also at scene unload).
  virtual void OnDestroyed() {}
  /// The object became active / inactive in the hierarchy (after creation).
  virtual void OnEnable() {}
  virtual void OnDisable() {}

  // Contacts, dispatched after each physics step with the other collider.
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(Collider& other) {}
  virtual void OnCollisionStay(Collider& other) {}
  virtual void OnCollisionExit(Collider& other) {}
  /// A particle of an emitter on this object hit the collider of `other`.
  virtual void OnParticleHit(GameObject& other) {}

  /// True when the behaviour takes callbacks: enabled, started, its object active and not dying.
  bool IsLive() const;

  bool enabled = true;

 private:
  friend class World;
  bool created_ = false;
  bool started_ = false;
  uint32_t activation_epoch_ = 0;  // bumped on deactivation and StopSequences: ends running sequences
  int tick_slot_[kTickKindCount] = {-1, -1, -1};  // position in the world's list of each tick kind
};

inline Behaviour* Component::AsBehaviour() { return is_behaviour_ ? static_cast<Behaviour*>(this) : nullptr; }

}  // namespace emberfall
