#pragma once
// Scene objects: name, tag, active flag, transform, ordered children and components.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace emberfall {

class GameObject;
class World;

/// Local position, rotation (a quaternion, so that turns about z and the 180 degree turn about
/// y both work) and scale relative to the parent; world values are derived on demand.
class Transform {
 public:
  Vec3 local_position() const { return position_; }
  Quat local_rotation() const { return rotation_; }
  Vec3 local_scale() const { return scale_; }
  void set_local_position(Vec3 p) { position_ = p, Touch(); }
  void set_local_rotation(Quat r) { rotation_ = r, Touch(); }
  void set_local_scale(Vec3 s) { scale_ = s, Touch(); }

  Vec3 position() const;
  Quat rotation() const;
  /// Scale in world space, assuming no skew (the product of the scales up the chain).
  Vec3 lossy_scale() const;
  void set_position(Vec3 world);
  void set_rotation(Quat world);

  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

  /// Local point of this transform to world space, and back.
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  /// Bumped on every change of this transform (not of its parents): lets the physics layer tell
  /// whether game code moved an object through its transform.
  uint32_t version() const { return version_; }

 private:
  friend class GameObject;
  friend class World;
  void Touch() { ++version_; }
  GameObject* owner_ = nullptr;
  Vec3 position_{0, 0, 0};
  Quat rotation_ = kIdentityRotation;
  Vec3 scale_{1, 1, 1};
  uint32_t version_ = 0;
};

class GameObject : public Entity {
 public:
  ~GameObject() override;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name);
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag);

  /// The object's own flag, and whether it and all its parents are active.
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void SetActive(bool active);

  /// Collision layer, 0..31 (see the physics layer's matrix).
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  /// Child by index, or nullptr when there is no such child.
  GameObject* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  /// Re-parents; with keep_world the world position, rotation and scale stay as they were.
  void SetParent(GameObject* parent, bool keep_world = true);
  /// Direct child of that name, or a descendant by a "a/b/c" path; nullptr when missing.
  GameObject* FindChild(std::string_view path) const;
  /// Names from the root down, joined by "/".
  std::string Path() const;
  GameObject& root();
  const GameObject& root() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// First component of type T on this object, or nullptr.
  template <class T>
  T* Get() const {
    for (auto& c : components_)
      if (auto* t = CastTo<T>(c.get())) return t;
    return nullptr;
  }
  /// First component of type T on this object or a descendant (active or not), or nullptr.
  template <class T>
  T* GetInChildren() const {
    if (T* t = Get<T>()) return t;
    for (GameObject* c : children_)
      if (T* t = c->GetInChildren<T>()) return t;
    return nullptr;
  }
  /// `dynamic_cast<T*>(c)`, remembered per dynamic type: whether a component's complete type is a
  /// T, and where its T lies, never changes, so each type pays for the cast once (per thread).
  template <class T>
  static T* CastTo(Component* c) {
    struct Known {
      const std::type_info* type;
      std::ptrdiff_t offset;  // from the Component to the T; kNotA when it is no T
    };
    static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
    thread_local std::vector<Known> known;  // by the type's registry index
    const std::type_info& type = typeid(*c);
    const size_t slot = c->type_index();
    if (slot < known.size() && known[slot].type == &type)
      return known[slot].offset == kNotA
                 ? nullptr
                 : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + known[slot].offset);
    T* t = dynamic_cast<T*>(c);
    if (slot != Component::kNoTypeIndex) {
      if (known.size() <= slot) known.resize(slot + 1, Known{nullptr, kNotA});
      known[slot] = {&type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNotA};
    }
    return t;
  }
  /// Adds a registered component type (see World::AddComponent).
  template <class T>
  T* Add();

  /// True once Destroy was asked for this object or a parent: it takes no more callbacks.
  bool destroy_requested() const { return destroy_requested_; }
  /// True for template trees and staged ones (ObjectDef::staged), which live outside every scene
  /// and never tick.
  bool is_template() const { return template_; }
  /// True for objects marked to survive scene loads (the mark is kept on the root).
  bool survives_scene_load() const;

 private:
  friend class World;
  friend class Transform;
  explicit GameObject(World& world);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;  // set when the object joins the scene
  bool destroy_requested_ = false;
  bool template_ = false;
  bool keep_on_load_ = false;
  bool in_scene_ = false;
  int layer_ = 0;
  double destroy_due_ = 1e300;  // earliest delayed destruction asked for
  int tag_slot_ = -1;           // position in the world's tag index, -1 when not indexed
  int object_slot_ = -1;        // position in the world's object list
  int name_slot_ = -1;          // position in the world's list of objects of its name
  uint64_t serial_ = 0;         // creation order in the world (entity slots are reused, so not those)
  /// The world's list of objects of its name, while it holds this object.
  std::vector<GameObject*>* name_list_ = nullptr;
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace emberfall
