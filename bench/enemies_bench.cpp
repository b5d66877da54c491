// Fifty ranged and fifty drill enemies engaging the player in the play scene for 60 s of game
// time, headless (no drawing), one frame of 1/60 s at a time: the median, 95th percentile and
// worst frame cost against the 16.67 ms budget of a 60 fps frame. The player is invulnerable,
// so every enemy keeps fighting for the whole minute: bullets, drilling, damage numbers and hit
// effects included. Measure with a Release build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/type_setup.h"
#include "combat/player.h"
#include "platform/core/engine_systems.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/io/app_paths.h"

namespace emberfall {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kFrames = 60 * 60;
constexpr int kPerKind = 50;

/// The play scene with its own enemies replaced by `kPerKind` of each kind on rings 5 to 13
/// units around the player, all within their chase range.
struct Arena {
  Arena() {
    RegisterAllTypes();
    world = std::make_unique<World>();
    loader = std::make_unique<DataLoader>(GameDataPath());
    world->set_data(loader.get());
    InstallSystems(*world, WorldSetup{true});
    GameRandom().Seed(1);
    if (!world->LoadSceneNow(5)) return;
    for (const char* tag : {"Enemy", "Enemy2"})
      for (GameObject* e : std::vector<GameObject*>(world->FindAllWithTag(tag))) world->Destroy(e->parent());
    world->Frame(1 / 60.f);
    GameObject* player = world->FindWithTag("Player");
    player->Get<Player>()->kebal = true;
    for (int i = 0; i < 2 * kPerKind; ++i) {
      const float angle = i * 2.39996f;  // the golden angle spreads them evenly
      const float radius = 5 + i % 9;
      const Vec3 at{radius * std::cos(angle), std::clamp(radius * std::sin(angle), -14.0f, 14.0f), 0};
      world->Spawn(*loader->Template(*world, i % 2 ? "EnemyDrill" : "EnemyRanged"), at, kIdentityRotation);
    }
    ok = true;
  }
  std::unique_ptr<World> world;
  std::unique_ptr<DataLoader> loader;
  bool ok = false;
};

void BM_FiftyOfEachKindEngagingThePlayerForAMinute(benchmark::State& state) {
  const LogSink previous = SetLogSink([](LogLevel, std::string_view) {});
  std::vector<double> ms;
  size_t fighting = 0;
  long spawned = 0;  // bullets, hit effects, damage numbers: what the fight made
  for (auto _ : state) {
    state.PauseTiming();
    Arena arena;
    if (!arena.ok) {
      state.SkipWithError("the play scene did not load");
      break;
    }
    ms.clear();
    ms.reserve(kFrames);
    spawned = 0;
    arena.world->on_spawn = [&spawned](const GameObject&) { ++spawned; };
    state.ResumeTiming();
    for (int f = 0; f < kFrames; ++f) {
      const auto t0 = Clock::now();
      arena.world->input().BeginFrame();
      arena.world->Frame(1 / 60.f);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.PauseTiming();
    fighting = arena.world->FindAllWithTag("Enemy").size() + arena.world->FindAllWithTag("Enemy2").size();
    state.ResumeTiming();
  }
  SetLogSink(previous);
  if (ms.empty()) return;
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  const double p95 = sorted[sorted.size() * 95 / 100];
  const double worst = sorted.back();
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = p95;
  state.counters["worst_ms"] = worst;
  state.counters["median_of_budget"] = median / kBudgetMs;
  state.counters["enemies_at_end"] = static_cast<double>(fighting);
  state.counters["spawned"] = static_cast<double>(spawned);
  std::printf(
      "%d ranged + %d drill enemies, %d frames: median %.3f ms, p95 %.3f ms, worst %.3f ms; "
      "the median frame is %.1f%% of the %.2f ms budget; %ld copies spawned, %zu enemies still "
      "fighting at the end\n",
      kPerKind, kPerKind, kFrames, median, p95, worst, 100 * median / kBudgetMs, kBudgetMs, spawned,
      fighting);
}
BENCHMARK(BM_FiftyOfEachKindEngagingThePlayerForAMinute)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace emberfall

BENCHMARK_MAIN();
