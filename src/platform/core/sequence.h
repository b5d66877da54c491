#pragma once
// Timed sequences: C++20 coroutines that wait in scaled game seconds.
//
//   Sequence SpawnLoop() {
//     Spawn();                 // runs at once, when the sequence is started
//     co_await Wait(1.5f);     // resumes in the first frame at least 1.5 scaled seconds later
//     StartSequence(SpawnLoop());
//   }
//   ... StartSequence(SpawnLoop());   // from a behaviour (World::StartSequence)
//
// A sequence ends with its owner: when the owner is destroyed or its object is deactivated.
// A Sequence value is only a token to hand to StartSequence; do not keep it.

#include <coroutine>

#include "platform/core/handle.h"

namespace emberfall {

class Behaviour;

class Sequence {
 public:
  struct promise_type {
    Handle<Behaviour> owner;
    bool owned = false;
    uint32_t epoch = 0;
    double due = 0;
    long frame = 0;  // the frame in which it was scheduled: it resumes in a later one
    Sequence get_return_object();
    // Runs at once up to its first wait; stays suspended at the end until the world destroys it.
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using CoHandle = std::coroutine_handle<promise_type>;

  explicit Sequence(CoHandle h);
  Sequence(Sequence&& o) noexcept;
  Sequence& operator=(Sequence&&) = delete;
  /// Frees a sequence that ran to its end before it was handed over.
  ~Sequence();

  /// The coroutine, released to the caller (the world).
  CoHandle Release();

 private:
  CoHandle handle_;
};

/// `co_await Wait(seconds)`: suspends for that many scaled seconds (at least until the next frame).
struct Wait {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::CoHandle h) const;
  void await_resume() const noexcept {}
};

}  // namespace emberfall
