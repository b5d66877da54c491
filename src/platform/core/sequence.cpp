#include "platform/core/sequence.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "platform/core/world.h"

namespace emberfall {

Sequence Sequence::promise_type::get_return_object() { return Sequence(CoHandle::from_promise(*this)); }

// Nothing throws through the frame loop: an exception escaping a sequence is a programming error.
void Sequence::promise_type::unhandled_exception() { std::terminate(); }

Sequence::Sequence(CoHandle h) : handle_(h) {}

Sequence::Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }

Sequence::~Sequence() {
  // One that waits is on the world's schedule already; only one that ran to its end is ours.
  if (handle_ && handle_.done()) handle_.destroy();
}

Sequence::CoHandle Sequence::Release() {
  CoHandle h = handle_;
  handle_ = {};
  return h;
}

void Wait::await_suspend(Sequence::CoHandle h) const {
  World* world = World::Current();
  assert(world && "a sequence waits outside a world");
  h.promise().due = world->clock().time + std::max(0.0f, seconds);
  world->ScheduleSequence(h);
}

}  // namespace emberfall
