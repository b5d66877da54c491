// The open arena: the bot playing it for 60 s (median and worst frame, headless and with software
// drawing at 1280x720), how the frame cost scales with 50, 100, 200 and 400 enemies engaging an
// invulnerable player, and the resident size over a long bot run. Measure with a Release build;
// --long-run-minutes=N sets the length of the memory run (default 2).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/bot.h"
#include "app/type_setup.h"
#include "app/world_setup.h"
#include "combat/player.h"
#include "enemies/enemy_spawner.h"
#include "platform/app_paths.h"
#include "platform/data_loader.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/renderer.h"
#include "platform/world.h"

namespace emberfall {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBudgetMs = 1000.0 / 60.0;
int g_long_run_minutes = 2;

/// The arena scene (build index 1) in a headless world.
struct ArenaWorld {
  explicit ArenaWorld(uint64_t seed) {
    RegisterAllTypes();
    SetLogSink(nullptr);
    // The arena holds the save data: keep its file out of the working folder.
    static const std::string folder = [] {
      std::string pattern = "/tmp/emberfall-bench-XXXXXX";
      return mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
    }();
    SetPersistentDataPath(folder);
    GameRandom().Seed(seed);
    world = std::make_unique<World>();
    loader = std::make_unique<DataLoader>(GameDataPath());
    world->set_data(loader.get());
    InstallSystems(*world, WorldSetup{true});
    ok = world->LoadSceneNow(1);
  }
  /// One frame; returns its cost in milliseconds.
  double Frame(bool bot_plays, bool draw) {
    const auto start = Clock::now();
    world->input().BeginFrame();
    if (bot_plays) bot.Drive(*world, world->input());
    world->Frame(1 / 60.f);
    if (draw)
      if (Renderer* r = world->system<Renderer>()) r->RenderNow(*world, 1280, 720);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  std::unique_ptr<World> world;
  std::unique_ptr<DataLoader> loader;
  Bot bot;
  bool ok = false;
};

/// Brings a dead player back at full health, as the death screen's continue does, so that a
/// long run keeps being played.
void KeepPlayerAlive(World& world) {
  if (world.FindWithTag("Player")) return;
  for (GameObject* root : world.Roots())
    if (root->tag() == "Player") {
      auto* p = root->Get<Player>();
      root->SetActive(true);
      p->currentHealth = p->maxHealth;
    }
}

struct Costs {
  double median = 0, worst = 0;
};

Costs Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

void BotMinute(benchmark::State& state, bool draw) {
  Costs c;
  for (auto _ : state) {
    ArenaWorld arena(1);
    if (!arena.ok) {
      state.SkipWithError("the arena scene did not load");
      return;
    }
    std::vector<double> ms;
    for (int i = 0; i < 3600; ++i) {
      KeepPlayerAlive(*arena.world);
      ms.push_back(arena.Frame(true, draw));
    }
    c = Summarise(ms);
  }
  state.counters["median_ms"] = c.median;
  state.counters["worst_ms"] = c.worst;
  std::printf("arena with the bot for 60 s (brought back when it dies)%s: median %.3f ms, worst %.3f ms (budget %.2f ms)\n",
              draw ? ", software drawing 1280x720" : ", headless", c.median, c.worst, kBudgetMs);
}
void BM_ArenaBotHeadless(benchmark::State& state) { BotMinute(state, false); }
void BM_ArenaBotDrawn(benchmark::State& state) { BotMinute(state, true); }
BENCHMARK(BM_ArenaBotHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaBotDrawn)->Iterations(1)->Unit(benchmark::kMillisecond);

/// `count` enemies (half of each kind) on rings around an invulnerable player, the spawner off.
double EngagedFrame(int count) {
  ArenaWorld arena(2);
  if (!arena.ok) return 0;
  World& world = *arena.world;
  if (auto* spawner = world.FindFirst<EnemySpawner>()) spawner->game_object().SetActive(false);
  GameObject* player = world.FindWithTag("Player");
  arena.Frame(false, false);
  player->Get<Player>()->kebal = true;
  for (int i = 0; i < count; ++i) {
    const float angle = i * 2.39996f, radius = 6 + (i % 9);
    const Vec3 at{std::cos(angle) * radius, std::sin(angle) * radius, 0};
    world.Spawn(*arena.loader->Template(world, i % 2 ? "EnemyDrill" : "EnemyRanged"), at, Quat(1, 0, 0, 0));
  }
  std::vector<double> ms;
  for (int i = 0; i < 600; ++i) ms.push_back(arena.Frame(false, false));
  return Summarise(ms).median;
}

void BM_ArenaScaling(benchmark::State& state) {
  double costs[4] = {};
  const int counts[4] = {50, 100, 200, 400};
  for (auto _ : state)
    for (int i = 0; i < 4; ++i) costs[i] = EngagedFrame(counts[i]);
  for (int i = 0; i < 4; ++i) {
    state.counters["enemies_" + std::to_string(counts[i]) + "_ms"] = costs[i];
    std::printf("arena, %d enemies engaging: median frame %.3f ms%s\n", counts[i], costs[i],
                i ? (" (x" + std::to_string(costs[i] / costs[i - 1]).substr(0, 4) + " for twice the enemies)").c_str()
                  : "");
  }
}
BENCHMARK(BM_ArenaScaling)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ArenaMemory(benchmark::State& state) {
  long after_first_minute = 0, at_end = 0;
  for (auto _ : state) {
    ArenaWorld arena(4);
    const int frames = g_long_run_minutes * 3600;
    for (int i = 0; i < frames; ++i) {
      KeepPlayerAlive(*arena.world);
      arena.Frame(true, false);
      if (i == 3600) after_first_minute = ResidentKb();
    }
    at_end = ResidentKb();
  }
  const double growth = after_first_minute ? 100.0 * (at_end - after_first_minute) / after_first_minute : 0;
  state.counters["rss_growth_percent"] = growth;
  std::printf("arena bot run of %d min: resident %ld kB after the first minute, %ld kB at the end (%+.2f %%)\n",
              g_long_run_minutes, after_first_minute, at_end, growth);
}
BENCHMARK(BM_ArenaMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace emberfall

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--long-run-minutes=", 19) == 0) emberfall::g_long_run_minutes = std::atoi(argv[i] + 19);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
