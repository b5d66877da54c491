// The open arena: the bot playing it for 60 s (median and worst frame, headless in wall clock and in the
// game thread's CPU time, and with software drawing at 1280x720; and the same minute played several times
// with each frame at its cheapest play, headless and drawn), one path search on its grid, the stress
// arena (300 enemies, 1,000 bullets in flight, obstacles and damage numbers) drawn (and its drawing alone),
// how the frame cost scales with 50, 100, 200 and 400 enemies engaging a player held at the centre, the
// stress arena's headless frame at enemy caps of 100, 300, 1,000 and 3,000, and the resident size (and the
// live heap) over a long bot run. Measure with a Release build; --long-run-minutes=N sets the length of the
// memory run (default 2), --draw-threads-cap=N caps the rasterising threads (default 8; they are one per
// CPU the process may use), --list-hitches lists the frames of the replayed bot minute that cost over twice
// its median.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/bot.h"
#include "app/type_setup.h"
#include "bench_support.h"
#include "combat/level_manager.h"
#include "combat/player.h"
#include "enemies/enemy_spawner.h"
#include "meta/scenes.h"
#include "platform/core/engine_systems.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/io/app_paths.h"
#include "platform/nav/path_grid.h"
#include "platform/physics/body.h"
#include "platform/render/renderer.h"
#include "platform/render/soft_raster.h"

namespace emberfall {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBudgetMs = 1000.0 / 60.0;
using emberfall::kArenaScene;  // the open arena's build index
int g_long_run_minutes = 2;
bool g_list_hitches = false;

/// CPU time of the calling thread: a frame's cost without the time the machine gave to others.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/// The open arena (kArenaScene), or a scene file, in a headless world. The bot continues the
/// run after each death, so that every frame is played.
struct ArenaWorld {
  explicit ArenaWorld(uint64_t seed, const std::string& scene_file = "") {
    RegisterAllTypes();
    SetLogSink(nullptr);
    // The arena holds the save data: keep its file out of the working folder.
    UseBenchSaveFolder();
    GameRandom().Seed(seed);
    world = std::make_unique<World>();
    loader = std::make_unique<DataLoader>(GameDataPath());
    world->set_data(loader.get());
    InstallSystems(*world, WorldSetup{true});
    ok = scene_file.empty() ? world->LoadSceneNow(kArenaScene)
                            : loader->LoadSceneFile(*world, GameDataPath() + "/scenes/" + scene_file);
    bot.continue_runs = true;
  }
  /// One frame; returns its cost in milliseconds of wall clock, and in `cpu_ms` (when given) the
  /// CPU time the calling thread spent on it.
  double Frame(bool bot_plays, bool draw, double* cpu_ms = nullptr) {
    const double cpu_start = cpu_ms ? ThreadCpuMs() : 0;
    const auto start = Clock::now();
    world->input().BeginFrame();
    if (bot_plays) bot.Drive(*world, world->input());
    world->Frame(1 / 60.f);
    if (draw)
      if (Renderer* r = world->system<Renderer>()) r->RenderNow(*world, 1280, 720);
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (cpu_ms) *cpu_ms = ThreadCpuMs() - cpu_start;
    return wall;
  }
  std::unique_ptr<World> world;
  std::unique_ptr<DataLoader> loader;
  Bot bot;
  bool ok = false;
};

struct Costs {
  double median = 0, worst = 0;
  double worst_settled = 0;  // after the first second (sprites rasterised, the scene built)
  int hitches = 0;           // frames after the first second that cost more than twice the median
  double p99_settled = 0, p999_settled = 0;  // the 99th and 99.9th percentiles after the first second
};

Costs Summarise(std::vector<double> ms) {
  std::vector<double> settled(ms.size() > 60 ? ms.begin() + 60 : ms.end(), ms.end());
  std::sort(ms.begin(), ms.end());
  std::sort(settled.begin(), settled.end());
  const double median = ms[ms.size() / 2];
  const int hitches = static_cast<int>(
      std::count_if(settled.begin(), settled.end(), [&](double m) { return m > 2 * median; }));
  auto percentile = [&](double p) {
    return settled.empty() ? 0
                           : settled[std::min(settled.size() - 1, static_cast<size_t>(p * settled.size()))];
  };
  return {median,  ms.back(),        settled.empty() ? 0 : settled.back(),
          hitches, percentile(0.99), percentile(0.999)};
}

/// Bytes the allocator has handed out and not had back, in kB.
size_t HeapInUseKb() { return mallinfo2().uordblks / 1024; }

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

void PrintCosts(const char* what, const Costs& c) {
  std::printf(
      "arena with the bot for 60 s (brought back when it dies)%s: median %.3f ms, worst %.3f ms, "
      "worst after the first second %.3f ms (%.2f x the median; %d frames over twice it; 99th percentile "
      "%.3f ms, 99.9th %.3f ms) (budget %.2f ms)\n",
      what, c.median, c.worst, c.worst_settled, c.median > 0 ? c.worst_settled / c.median : 0, c.hitches,
      c.p99_settled, c.p999_settled, kBudgetMs);
}

void SetCounters(benchmark::State& state, const std::string& prefix, const Costs& c) {
  state.counters[prefix + "median_ms"] = c.median;
  state.counters[prefix + "worst_ms"] = c.worst;
  state.counters[prefix + "worst_after_1s_ms"] = c.worst_settled;
  state.counters[prefix + "hitches_after_1s"] = c.hitches;
  state.counters[prefix + "p99_after_1s_ms"] = c.p99_settled;
  state.counters[prefix + "p999_after_1s_ms"] = c.p999_settled;
}

/// Wall clock per frame; headless also the game thread's CPU time per frame, which leaves out the
/// time the machine gave to other work (at a median of a few hundredths of a millisecond, one
/// preemption crosses twice the median). Drawn frames rasterise on worker threads, so their
/// figure is the wall clock alone.
void BotMinute(benchmark::State& state, bool draw) {
  Costs c, cpu;
  for (auto _ : state) {
    ArenaWorld arena(1);
    if (!arena.ok) {
      state.SkipWithError("the arena scene did not load");
      return;
    }
    std::vector<double> ms, cpu_ms;
    for (int i = 0; i < 3600; ++i) {
      double frame_cpu = 0;
      ms.push_back(arena.Frame(true, draw, draw ? nullptr : &frame_cpu));
      cpu_ms.push_back(frame_cpu);
    }
    c = Summarise(ms);
    if (!draw) cpu = Summarise(cpu_ms);
  }
  SetCounters(state, "", c);
  if (!draw) SetCounters(state, "cpu_", cpu);
  PrintCosts(draw ? ", software drawing 1280x720" : ", headless", c);
  if (!draw) PrintCosts(", headless, game thread CPU time", cpu);
}
void BM_ArenaBotHeadless(benchmark::State& state) { BotMinute(state, false); }

/// The same minute played several times over: the play is deterministic, so frame i does the same
/// work each time, and its cheapest play is what that work costs without the machine's interruptions.
/// Headless in the game thread's CPU time; drawn in wall clock (the workers rasterise).
void BotMinuteReplayed(benchmark::State& state, bool draw) {
  const int plays = static_cast<int>(state.range(0));
  Costs c;
  for (auto _ : state) {
    std::vector<double> best;
    std::vector<size_t> objects, first_objects;
    for (int play = 0; play < plays; ++play) {
      ArenaWorld arena(1);
      if (!arena.ok) {
        state.SkipWithError("the arena scene did not load");
        return;
      }
      objects.clear();
      for (int i = 0; i < 3600; ++i) {
        double frame_cpu = 0;
        const double wall = arena.Frame(true, draw, draw ? nullptr : &frame_cpu);
        const double cost = draw ? wall : frame_cpu;
        objects.push_back(arena.world->object_count());
        if (play == 0)
          best.push_back(cost);
        else
          best[i] = std::min(best[i], cost);
      }
      if (play == 0)
        first_objects = objects;
      else if (objects != first_objects) {
        state.SkipWithError("a replay did not play the same minute");
        return;
      }
    }
    c = Summarise(best);
    if (g_list_hitches)
      for (size_t i = 60; i < best.size(); ++i)
        if (best[i] > 2 * c.median)
          std::printf("frame %zu: %.3f ms, objects %zu -> %zu\n", i, best[i], first_objects[i - 1],
                      first_objects[i]);
  }
  SetCounters(state, draw ? "" : "cpu_", c);
  PrintCosts(draw ? ", software drawing 1280x720, each frame its cheapest of the plays"
                  : ", headless, game thread CPU time, each frame its cheapest of the plays",
             c);
}
void BM_ArenaBotHeadlessReplayed(benchmark::State& state) { BotMinuteReplayed(state, false); }
void BM_ArenaBotDrawnReplayed(benchmark::State& state) { BotMinuteReplayed(state, true); }
BENCHMARK(BM_ArenaBotHeadlessReplayed)->Arg(5)->Arg(9)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaBotDrawnReplayed)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_ArenaBotDrawn(benchmark::State& state) { BotMinute(state, true); }
BENCHMARK(BM_ArenaBotHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaBotDrawn)->Iterations(1)->Unit(benchmark::kMillisecond);

/// One path search on the open arena's grid (64 x 64 cells, its obstacles after 10 s of the bot's
/// play), between points spread over the grid: opposite sides (the longest searches), a quarter
/// apart and near ones, each pair also the other way. The figure is per search.
void BM_ArenaPathSearch(benchmark::State& state) {
  ArenaWorld arena(1);
  if (!arena.ok) {
    state.SkipWithError("the arena scene did not load");
    return;
  }
  for (int i = 0; i < 600; ++i) arena.Frame(true, false);
  PathService* paths = PathService::Of(*arena.world);
  const PathGrid* grid = arena.world->FindFirst<PathGrid>();
  if (!paths || !grid) {
    state.SkipWithError("no path grid");
    return;
  }
  const Vec3 c = grid->game_object().transform().position();
  std::vector<std::pair<Vec2, Vec2>> pairs;
  for (int k = 0; k < 16; ++k) {
    const float a = k * 0.3927f;  // a sixteenth of a turn
    const Vec2 d{std::cos(a), std::sin(a)};
    for (float r : {29.0f, 14.0f, 5.0f}) {
      const Vec2 from = Vec2{c.x, c.y} - d * r, to = Vec2{c.x, c.y} + d * r;
      if (paths->IsBlocked(*arena.world, from) || paths->IsBlocked(*arena.world, to)) continue;
      pairs.push_back({from, to});
      pairs.push_back({to, from});
    }
  }
  size_t found = 0, searches = 0;
  for (auto _ : state)
    for (const auto& [from, to] : pairs) {
      found += !paths->FindPath(*arena.world, from, to).error;
      ++searches;
    }
  state.SetItemsProcessed(static_cast<int64_t>(searches));
  state.counters["pairs"] = static_cast<double>(pairs.size());
  state.counters["found_share"] = searches ? static_cast<double>(found) / searches : 0;
  state.counters["us_per_search"] = benchmark::Counter(
      static_cast<double>(searches), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ArenaPathSearch)->Unit(benchmark::kMicrosecond);

/// How the bot fares: one run per seed 1..20, without continuing, until the player falls or
/// 300 s have passed; the median survival and the kills per minute survived over all runs (the
/// same figures as tools/bot_figures.sh, which reads them off the runner).
void BM_ArenaBotFigures(benchmark::State& state) {
  constexpr int kSeeds = 20;
  constexpr int kFrames = 300 * 60;
  double median = 0, kills_per_minute = 0;
  for (auto _ : state) {
    std::vector<double> survived;
    double seconds = 0;
    int kills = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      ArenaWorld arena(seed);
      if (!arena.ok) {
        state.SkipWithError("the arena scene did not load");
        return;
      }
      arena.bot.continue_runs = false;
      int frame = 0;
      for (; frame < kFrames && arena.world->FindWithTag("Player"); ++frame) arena.Frame(true, false);
      survived.push_back(frame / 60.0);
      seconds += frame / 60.0;
      if (LevelManager* run = LevelManager::lvlmanager.get()) kills += run->point;
    }
    std::sort(survived.begin(), survived.end());
    median = (survived[kSeeds / 2 - 1] + survived[kSeeds / 2]) / 2;
    kills_per_minute = seconds > 0 ? kills * 60 / seconds : 0;
  }
  state.counters["median_survival_s"] = median;
  state.counters["kills_per_minute"] = kills_per_minute;
  std::printf("the bot over seeds 1..%d (up to 300 s, no continue): median survival %.1f s, %.1f kills/min\n",
              kSeeds, median, kills_per_minute);
}
BENCHMARK(BM_ArenaBotFigures)->Iterations(1)->Unit(benchmark::kMillisecond);

/// `count` enemies (half of each kind) around an invulnerable player held at the centre
/// (so that no crowd pushes it away and leaves the others behind), the spawner off. The lowest
/// median of five rounds, in the thread's CPU time: the figure of the code, not of whatever else
/// the machine did meanwhile.
double EngagedFrame(int count) {
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    ArenaWorld arena(2);
    if (!arena.ok) return 0;
    World& world = *arena.world;
    if (auto* spawner = world.FindFirst<EnemySpawner>()) spawner->game_object().SetActive(false);
    GameObject* player = world.FindWithTag("Player");
    arena.Frame(false, false);
    player->Get<Player>()->kebal = true;
    // Spread evenly over a ring that grows with the count, so that twice the enemies are twice
    // the crowd at the same density rather than one packed twice as tight.
    for (int i = 0; i < count; ++i) {
      const float angle = i * 2.39996f, radius = std::sqrt(36.0f + 1.5f * i);
      const Vec3 at{std::cos(angle) * radius, std::sin(angle) * radius, 0};
      world.Spawn(*arena.loader->Template(world, i % 2 ? "EnemyDrill" : "EnemyRanged"), at,
                  kIdentityRotation);
    }
    Body* body = player->Get<Body>();
    std::vector<double> ms;
    for (int i = 0; i < 600; ++i) {
      body->SetPosition({0, 0});
      body->set_velocity({0, 0});
      const double start = ThreadCpuMs();
      arena.Frame(false, false);
      ms.push_back(ThreadCpuMs() - start);
    }
    const double median = Summarise(ms).median;
    if (round == 0 || median < best) best = median;
  }
  return best;
}

void BM_ArenaScaling(benchmark::State& state) {
  double costs[4] = {};
  const int counts[4] = {50, 100, 200, 400};
  for (auto _ : state)
    for (int i = 0; i < 4; ++i) costs[i] = EngagedFrame(counts[i]);
  for (int i = 0; i < 4; ++i) {
    state.counters["enemies_" + std::to_string(counts[i]) + "_ms"] = costs[i];
    std::printf(
        "arena, %d enemies engaging: median frame %.3f ms CPU%s\n", counts[i], costs[i],
        i ? (" (x" + std::to_string(costs[i] / costs[i - 1]).substr(0, 4) + " for twice the enemies)").c_str()
          : "");
  }
}
BENCHMARK(BM_ArenaScaling)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Keeps `target` bullets in flight: enemy bullets fired from the enemies, in turn, toward the
/// player (fanned a little, so that many miss and cross the arena), at an enemy bullet's speed.
void TopUpBullets(World& world, GameObject& bullet, size_t target, unsigned& turn) {
  GameObject* player = world.FindWithTag("Player");
  if (!player) return;
  const size_t flying =
      world.FindAllWithTag("EnemyBullet").size() + world.FindAllWithTag("PlayerBullet").size();
  const std::vector<GameObject*>& shooters = world.FindAllWithTag("Enemy");
  if (shooters.empty() || flying >= target) return;
  const Vec2 at = ToVec2(player->transform().position());
  for (size_t n = flying; n < target; ++n, ++turn) {
    GameObject* from = shooters[turn % shooters.size()];
    const Vec2 start = ToVec2(from->transform().position());
    Vec2 dir = at - start;
    const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    if (length < 1e-3f) continue;
    const float fan = (static_cast<int>(turn % 7) - 3) * 0.15f;
    dir = {dir.x / length, dir.y / length};
    dir = {dir.x * std::cos(fan) - dir.y * std::sin(fan), dir.x * std::sin(fan) + dir.y * std::cos(fan)};
    GameObject* shot = world.Spawn(bullet, Vec3{start.x + dir.x, start.y + dir.y, 0}, kIdentityRotation);
    if (Body* b = shot->Get<Body>()) b->AddImpulse(dir * 12.f);
  }
}

/// The stress arena and the bullets its benches keep in flight.
struct StressArena : ArenaWorld {
  StressArena() : ArenaWorld(5, "stress_arena.json") {
    if (ok) bullet = loader->Template(*world, "EnemyBullet");
    ok = bullet != nullptr;
  }
  /// Whether the scene loaded; skips the bench with the reason when not.
  bool Ready(benchmark::State& state) {
    if (!ok) state.SkipWithError("the stress arena scene did not load");
    return ok;
  }
  /// Back up to 1,000 bullets in flight: stands in for more enemies firing (not to be timed).
  void TopUp() { TopUpBullets(*world, *bullet, 1000, turn); }
  GameObject* bullet = nullptr;
  unsigned turn = 0;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

void StressMinute(benchmark::State& state, bool draw) {
  Costs c;
  // The drawing alone (RenderNow), and its split on the calling thread.
  std::vector<double> drawing, queueing, rasterising;
  size_t enemies = 0, bullets = 0, walls = 0, texts = 0, tinted_bytes = 0;
  for (auto _ : state) {
    StressArena arena;
    if (!arena.Ready(state)) return;
    World& world = *arena.world;
    Renderer* renderer = world.system<Renderer>();
    // Ten seconds to fill up to the caps, then one minute measured.
    std::vector<double> ms;
    drawing.clear(), queueing.clear(), rasterising.clear();
    for (int i = 0; i < 600 + 3600; ++i) {
      arena.TopUp();
      const double frame = arena.Frame(true, draw);
      if (i >= 600) ms.push_back(frame);
      if (i >= 600 && draw) {
        const Renderer::FrameCost cost = renderer->last_software_frame();
        drawing.push_back(cost.total_ms);
        queueing.push_back(cost.queue_ms);
        rasterising.push_back(cost.wait_ms);
        tinted_bytes = std::max(tinted_bytes, SoftRaster::tinted_bytes());
      }
      if (i == 600 + 1800) {
        enemies = world.FindAllWithTag("Enemy").size() + world.FindAllWithTag("Enemy2").size();
        bullets = world.FindAllWithTag("EnemyBullet").size() + world.FindAllWithTag("PlayerBullet").size();
        walls = world.FindAllWithTag("Wall").size();
        texts = 0;
        for (GameObject* root : world.Roots()) texts += root->name() == "Damage Text";
      }
    }
    c = Summarise(ms);
  }
  state.counters["median_ms"] = c.median;
  state.counters["worst_ms"] = c.worst;
  std::printf(
      "stress arena (%zu enemies, %zu bullets in flight, %zu obstacles, %zu damage numbers midway)%s: "
      "median %.3f ms, worst %.3f ms%s\n",
      enemies, bullets, walls, texts, draw ? ", software drawing 1280x720" : ", headless", c.median, c.worst,
      draw ? " (goal: median 11 ms)" : "");
  if (draw) {
    const double total = Median(drawing);
    state.counters["drawing_median_ms"] = total;
    state.counters["drawing_threads"] = SoftRaster::DefaultThreads();
    state.counters["tinted_kb_max"] = static_cast<double>(tinted_bytes) / 1024;
    std::printf(
        "stress arena drawing alone (%u rasterising threads): median %.3f ms (goal: 6 ms on 4 CPUs, 16 ms on "
        "one); on the calling thread: median %.3f ms sorting and queueing, %.3f ms rasterising or waiting "
        "for it\n",
        SoftRaster::DefaultThreads(), total, Median(queueing), Median(rasterising));
  }
}
void BM_StressArenaHeadless(benchmark::State& state) { StressMinute(state, false); }
/// Arg 0: textures tinted again and again are tinted pixel by pixel, not drawn from a tinted copy.
void BM_StressArenaDrawn(benchmark::State& state) {
  SoftRaster::UseTintedCopies(state.range(0) != 0);
  StressMinute(state, true);
  SoftRaster::UseTintedCopies(true);
}
BENCHMARK(BM_StressArenaHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StressArenaDrawn)
    ->ArgName("tinted")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// The stress arena's drawing alone, the ways it can be drawn compared on the very same frames:
/// each frame of the bot's play (not timed) is drawn once each way in turn, so that whatever
/// else the machine does weighs on all of them alike. Rows four or eight pixels at a time, and
/// 1, 2, 4 and 8 rasterising threads (the caller's included), whatever CPUs the process has.
void BM_StressArenaDrawingWays(benchmark::State& state) {
  struct Way {
    const char* name;
    bool wide;
    unsigned threads;
    std::vector<double> ms, queue_ms;
  };
  std::vector<Way> ways = {
      {"rows of 4, 1 thread", false, 1, {}, {}},  {"rows of 8, 1 thread", true, 1, {}, {}},
      {"rows of 4, 4 threads", false, 4, {}, {}}, {"rows of 8, 2 threads", true, 2, {}, {}},
      {"rows of 8, 4 threads", true, 4, {}, {}},  {"rows of 8, 8 threads", true, 8, {}, {}}};
  for (auto _ : state) {
    StressArena arena;
    if (!arena.Ready(state)) return;
    World& world = *arena.world;
    Renderer* renderer = world.system<Renderer>();
    for (int i = 0; i < 600 + 300; ++i) {
      arena.TopUp();
      arena.Frame(true, i < 600 ? i % 60 == 0 : false);  // now and then, so that sprites are made
      if (i < 600) continue;
      for (Way& way : ways) {
        SoftRaster::UseWideRows(way.wide);
        renderer->set_capture_threads(way.threads);
        renderer->RenderNow(world, 1280, 720);
        way.ms.push_back(renderer->last_software_frame().total_ms);
        way.queue_ms.push_back(renderer->last_software_frame().queue_ms);
      }
    }
    SoftRaster::UseWideRows(true);
    renderer->set_capture_threads(0);
  }
  std::printf("stress arena drawing alone, %u CPUs to run on, the same 300 frames each way:\n",
              SoftRaster::DefaultThreads());
  for (Way& way : ways) {
    const double median = Median(way.ms);
    state.counters[std::string(way.wide ? "wide_" : "narrow_") + std::to_string(way.threads) + "_ms"] =
        median;
    std::printf("  %-22s median %7.3f ms (%.3f ms of it queueing on the calling thread)\n", way.name, median,
                Median(way.queue_ms));
  }
}
BENCHMARK(BM_StressArenaDrawingWays)->Iterations(1)->Unit(benchmark::kMillisecond);

/// One frame of the stress arena (ten seconds in) drawn again and again, on `threads`
/// rasterising threads with rows eight pixels at a time when arg 1 is 1, and textures tinted
/// again and again drawn from tinted copies when arg 2 is 1: the same pixels each time, so that
/// two builds' drawing compare closely without the play's noise.
/// The arena BM_StressFrameRedrawn draws, made once for all its runs. Let go before main returns:
/// the game's own statics (the entity table, per-thread caches) are gone by the time a static's
/// destructor would run.
std::unique_ptr<StressArena> g_redrawn_arena;

void BM_StressFrameRedrawn(benchmark::State& state) {
  std::unique_ptr<StressArena>& arena = g_redrawn_arena;
  if (!arena) {
    arena = std::make_unique<StressArena>();
    if (!arena->Ready(state)) {
      arena.reset();
      return;
    }
    for (int i = 0; i < 600; ++i) {
      arena->TopUp();
      arena->Frame(true, i % 60 == 0);
    }
  }
  Renderer* renderer = arena->world->system<Renderer>();
  SoftRaster::UseWideRows(state.range(1) != 0);
  SoftRaster::UseTintedCopies(state.range(2) != 0);
  renderer->set_capture_threads(static_cast<unsigned>(state.range(0)));
  renderer->RenderNow(*arena->world, 1280, 720);  // what the frame needs is made
  std::vector<double> queue_ms;
  for (auto _ : state) {
    renderer->RenderNow(*arena->world, 1280, 720);
    queue_ms.push_back(renderer->last_software_frame().queue_ms);
  }
  state.counters["queue_ms"] = Median(queue_ms);
  state.counters["tinted_kb"] = static_cast<double>(SoftRaster::tinted_bytes()) / 1024;
  SoftRaster::UseWideRows(true);
  SoftRaster::UseTintedCopies(true);
  renderer->set_capture_threads(0);
}
BENCHMARK(BM_StressFrameRedrawn)
    ->ArgNames({"threads", "wide", "tinted"})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Args({4, 1, 0})
    ->Args({4, 1, 1})
    ->Unit(benchmark::kMillisecond);

/// The stress arena with its enemy cap set to `cap` (the bot playing, the bullets of the stress
/// bench kept in flight): the median frame of ten seconds after five to settle, in the thread's
/// CPU time. Returns the enemies alive at the end through `alive`.
double StressFrameAtCap(int cap, size_t& alive) {
  StressArena arena;
  if (!arena.ok) return 0;
  World& world = *arena.world;
  // The spawner keeps `cap` alive: its own cap, and the difficulty curve's, which sets it each frame
  // (the stress arena's holds it at 300).
  if (auto* spawner = world.FindFirst<EnemySpawner>()) spawner->banyaknyaSpawn = cap;
  if (auto* curve = world.FindFirst<DifficultyCurve>()) curve->startCap = curve->endCap = cap;
  // The spawner adds one enemy at a time: the crowd is placed at once, packed around the player
  // (well inside the enemies' despawn range of 40), and the spawner tops it up to the cap.
  arena.Frame(true, false);
  for (int i = 0; i < cap; ++i) {
    const float angle = i * 2.39996f, radius = 4.0f + std::sqrt(0.12f * i);
    const Vec3 at{std::cos(angle) * radius, std::sin(angle) * radius, 0};
    world.Spawn(*arena.loader->Template(world, i % 2 ? "EnemyDrill" : "EnemyRanged"), at, kIdentityRotation);
  }
  std::vector<double> ms;
  for (int i = 0; i < 300 + 600; ++i) {
    arena.TopUp();  // not timed
    const double start = ThreadCpuMs();
    arena.Frame(true, false);
    if (i >= 300) ms.push_back(ThreadCpuMs() - start);
  }
  alive = world.FindAllWithTag("Enemy").size() + world.FindAllWithTag("Enemy2").size();
  return Summarise(ms).median;
}

void BM_StressScaling(benchmark::State& state) {
  const int caps[4] = {100, 300, 1000, 3000};
  double costs[4] = {};
  size_t alive[4] = {};
  for (auto _ : state)
    for (int i = 0; i < 4; ++i) costs[i] = StressFrameAtCap(caps[i], alive[i]);
  for (int i = 0; i < 4; ++i) {
    state.counters["cap_" + std::to_string(caps[i]) + "_ms"] = costs[i];
    const double enemy_ratio = i ? static_cast<double>(alive[i]) / alive[i - 1] : 0;
    std::printf("stress arena, enemy cap %d (%zu alive), headless: median frame %.3f ms CPU", caps[i],
                alive[i], costs[i]);
    if (i)
      std::printf(" (x%.2f the step before, for x%.2f the enemies; at most x%.2f)", costs[i] / costs[i - 1],
                  enemy_ratio, 1.2 * enemy_ratio);
    std::printf("\n");
  }
}
BENCHMARK(BM_StressScaling)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ArenaMemory(benchmark::State& state) {
  long after_first_minute = 0, at_end = 0;
  size_t heap_after_first_minute = 0, heap_at_end = 0, heap_low = SIZE_MAX, heap_high = 0;
  for (auto _ : state) {
    ArenaWorld arena(4);
    const int frames = g_long_run_minutes * 3600;
    for (int i = 0; i < frames; ++i) {
      arena.Frame(true, false);
      if (i == 3600) after_first_minute = ResidentKb(), heap_after_first_minute = HeapInUseKb();
      if (i >= 3600 && i % 600 == 0) {  // the live heap every ten seconds: a leak would climb
        heap_low = std::min(heap_low, HeapInUseKb());
        heap_high = std::max(heap_high, HeapInUseKb());
      }
    }
    at_end = ResidentKb(), heap_at_end = HeapInUseKb();
  }
  const double growth = after_first_minute ? 100.0 * (at_end - after_first_minute) / after_first_minute : 0;
  state.counters["rss_growth_percent"] = growth;
  std::printf(
      "arena bot run of %d min: resident %ld kB after the first minute, %ld kB at the end (%+.2f %%); "
      "heap in use %zu kB after the first minute, %zu kB at the end, %zu..%zu kB in between\n",
      g_long_run_minutes, after_first_minute, at_end, growth, heap_after_first_minute, heap_at_end,
      heap_low == SIZE_MAX ? 0 : heap_low, heap_high);
}
BENCHMARK(BM_ArenaMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace emberfall

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--long-run-minutes=", 19) == 0)
      emberfall::g_long_run_minutes = std::atoi(argv[i] + 19);
    else if (std::strncmp(argv[i], "--draw-threads-cap=", 19) == 0)
      emberfall::SoftRaster::set_max_threads(static_cast<unsigned>(std::atoi(argv[i] + 19)));
    else if (std::strcmp(argv[i], "--list-hitches") == 0)
      emberfall::g_list_hitches = true;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  emberfall::g_redrawn_arena.reset();
  return 0;
}
