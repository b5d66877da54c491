/*
 * Slots live in a growing vector with a free list of released indices, so an index is reused while
 * its generation tells the new occupant from earlier ones.
 */
#include "platform/core/handle.h"

namespace emberfall {

EntityTable& EntityTable::Get() {
  static EntityTable table;
  return table;
}

uint32_t EntityTable::Register(Entity* entity, uint32_t& generation) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].entity = entity;
  // Release has already moved this on: a slot's first entity gets 1, its second 2.
  generation = slots_[index].generation;
  return index;
}

void EntityTable::Release(uint32_t index) {
  Slot& s = slots_[index];
  s.entity = nullptr;
  ++s.generation;
  if (s.generation == 0) s.generation = 1;  // 0 marks "never set" in handles
  free_.push_back(index);
}

}  // namespace emberfall
