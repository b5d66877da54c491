// Start-up: how soon the first frame of a scene comes.
//  - BM_RunnerProcess: the headless runner as a program (emberfall-sim --scene N --frames 1),
//    from starting the process to its exit after one frame: an upper bound of its start to its
//    first frame.
//  - BM_SceneLoadToFirstFrame: in this process, a fresh world loading scene N, then its first
//    frame headless, and its first frame drawn in software at 1280x720 (what a screenshot of
//    the first frame costs: every sprite the scene and its templates draw is rasterised then).
// The first round in a process is the cold one (sprite files read, sounds planned): it is
// reported apart from the median of the rounds after it. Scenes: 0 the menu, 4 the arena.
// The window's own figure (to its first presented frame) comes from `emberfall --startup-time`
// under Xvfb: tools/startup_time.sh.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/type_setup.h"
#include "bench_support.h"
#include "platform/core/engine_systems.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/io/app_paths.h"
#include "platform/render/renderer.h"

extern char** environ;

namespace emberfall {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

/// The runner built beside this benchmark (build/<preset>/src/app/emberfall-sim).
std::string RunnerPath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "src" / "app" / "emberfall-sim").string();
}

void BM_RunnerProcess(benchmark::State& state) {
  const std::string runner = RunnerPath();
  const std::string scene = std::to_string(state.range(0));
  std::vector<double> ms;
  for (auto _ : state) {
    const char* argv[] = {runner.c_str(), "--scene", scene.c_str(), "--frames", "1", nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, runner.c_str(), &quiet, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError(("cannot run " + runner).c_str());
      return;
    }
    ms.push_back(MsSince(start));
  }
  state.counters["median_ms"] = Median(ms);
  state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
  std::printf(
      "runner, scene %s: start to exit after its first frame, median %.1f ms, worst %.1f ms (%zu runs)\n",
      scene.c_str(), Median(ms), *std::max_element(ms.begin(), ms.end()), ms.size());
}
BENCHMARK(BM_RunnerProcess)->Arg(0)->Arg(4)->Iterations(15)->Unit(benchmark::kMillisecond);

struct StartFigures {
  double load = 0, first_frame = 0, first_drawn = 0;
};

/// One round: a fresh world loads `scene`; its first frame headless, then drawn.
StartFigures LoadAndFirstFrames(int scene) {
  StartFigures f;
  GameRandom().Seed(1);
  auto start = Clock::now();
  auto world = std::make_unique<World>();
  auto loader = std::make_unique<DataLoader>(GameDataPath());
  world->set_data(loader.get());
  InstallSystems(*world, WorldSetup{true});
  if (!world->LoadSceneNow(scene)) return {};
  f.load = MsSince(start);
  start = Clock::now();
  world->input().BeginFrame();
  world->Frame(1 / 60.f);
  f.first_frame = MsSince(start);
  // Another world for the drawn frame: the first one's frame has gone by.
  world.reset();
  world = std::make_unique<World>();
  world->set_data(loader.get());
  InstallSystems(*world, WorldSetup{true});
  world->LoadSceneNow(scene);
  start = Clock::now();
  world->input().BeginFrame();
  world->Frame(1 / 60.f);
  world->system<Renderer>()->RenderNow(*world, 1280, 720);
  f.first_drawn = MsSince(start);
  return f;
}

void BM_SceneLoadToFirstFrame(benchmark::State& state) {
  RegisterAllTypes();
  SetLogSink(nullptr);
  UseBenchSaveFolder();
  const int scene = static_cast<int>(state.range(0));
  static bool cold_done = false;
  StartFigures cold;
  const bool is_cold = !cold_done;
  std::vector<StartFigures> rounds;
  for (auto _ : state) {
    const StartFigures f = LoadAndFirstFrames(scene);
    if (!cold_done)
      cold = f, cold_done = true;
    else
      rounds.push_back(f);
  }
  std::vector<double> load, first, drawn;
  for (const StartFigures& f : rounds) {
    load.push_back(f.load);
    first.push_back(f.first_frame);
    drawn.push_back(f.first_drawn);
  }
  state.counters["load_ms"] = Median(load);
  state.counters["first_frame_ms"] = Median(first);
  state.counters["first_drawn_frame_ms"] = Median(drawn);
  if (is_cold)
    std::printf(
        "scene %d, cold (first in this process): load %.1f ms, first frame %.2f ms, first drawn frame %.1f "
        "ms\n",
        scene, cold.load, cold.first_frame, cold.first_drawn);
  std::printf(
      "scene %d: load %.1f ms, then the first frame %.2f ms headless (goal: within 30 ms of the load), "
      "%.1f ms drawn in software at 1280x720 (medians of %zu rounds)\n",
      scene, Median(load), Median(first), Median(drawn), rounds.size());
}
BENCHMARK(BM_SceneLoadToFirstFrame)->Arg(0)->Arg(4)->Iterations(11)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace emberfall

BENCHMARK_MAIN();
