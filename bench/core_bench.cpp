// The engine core against bare loops of the same work, each printing its ratio from one run:
//  - frame ticks of 10,000 behaviours against a bare loop of virtual calls over the same objects;
//  - find by tag with 5,000 tagged objects against 50;
//  - component lookups (the last of five components on 1,000 objects) against dynamic_cast;
//  - spawning and destroying 1,000 copies of a 10-object template every frame: memory and live
//    entities at frame 100 against the last frame. The default run is short; pass
//    --churn-frames=10000 for the full run.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/type_setup.h"
#include "platform/core/handle.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"

namespace emberfall {
namespace {

using Clock = std::chrono::steady_clock;

long g_churn_frames = 300;

/// A behaviour with a trivial frame tick.
class Ticker : public Behaviour {
 public:
  void OnFrame() override { ++ticks; }
  long ticks = 0;
};

/// The root of the churn template: uses the timing services the game's short-lived objects use
/// (a sequence that outlives the object, a repeating call and a delayed self-destruction).
class ChurnRoot : public Behaviour {
 public:
  void OnStart() override {
    world().StartSequence(*this, Linger());
    world().InvokeRepeating(
        *this, [this] { ++calls; }, 0.5f, 0.5f);
    world().Destroy(&game_object(), 20.0f);
  }
  void OnFrame() override { ++ticks; }
  Sequence Linger() {
    co_await Wait(30.0f);
    ++calls;
  }
  long ticks = 0, calls = 0;
};

void RegisterBenchTypes() {
  static const bool done = [] {
    RegisterAllTypes();
    TypeRegistry::Get().Register<Ticker>("BenchTicker");
    TypeRegistry::Get().Register<ChurnRoot>("BenchChurnRoot");
    return true;
  }();
  (void)done;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ---- frame ticks ----

void BM_FrameTicksAgainstBareVirtualCalls(benchmark::State& state) {
  RegisterBenchTypes();
  const int n = static_cast<int>(state.range(0));
  World world;
  std::vector<Behaviour*> bare;
  for (int i = 0; i < n; ++i) {
    GameObject* o = world.CreateObject("Ticker");
    bare.push_back(o->Add<Ticker>());
  }
  world.Frame(1.0f / 60);  // start steps
  Clock::duration engine{}, loop{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    world.Frame(1.0f / 60);
    const auto t1 = Clock::now();
    for (Behaviour* b : bare) b->OnFrame();
    const auto t2 = Clock::now();
    engine += t1 - t0;
    loop += t2 - t1;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["engine_ns_per_tick"] = Seconds(engine) * 1e9 / (frames * n);
  state.counters["bare_ns_per_tick"] = Seconds(loop) * 1e9 / (frames * n);
  state.counters["ratio"] = Seconds(engine) / Seconds(loop);
  benchmark::DoNotOptimize(static_cast<Ticker*>(bare[0])->ticks);
}
BENCHMARK(BM_FrameTicksAgainstBareVirtualCalls)->Arg(10000)->Unit(benchmark::kMicrosecond);

// ---- component lookups ----

/// `Get<T>` of the last of five components on 1,000 objects (four failed casts before the hit),
/// against the same walk with `dynamic_cast`, which is what a lookup cost before.
void BM_GetComponentAgainstDynamicCast(benchmark::State& state) {
  RegisterBenchTypes();
  World world;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 1000; ++i) {
    GameObject* o = world.CreateObject("Looked up");
    for (int k = 0; k < 4; ++k) o->Add<Ticker>();
    o->Add<ChurnRoot>();
    objects.push_back(o);
  }
  Clock::duration get{}, cast{};
  long found = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (GameObject* o : objects) found += o->Get<ChurnRoot>() != nullptr;
    const auto t1 = Clock::now();
    for (GameObject* o : objects)
      for (auto& c : o->components())
        if (dynamic_cast<ChurnRoot*>(c.get())) {
          ++found;
          break;
        }
    const auto t2 = Clock::now();
    get += t1 - t0;
    cast += t2 - t1;
  }
  const double lookups = static_cast<double>(state.iterations()) * objects.size();
  state.counters["get_ns"] = Seconds(get) * 1e9 / lookups;
  state.counters["dynamic_cast_ns"] = Seconds(cast) * 1e9 / lookups;
  state.counters["ratio"] = Seconds(get) / Seconds(cast);
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_GetComponentAgainstDynamicCast)->Unit(benchmark::kMicrosecond);

// ---- find by tag ----

/// A world with `tagged` objects tagged "Enemy2Patchfinder" (a tag too long for the small-string
/// buffer) and one tagged "Player".
std::unique_ptr<World> TaggedWorld(int tagged) {
  auto world = std::make_unique<World>();
  for (int i = 0; i < tagged; ++i) world->CreateObject("Enemy")->set_tag("Enemy2Patchfinder");
  world->CreateObject("Player")->set_tag("Player");
  return world;
}

void BM_FindByTag5000Against50(benchmark::State& state) {
  RegisterBenchTypes();
  std::unique_ptr<World> small = TaggedWorld(50);
  std::unique_ptr<World> large = TaggedWorld(5000);
  constexpr int kCalls = 1000;
  Clock::duration small_time{}, large_time{};
  for (auto _ : state) {
    for (World* w : {small.get(), large.get()}) {
      const auto t0 = Clock::now();
      for (int i = 0; i < kCalls; ++i) {
        benchmark::DoNotOptimize(w->FindWithTag("Player"));
        benchmark::DoNotOptimize(w->FindWithTag("Enemy2Patchfinder"));
      }
      (w == small.get() ? small_time : large_time) += Clock::now() - t0;
    }
  }
  const double calls = static_cast<double>(state.iterations()) * kCalls * 2;
  state.counters["ns_per_find_50"] = Seconds(small_time) * 1e9 / calls;
  state.counters["ns_per_find_5000"] = Seconds(large_time) * 1e9 / calls;
  state.counters["ratio"] = Seconds(large_time) / Seconds(small_time);
}
BENCHMARK(BM_FindByTag5000Against50)->Unit(benchmark::kMicrosecond);

// ---- spawn and destroy churn ----

/// A throw-away data folder holding the churn template.
class ChurnData {
 public:
  ChurnData() {
    std::string pattern = (std::filesystem::temp_directory_path() / "emberfall-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
    std::filesystem::create_directories(path_ + "/templates");
    std::string children;
    for (int i = 0; i < 9; ++i) {
      children += std::string(i ? ", " : "") + "{\"name\": \"Part " + std::to_string(i) +
                  "\", \"tag\": \"Enemy\", \"components\": [{\"type\": \"BenchTicker\"}]}";
    }
    std::ofstream(path_ + "/templates/Rig.json")
        << "{\"name\": \"Rig\", \"tag\": \"Enemy2\", \"components\": [{\"type\": \"BenchChurnRoot\"}], "
           "\"children\": ["
        << children << "]}";
  }
  ~ChurnData() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

long ResidentKb() {
  long pages_total = 0, pages_resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = 0;
    std::fclose(f);
  }
  return pages_resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct MemorySample {
  long resident_kb;
  double heap_in_use_kb;
  size_t objects;
  size_t entities;
};

MemorySample Sample(const World& world) {
  const struct mallinfo2 m = mallinfo2();
  return {ResidentKb(), static_cast<double>(m.uordblks) / 1024, world.object_count(),
          EntityTable::Get().live_count()};
}

void BM_SpawnDestroyChurn(benchmark::State& state) {
  RegisterBenchTypes();
  constexpr int kCopies = 1000;
  constexpr long kFirstSample = 100;
  const long frames = std::max(g_churn_frames, kFirstSample + 1);
  for (auto _ : state) {
    ChurnData data;
    DataLoader loader(data.path());
    World world;
    world.set_data(&loader);
    GameObject* rig = loader.Template(world, "Rig");
    if (!rig) {
      state.SkipWithError("the churn template did not load");
      return;
    }
    std::vector<GameObject*> live;
    MemorySample first{}, last{};
    const auto t0 = Clock::now();
    for (long frame = 1; frame <= frames; ++frame) {
      for (GameObject* o : live) world.Destroy(o);
      live.clear();
      for (int i = 0; i < kCopies; ++i)
        live.push_back(world.Spawn(*rig, Vec3(i % 40, i / 40, 0), kIdentityRotation));
      world.Frame(1.0f / 60);
      if (frame == kFirstSample) first = Sample(world);
    }
    const double seconds = Seconds(Clock::now() - t0);
    last = Sample(world);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["ms_per_frame"] = seconds * 1e3 / static_cast<double>(frames);
    state.counters["rss_kb_at_100"] = static_cast<double>(first.resident_kb);
    state.counters["rss_kb_at_end"] = static_cast<double>(last.resident_kb);
    state.counters["heap_kb_at_100"] = first.heap_in_use_kb;
    state.counters["heap_kb_at_end"] = last.heap_in_use_kb;
    state.counters["heap_ratio"] = last.heap_in_use_kb / first.heap_in_use_kb;
    state.counters["objects_at_100"] = static_cast<double>(first.objects);
    state.counters["objects_at_end"] = static_cast<double>(last.objects);
    state.counters["entities_at_100"] = static_cast<double>(first.entities);
    state.counters["entities_at_end"] = static_cast<double>(last.entities);
  }
}
BENCHMARK(BM_SpawnDestroyChurn)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace emberfall

int main(int argc, char** argv) {
  // Our own flag first: Google Benchmark rejects flags it does not know.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--churn-frames=", 15) == 0) {
      emberfall::g_churn_frames = std::atol(argv[i] + 15);
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
