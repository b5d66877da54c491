/*
 * Keeps a tree of objects whose transforms are stored relative to the parent; world values are
 * worked out by recursing up the parent chain on each call. Name, tag and active changes are
 * stored on the object first and then passed to the World, which is given the old name or tag as
 * well.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/world.h"

namespace emberfall {

// ---- Transform ----

Vec3 Transform::position() const {
  const GameObject* p = owner_->parent();
  return p ? p->transform().TransformPoint(position_) : position_;
}

Quat Transform::rotation() const {
  const GameObject* p = owner_->parent();
  return p ? p->transform().rotation() * rotation_ : rotation_;
}

Vec3 Transform::lossy_scale() const {
  const GameObject* p = owner_->parent();
  // A product per axis that ignores rotation, so it is only approximate for a rotated child of an
  // unevenly scaled parent.
  return p ? p->transform().lossy_scale() * scale_ : scale_;
}

void Transform::set_position(Vec3 world) {
  const GameObject* p = owner_->parent();
  position_ = p ? p->transform().InverseTransformPoint(world) : world;
  Touch();
}

void Transform::set_rotation(Quat world) {
  const GameObject* p = owner_->parent();
  rotation_ = p ? glm::inverse(p->transform().rotation()) * world : world;
  Touch();
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  // Scale, then rotation, then offset: with scale 2, no rotation and position 10, local 3 gives
  // 16. InverseTransformPoint undoes these in reverse, (16 - 10) / 2 = 3.
  Vec3 v = position_ + rotation_ * (scale_ * local);
  const GameObject* p = owner_->parent();
  return p ? p->transform().TransformPoint(v) : v;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const GameObject* p = owner_->parent();
  const Vec3 in_parent = p ? p->transform().InverseTransformPoint(world) : world;
  const Vec3 unrotated = glm::inverse(rotation_) * (in_parent - position_);
  // An axis scaled to 0 has no inverse; it yields 0 instead of an infinity or NaN.
  auto safe = [](float s) { return s == 0.0f ? 0.0f : 1.0f / s; };
  return unrotated * Vec3(safe(scale_.x), safe(scale_.y), safe(scale_.z));
}

// ---- GameObject ----

GameObject::GameObject(World& world) : world_(&world) { transform_.owner_ = this; }

GameObject::~GameObject() = default;

void GameObject::set_name(std::string name) {
  std::string old = std::exchange(name_, std::move(name));
  world_->Rename(*this, old);
}

void GameObject::set_tag(std::string tag) {
  std::string old = std::exchange(tag_, std::move(tag));
  world_->Retag(*this, old);
}

void GameObject::SetActive(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  // Outside a scene only the flag is stored. A root counts as having an active parent.
  if (in_scene_) world_->UpdateActive(*this, !parent_ || parent_->active_in_hierarchy_);
}

void GameObject::SetParent(GameObject* parent, bool keep_world) {
  if (parent == parent_ || parent == this) return;
  // Read before relinking, because these values depend on the old parent.
  const Vec3 pos = transform_.position();
  const Quat rot = transform_.rotation();
  const Vec3 scale = transform_.lossy_scale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keep_world) {
    transform_.set_position(pos);
    transform_.set_rotation(rot);
    const Vec3 ps = parent_ ? parent_->transform().lossy_scale() : Vec3(1);
    // World scale 6 under a parent of scale 2 becomes local 3; under a parent axis of 0 the world
    // value is kept as it is.
    auto div = [](float a, float b) { return b == 0.0f ? a : a / b; };
    transform_.set_local_scale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
  }
  if (in_scene_) world_->UpdateActive(*this, !parent_ || parent_->active_in_hierarchy_);
}

// Walks down one name per step. An empty path gives this object, and the first child of a matching
// name is taken without backtracking: "a/b" fails if the first "a" has no "b", even if a second
// one does.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (GameObject* c : at->children_)
      if (c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const { return parent_ ? parent_->Path() + "/" + name_ : name_; }

GameObject& GameObject::root() {
  GameObject* at = this;
  while (at->parent_) at = at->parent_;
  return *at;
}

const GameObject& GameObject::root() const {
  const GameObject* at = this;
  while (at->parent_) at = at->parent_;
  return *at;
}

bool GameObject::survives_scene_load() const {
  const GameObject* at = this;
  while (at->parent_) at = at->parent_;
  // Only the root's flag counts; one set on a child has no effect while it has a parent.
  return at->keep_on_load_;
}

}  // namespace emberfall
