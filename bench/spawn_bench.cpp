// Spawning in the open arena: one copy of each of the arena's common templates (the three enemies,
// an obstacle, the player's and an enemy's bullet, a damage number and the death and hit effects)
// made in the loaded arena, a few seconds into the bot's play, and destroyed again. The figure is
// the spawn alone (World::Spawn: the copy, its fields and its entry into the scene with its bodies,
// drawables and creation steps); the destruction and the frame that carries it out are not timed.
// Measure with a Release build.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/bot.h"
#include "app/type_setup.h"
#include "bench_support.h"
#include "meta/scenes.h"
#include "platform/core/engine_systems.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/io/app_paths.h"

namespace emberfall {
namespace {

/// The open arena, played by the bot for three seconds so that its scene is built and its
/// sprites are ready, then left standing: the bot stops and game time stands still, so that the
/// copies made by the bench do not move, fight or fire.
struct LoadedArena {
  LoadedArena() {
    RegisterAllTypes();
    SetLogSink(nullptr);
    UseBenchSaveFolder();
    GameRandom().Seed(1);
    world = std::make_unique<World>();
    loader = std::make_unique<DataLoader>(GameDataPath());
    world->set_data(loader.get());
    InstallSystems(*world, WorldSetup{true});
    ok = world->LoadSceneNow(kArenaScene);
    Bot bot;
    for (int i = 0; ok && i < 180; ++i) {
      world->input().BeginFrame();
      bot.Drive(*world, world->input());
      world->Frame(1 / 60.f);
    }
    world->clock().time_scale = 0;
  }
  std::unique_ptr<World> world;
  std::unique_ptr<DataLoader> loader;
  bool ok = false;
};

LoadedArena& Arena() {
  static LoadedArena arena;
  return arena;
}

/// Spawns the template far from the player, destroys the copy and runs the frame that carries the
/// destruction out (untimed).
void SpawnTemplate(benchmark::State& state, const char* name) {
  LoadedArena& arena = Arena();
  GameObject* original = arena.ok ? arena.loader->Template(*arena.world, name) : nullptr;
  if (!original) {
    state.SkipWithError((std::string("no template ") + name).c_str());
    return;
  }
  World& world = *arena.world;
  const Vec3 at{20, 20, 0};
  for (auto _ : state) {
    GameObject* copy = world.Spawn(*original, at, kIdentityRotation);
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    world.Destroy(copy);
    world.input().BeginFrame();
    world.Frame(1 / 60.f);
    state.ResumeTiming();
  }
}

void BM_SpawnEnemyCrawler(benchmark::State& state) { SpawnTemplate(state, "EnemyCrawler"); }
void BM_SpawnEnemyRanged(benchmark::State& state) { SpawnTemplate(state, "EnemyRanged"); }
void BM_SpawnEnemyDrill(benchmark::State& state) { SpawnTemplate(state, "EnemyDrill"); }
void BM_SpawnObstacle(benchmark::State& state) { SpawnTemplate(state, "Obstacle"); }
void BM_SpawnBulletBlue(benchmark::State& state) { SpawnTemplate(state, "BulletBlue"); }
void BM_SpawnEnemyBullet(benchmark::State& state) { SpawnTemplate(state, "EnemyBullet"); }
void BM_SpawnDamageText(benchmark::State& state) { SpawnTemplate(state, "DamageText"); }
void BM_SpawnDeathEffect(benchmark::State& state) { SpawnTemplate(state, "DeathEffect"); }
void BM_SpawnHitEffect(benchmark::State& state) { SpawnTemplate(state, "HitEffect"); }
BENCHMARK(BM_SpawnEnemyCrawler)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnEnemyRanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnEnemyDrill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnObstacle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnBulletBlue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnEnemyBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnDamageText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnDeathEffect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnHitEffect)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace emberfall

BENCHMARK_MAIN();
