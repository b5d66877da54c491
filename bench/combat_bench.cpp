// The combat play scene with the player firing the blue gun at ultimate level 3 for 60 s of game
// time: the median and worst frame cost headless, and with software drawing at 1280x720, against
// the 16.67 ms budget of a 60 fps frame.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/type_setup.h"
#include "combat/level_manager.h"
#include "combat/shooting.h"
#include "combat/weapon.h"
#include "platform/core/engine_systems.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/io/app_paths.h"
#include "platform/render/renderer.h"

namespace emberfall {
namespace {

struct FrameCosts {
  double median_ms = 0, worst_ms = 0;
};

/// Plays `seconds` of the combat scene with the fire stick held and the ultimate kept at level 3.
FrameCosts PlayFiring(double seconds, bool draw) {
  RegisterAllTypes();
  SetLogSink(nullptr);
  World world;
  DataLoader loader(GameDataPath());
  world.set_data(&loader);
  InstallSystems(world, WorldSetup{true});
  if (!world.LoadSceneNow(5)) return {};
  world.Frame(1 / 60.f);
  GameObject* player = world.FindWithTag("Player");
  auto* controller = player->Get<shooting>();
  world.input().SetStick(StickRole::Fire, {0.3f, 1});
  Renderer* renderer = world.system<Renderer>();
  std::vector<double> costs;
  const int frames = static_cast<int>(seconds * 60);
  costs.reserve(frames);
  for (int i = 0; i < frames; ++i) {
    // Keep the attack at level 3: the stack is refilled and the attack restarted when it ends.
    if (controller->a == 0) {
      LevelManager::lvlmanager->stackWeapon = 12;
      controller->UltWp();
    }
    const auto start = std::chrono::steady_clock::now();
    world.input().BeginFrame();
    world.Frame(1 / 60.f);
    if (draw && renderer) {
      renderer->RenderNow(world, 1280, 720);  // the picture stays the renderer's
    }
    costs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(costs.begin(), costs.end());
  return {costs[costs.size() / 2], costs.back()};
}

void BM_CombatFiringHeadless(benchmark::State& state) {
  FrameCosts c;
  for (auto _ : state) c = PlayFiring(60, false);
  state.counters["median_ms"] = c.median_ms;
  state.counters["worst_ms"] = c.worst_ms;
  state.counters["budget_share"] = c.median_ms / 16.67;
  std::printf("combat, blue gun level 3, headless: median %.3f ms, worst %.3f ms (budget 16.67 ms)\n",
              c.median_ms, c.worst_ms);
}
BENCHMARK(BM_CombatFiringHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CombatFiringSoftwareDrawing(benchmark::State& state) {
  FrameCosts c;
  for (auto _ : state) c = PlayFiring(60, true);
  state.counters["median_ms"] = c.median_ms;
  state.counters["worst_ms"] = c.worst_ms;
  state.counters["budget_share"] = c.median_ms / 16.67;
  std::printf(
      "combat, blue gun level 3, software drawing 1280x720: median %.3f ms, worst %.3f ms (budget 16.67 "
      "ms)\n",
      c.median_ms, c.worst_ms);
}
BENCHMARK(BM_CombatFiringSoftwareDrawing)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace emberfall

BENCHMARK_MAIN();
