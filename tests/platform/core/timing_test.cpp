// The game clock, fixed steps, timed sequences, delayed and repeating calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "support/probe_behaviour.h"

namespace emberfall {
namespace {

using test::Probe;
using Lines = std::vector<std::string>;

// Drives a World frame by frame and checks when physics steps, sequences and delayed calls happen
// on the scaled game clock. Tests hang handlers on probe events such as "A.start", create the
// probe, and run frames; the handlers then start the work being timed. Results are read from
// counters, recorded clock times or the probes' shared log. Handlers must be set before the first
// frame, because that is when start is reported. The log and handlers are shared between tests, so
// the probe state is reset on both sides of each one.
struct ProbeTypes {
  ProbeTypes() {
    test::RegisterProbeTypes();
    Probe::Reset();
  }
};

class TimingTest : public ::testing::Test {
 protected:
  // This body runs before world_ is destroyed, so the reset precedes the world's teardown.
  // Handlers capture locals of the test body, which no longer exist by then.
  ~TimingTest() override { Probe::Reset(); }
  Probe* MakeProbe(const std::string& name) {
    GameObject* o = world_.CreateObject(name);
    return o->Add<Probe>();
  }
  /// Runs 60 frames a second until the clock reaches `seconds`.
  void RunUntil(double seconds) {
    while (world_.clock().time + 1e-9 < seconds) world_.Frame(1.0f / 60);
  }
  // The clear is needed because a moved-from vector is only guaranteed to be in some valid state,
  // not to be empty.
  Lines TakeLog() {
    Lines lines = std::move(Probe::Log());
    Probe::Log().clear();
    return lines;
  }

  // Declared ahead of world_ because members are constructed in order: the probe types are
  // registered before the world exists.
  ProbeTypes types_;
  World world_;
};

// ---- fixed steps ----

struct StepCase {
  const char* name;
  float time_scale;
  std::vector<float> real_deltas;
  std::vector<int> steps;  // fixed steps expected in each of those frames
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// Adds only the parameter interface, since TimingTest already derives from Test and TestWithParam
// would bring in a second Test base.
class FixedStepTest : public TimingTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedStepTest, RunsTheDueStepsOf20Milliseconds) {
  const StepCase& c = GetParam();
  Probe* p = MakeProbe("P");
  world_.clock().time_scale = c.time_scale;
  for (size_t i = 0; i < c.real_deltas.size(); ++i) {
    const int before = p->physics_ticks;
    world_.Frame(c.real_deltas[i]);
    // Compares the ticks gained in this frame alone, so time carried over from earlier frames
    // shows up in the frame where it completes a step.
    EXPECT_EQ(p->physics_ticks - before, c.steps[i]) << "frame " << i;
  }
  if (p->physics_ticks > 0) {
    EXPECT_FLOAT_EQ(p->last_physics_delta, 0.02f) << "inside a physics tick delta is the step";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FixedStepTest,
    ::testing::Values(StepCase{"OnePerStepLongFrame", 1, {0.02f, 0.02f, 0.02f}, {1, 1, 1}},
                      StepCase{"RemainderCarriesOver", 1, {0.05f, 0.01f, 0.03f}, {2, 1, 1}},
                      StepCase{"SixtyFramesASecond", 1, std::vector<float>(6, 1.0f / 60), {0, 1, 1, 1, 1, 1}},
                      StepCase{"LongFrameClampedTo333ms", 1, {1.0f, 0.02f}, {16, 1}},
                      StepCase{"HalfSpeed", 0.5f, {0.04f, 0.02f, 0.02f}, {1, 0, 1}},
                      StepCase{"DoubleSpeedScalesTheClampedDelta", 2, {1.0f}, {33}},
                      StepCase{"TimeScaleZeroRunsNone", 0, {0.02f, 1.0f, 0.1f}, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(TimingTest, ClockClampsTheFrameDeltaAndScalesIt) {
  GameClock& clock = world_.clock();
  world_.Frame(1.0f);
  EXPECT_FLOAT_EQ(clock.delta, 0.333f);
  EXPECT_NEAR(clock.time, 0.333, 1e-6);
  // The unscaled delta is neither clamped nor scaled, which is how the unscaled time below adds up
  // to 1 + 0.1 + 0.1 = 1.2.
  EXPECT_FLOAT_EQ(clock.unscaled_delta, 1.0f);
  clock.time_scale = 0.5f;
  world_.Frame(0.1f);
  EXPECT_FLOAT_EQ(clock.delta, 0.05f);
  EXPECT_NEAR(clock.time, 0.383, 1e-6);
  clock.time_scale = 0;
  world_.Frame(0.1f);
  EXPECT_EQ(clock.delta, 0.0f);
  EXPECT_NEAR(clock.time, 0.383, 1e-6);
  EXPECT_NEAR(clock.unscaled_time, 1.2, 1e-6);
  EXPECT_EQ(clock.frame_count, 3);
}

// ---- timed sequences ----

Sequence ThreeSteps(Probe& p, float wait, std::vector<double>* times) {
  // The probe and the times vector are held by reference and pointer across the waits, so both
  // must outlive the suspended sequence.
  p.Note("step 0");
  times->push_back(p.world().clock().time);
  co_await Wait(wait);
  p.Note("step 1");
  times->push_back(p.world().clock().time);
  co_await Wait(wait);
  p.Note("step 2");
  times->push_back(p.world().clock().time);
}

TEST_F(TimingTest, SequenceRunsAtOnceToItsFirstWaitThenResumesAfterScaledSeconds) {
  std::vector<double> times;
  Probe::On("A.start", [&](Probe& p) {
    p.world().StartSequence(p, ThreeSteps(p, 0.25f, &times));
    p.Note("started");
  });
  MakeProbe("A");
  world_.Frame(1.0f / 60);
  // "step 0" stands before "started": StartSequence runs the body up to its first wait before it
  // returns.
  EXPECT_EQ(TakeLog(),
            (Lines{"A.create", "A.enable", "A.start", "A.step 0", "A.started", "A.frame", "A.late"}));

  while (times.size() < 2 && world_.clock().time < 1) world_.Frame(1.0f / 60);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_GE(times[1], times[0] + 0.25 - 1e-6);
  EXPECT_LT(times[1], times[0] + 0.25 + 1.0 / 60) << "resumes in the first frame at or after its due time";

  // Paused: frames go on, the wait stands still.
  world_.clock().time_scale = 0;
  // Counts frames rather than using RunUntil, which would never finish while the clock stands
  // still.
  for (int i = 0; i < 120; ++i) world_.Frame(1.0f / 60);
  EXPECT_EQ(times.size(), 2u);
  // Double speed: the second wait takes half the real time.
  world_.clock().time_scale = 2;
  int frames = 0;
  while (times.size() < 3 && frames < 100) world_.Frame(1.0f / 60), ++frames;
  ASSERT_EQ(times.size(), 3u);
  // Each frame adds 1/30 s of game time, so the wait is over during the eighth frame.
  EXPECT_EQ(frames, 8) << "0.25 scaled seconds at 2x is 7.5 frames";
  EXPECT_GE(times[2], times[1] + 0.25 - 1e-6);
}

TEST_F(TimingTest, SequenceResumesAfterFrameTicksAndBeforeLateTicks) {
  Probe::On("A.start", [&](Probe& p) {
    // The lambda captures nothing and takes the probe as an argument. Captures would live in the
    // temporary lambda object, which is gone when the sequence resumes, whereas parameters are
    // kept in the coroutine's own frame.
    p.world().StartSequence(p, [](Probe& self) -> Sequence {
      co_await Wait(0);
      self.Note("resumed");
    }(p));
  });
  MakeProbe("A");
  MakeProbe("B");
  world_.Frame(0.02f);
  // Drops the first frame's lines, so the comparison covers one ordinary frame with a single 0.02
  // s physics step.
  TakeLog();
  world_.Frame(0.02f);
  EXPECT_EQ(TakeLog(),
            (Lines{"A.physics", "B.physics", "A.frame", "B.frame", "A.resumed", "A.late", "B.late"}))
      << "a zero wait resumes in the next frame, not the one it was started in";
}

TEST_F(TimingTest, SequenceEndsWhenItsOwnerIsDeactivatedDestroyedOrStopped) {
  int deactivated = 0, destroyed = 0, stopped = 0, kept = 0;
  // Builds a start handler for a given counter. The sequence counts once at once and then after
  // each wait, so a final value of 1 means it never resumed.
  auto counter = [](int* count) {
    return [count](Probe& p) {
      p.world().StartSequence(p, [](int* n) -> Sequence {
        for (;;) {
          ++*n;
          co_await Wait(0.1f);
        }
      }(count));
    };
  };
  Probe::On("Deactivated.start", counter(&deactivated));
  Probe::On("Destroyed.start", counter(&destroyed));
  Probe::On("Stopped.start", counter(&stopped));
  Probe::On("Kept.start", counter(&kept));
  Probe* a = MakeProbe("Deactivated");
  Probe* b = MakeProbe("Destroyed");
  Probe* c = MakeProbe("Stopped");
  MakeProbe("Kept");
  // The start handlers run in this frame; without it there would be no sequences to end.
  world_.Frame(1.0f / 60);
  a->game_object().SetActive(false);
  world_.Destroy(&b->game_object());
  world_.StopSequences(*c);
  RunUntil(1.0);
  EXPECT_EQ(deactivated, 1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(stopped, 1);
  // Sixty frames hold ten counts if each wait takes six frames, and nine if rounding stretches it
  // to seven.
  EXPECT_GE(kept, 9) << "every 0.1 s for a second";
  a->game_object().SetActive(true);
  RunUntil(2.0);
  EXPECT_EQ(deactivated, 1) << "reactivation does not bring an ended sequence back";
}

TEST_F(TimingTest, StopSequencesFromInsideASequenceEndsItAndTheOwnersOthers) {
  int stopper = 0, sibling = 0, fresh = 0;
  Probe::On("A.start", [&](Probe& p) {
    p.world().StartSequence(p, [](Probe& self, int* n, int* started) -> Sequence {
      for (;;) {
        co_await Wait(0.1f);
        if (++*n == 3) {
          // Stopping does not cut off the running body: the next statement still starts a new
          // sequence. The stopped one ends at its next wait, so its count stays at 3.
          self.world().StopSequences(self);
          self.world().StartSequence(self, [](int* m) -> Sequence {
            for (;;) {
              co_await Wait(0.1f);
              ++*m;
            }
          }(started));
        }
      }
    }(p, &stopper, &fresh));
    p.world().StartSequence(p, [](int* n) -> Sequence {
      for (;;) {
        co_await Wait(0.1f);  // due together with the first one, and resumed after it
        ++*n;
      }
    }(&sibling));
  });
  MakeProbe("A");
  RunUntil(0.55);
  EXPECT_EQ(stopper, 3);
  // The sibling was due in the same frame as the stopper's third wake but had not yet resumed, so
  // it misses its third count.
  EXPECT_EQ(sibling, 2);
  EXPECT_EQ(fresh, 2) << "a sequence started after the stop runs";
}

TEST_F(TimingTest, SequenceThatRestartsItselfKeepsItsRhythm) {
  std::vector<double> times;
  struct Loop {
    static Sequence Run(Probe& p, std::vector<double>* times) {
      times->push_back(p.world().clock().time);
      co_await Wait(0.5f);
      // The new run records its time in the same frame in which the old one woke, and the old one
      // then ends. Starts fall near 0.02, 0.52, 1.02, 1.52 and 2.02, hence five by 2.1.
      p.world().StartSequence(p, Run(p, times));
    }
  };
  Probe::On("A.start", [&](Probe& p) { p.world().StartSequence(p, Loop::Run(p, &times)); });
  MakeProbe("A");
  RunUntil(2.1);
  ASSERT_EQ(times.size(), 5u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.5, 1.0 / 60 + 1e-6);
}

// A destroyed owner's waiting sequences and calls are freed at once, not when their wait runs out:
// bullets and effects come and go by the thousand.
TEST_F(TimingTest, GoneOwnerLeavesNoWaitingSequenceOrCallBehind) {
  // Counts its own destruction. Held as a local in the sequence and by the delayed call's closure,
  // it shows when each of them is really released.
  struct Guard {
    int* freed;
    ~Guard() { ++*freed; }
  };
  int freed_sequences = 0, freed_calls = 0;
  Probe::On("A.start", [&](Probe& p) {
    p.world().StartSequence(p, [](int* freed) -> Sequence {
      Guard guard{freed};
      co_await Wait(1000.0f);
    }(&freed_sequences));
    // Shared ownership keeps the count at one however often the callable is copied: the guard is
    // freed with its last holder.
    std::shared_ptr<Guard> guard(new Guard{&freed_calls});
    p.world().Invoke(
        p, [guard] {}, 1000.0f);
  });
  Probe* a = MakeProbe("A");
  world_.Frame(1.0f / 60);
  EXPECT_EQ(freed_sequences, 0);
  EXPECT_EQ(freed_calls, 0);
  world_.Destroy(&a->game_object());
  world_.Frame(1.0f / 60);
  // One frame after the request both must be gone, although their waits had almost 1000 s left.
  EXPECT_EQ(freed_sequences, 1);
  EXPECT_EQ(freed_calls, 1);
}

// ---- delayed and repeating calls ----

TEST_F(TimingTest, RepeatingCallRunsAtOnceThenEveryRateSeconds) {
  std::vector<double> calls;
  Probe::On("A.start", [&](Probe& p) {
    p.world().InvokeRepeating(
        p, [&calls, self = &p] { calls.push_back(self->world().clock().time), self->Note("call"); }, 0,
        0.25f);
  });
  MakeProbe("A");
  world_.Frame(1.0f / 60);
  EXPECT_EQ(TakeLog(), (Lines{"A.create", "A.enable", "A.start", "A.call", "A.frame", "A.late"}))
      << "a zero delay calls at once";
  RunUntil(1.1);
  ASSERT_EQ(calls.size(), 5u);  // 1/60, then every 0.25 s up to 1.1
  for (size_t i = 1; i < calls.size(); ++i) {
    // Each call is measured from the first one, not from its predecessor, so lateness that piled
    // up from call to call would fail.
    EXPECT_GE(calls[i], calls[0] + 0.25 * i - 1e-6);
    EXPECT_LT(calls[i], calls[0] + 0.25 * i + 1.0 / 60);
  }
  world_.clock().time_scale = 0;
  for (int i = 0; i < 60; ++i) world_.Frame(1.0f / 60);
  EXPECT_EQ(calls.size(), 5u) << "paused";
}

TEST_F(TimingTest, RepeatingCallWithADelayWaitsForIt) {
  std::vector<double> calls;
  Probe::On("A.start", [&](Probe& p) {
    p.world().InvokeRepeating(
        p, [&calls, self = &p] { calls.push_back(self->world().clock().time); }, 0.5f, 0.25f);
  });
  MakeProbe("A");
  RunUntil(1.1);
  ASSERT_EQ(calls.size(), 3u);  // 0.5, 0.75 and 1.0 after the start
  // The start itself happens at 1/60, so the call is due about 0.517; one frame of slack is
  // allowed either way.
  EXPECT_NEAR(calls[0], 0.5 + 1.0 / 60, 1.0 / 60);
}

TEST_F(TimingTest, RepeatingCallCanCancelItself) {
  int calls = 0;
  Probe::On("A.start", [&](Probe& p) {
    p.world().InvokeRepeating(
        p,
        [&calls, self = &p] {
          // Cancels from inside the call that is running, so that call must not be queued again
          // when it returns. Uncancelled, about nine calls would fit into the second.
          if (++calls == 3) self->world().CancelInvokes(*self);
        },
        0.1f, 0.1f);
  });
  MakeProbe("A");
  RunUntil(1.0);
  EXPECT_EQ(calls, 3);
}

TEST_F(TimingTest, CancelledCallsDueInTheSameFrameDoNotRun) {
  int cancelled_calls = 0;
  Probe::On("A.start", [&](Probe& p) {
    // Both due at the same time; the first cancels the owner's calls before the second runs.
    p.world().Invoke(
        p, [self = &p] { self->world().CancelInvokes(*self); }, 0.1f);
    // Relies on calls due together running in the order they were made; were this one run first,
    // the count would be 1.
    p.world().Invoke(
        p, [&cancelled_calls] { ++cancelled_calls; }, 0.1f);
  });
  MakeProbe("A");
  RunUntil(0.5);
  EXPECT_EQ(cancelled_calls, 0);
}

TEST_F(TimingTest, DelayedCallSkipsADestroyedOwner) {
  int calls = 0, repeats = 0;
  Probe::On("A.start", [&](Probe& p) {
    p.world().Invoke(
        p, [&calls] { ++calls; }, 0.2f);
    p.world().InvokeRepeating(
        p, [&repeats] { ++repeats; }, 0, 0.1f);
  });
  Probe* a = MakeProbe("A");
  world_.Frame(1.0f / 60);
  // The zero-delay repeat has already run once in the first frame, so the later value of 1 means
  // nothing was added after the destruction.
  EXPECT_EQ(repeats, 1);
  world_.Destroy(&a->game_object());
  RunUntil(1.0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(repeats, 1);
}

TEST_F(TimingTest, TimeScaleZeroStopsStepsWaitsAndCallsButNotFrameTicks) {
  int sequence_steps = 0, calls = 0;
  Probe::On("A.start", [&](Probe& p) {
    p.world().StartSequence(p, [](int* n) -> Sequence {
      ++*n;
      co_await Wait(0.05f);
      ++*n;
    }(&sequence_steps));
    p.world().Invoke(
        p, [&calls] { ++calls; }, 0.05f);
    // The delayed destruction is timed by the scaled clock as well, so the object has to outlast
    // all 120 paused frames.
    p.world().Destroy(&p.game_object(), 0.1f);
  });
  // Set before the first frame, so the start handler already runs with the clock at 0 and each
  // wait is counted from there.
  world_.clock().time_scale = 0;
  Probe* a = MakeProbe("A");
  for (int i = 0; i < 120; ++i) world_.Frame(1.0f / 60);
  const Lines log = TakeLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "A.frame"), 120);
  EXPECT_EQ(std::count(log.begin(), log.end(), "A.late"), 120);
  EXPECT_EQ(a->physics_ticks, 0);
  EXPECT_EQ(sequence_steps, 1) << "ran at once up to its wait, then stood still";
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(a->game_object().destroy_requested());
  world_.clock().time_scale = 1;
  RunUntil(0.2);
  EXPECT_EQ(sequence_steps, 2);
  EXPECT_EQ(calls, 1);
  // Looks the object up by name because `a` may no longer point to a live probe after the 0.1 s
  // destruction.
  EXPECT_EQ(world_.FindByName("A"), nullptr);
}

}  // namespace
}  // namespace emberfall
