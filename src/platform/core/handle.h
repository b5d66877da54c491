#pragma once
// Weak references between scene objects and components. A handle names a slot and the generation
// the slot had when the handle was made; once the target is destroyed the slot's generation moves
// on and every old handle reports "destroyed" instead of dangling.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace emberfall {

class Entity;

/// The process-wide slot table behind handles. Only the engine registers and releases entries.
class EntityTable {
 public:
  struct Slot {
    Entity* entity = nullptr;
    uint32_t generation = 1;
  };
  static EntityTable& Get();

  /// Gives `entity` a slot; returns its index and writes the slot's generation to `generation`.
  uint32_t Register(Entity* entity, uint32_t& generation);
  /// Empties the slot: every handle to it now reports destroyed.
  void Release(uint32_t index);
  Entity* Resolve(uint32_t index, uint32_t generation) const {
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    return s.generation == generation ? s.entity : nullptr;
  }
  size_t live_count() const { return slots_.size() - free_.size(); }

 private:
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

/// Base of everything a handle may point at: scene objects and components.
class Entity {
 public:
  Entity() { index_ = EntityTable::Get().Register(this, generation_); }
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
  virtual ~Entity() { EntityTable::Get().Release(index_); }

  uint32_t entity_index() const { return index_; }
  uint32_t entity_generation() const { return generation_; }

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

/// A weak, typed reference. Empty or destroyed targets give nullptr.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) {
    if (target) {
      index_ = target->entity_index();
      generation_ = target->entity_generation();
    }
  }
  /// The target, or nullptr when it was never set or has been destroyed.
  T* get() const { return static_cast<T*>(EntityTable::Get().Resolve(index_, generation_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  /// True while the target exists.
  explicit operator bool() const { return get() != nullptr; }
  /// True when the handle was set at some point (the target may since be gone).
  bool was_set() const { return generation_ != 0; }
  bool operator==(const Handle& o) const { return index_ == o.index_ && generation_ == o.generation_; }
  void reset() { index_ = 0, generation_ = 0; }

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace emberfall
