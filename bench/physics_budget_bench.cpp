// A hostile pile: N crates (static box colliders) dropped on one spot, built and stepped once.
// Every pair of them overlaps, so Box2D's broad phase sees N * N / 2 pairs; the physics layer
// pairs new shapes a batch at a time to keep its buffer small. Reports the time of the first step
// and the peak memory of the process so far (run the sizes from small to large).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

#include "app/type_setup.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace emberfall {
namespace {

void BM_CratePileFirstStep(benchmark::State& state) {
  RegisterAllTypes();
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>();
    PhysicsWorld* physics = world->AddSystem(std::make_unique<PhysicsWorld>());
    for (int i = 0; i < state.range(0); ++i) {
      GameObject* o = world->CreateObject("Crate");
      o->transform().set_position({0.001f * (i % 7), 0, 0});
      o->Add<BoxCollider>()->set_size({1.2f, 1.2f});
    }
    state.ResumeTiming();
    physics->FixedStep(*world, 0.02f);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = usage.ru_maxrss / 1024.0;
}
BENCHMARK(BM_CratePileFirstStep)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(PhysicsWorld::kBodyBudget)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace emberfall

BENCHMARK_MAIN();
