#pragma once
// A headless world with the game's systems and data, for tests that play real content: every
// type registered, the engine systems installed, the data loader on the game's data folder,
// spawns and sounds traced into `log`; and the pieces such tests put in it (the seeded
// generator, the sound catalogue, the run state, the player) and the ways to run it (frames,
// fixed steps, seconds).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/type_setup.h"
#include "combat/level_manager.h"
#include "combat/player.h"
#include "combat/weapon.h"
#include "platform/core/engine_systems.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/io/app_paths.h"
#include "platform/ui/joystick.h"

namespace emberfall::test {

class GameWorld {
 public:
  GameWorld() {
    RegisterAllTypes();
    world = std::make_unique<World>();
    loader = std::make_unique<DataLoader>(GameDataPath());
    world->set_data(loader.get());
    InstallSystems(*world, WorldSetup{true});
    world->on_spawn = [this](const GameObject& o) {
      Trace("spawn", "spawn " + o.name());
      OnSpawn(o);
    };
    previous_ = SetLogSink([this](LogLevel, std::string_view text) { log.emplace_back(text); });
    EnableTrace("sound");
    EnableTrace("spawn");
  }
  virtual ~GameWorld() {
    world.reset();
    SetLogSink(previous_);
  }
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  // ---- content ----
  /// A template by name (a test failure when it cannot be loaded).
  GameObject* Template(const std::string& name) {
    GameObject* t = loader->Template(*world, name);
    EXPECT_NE(t, nullptr) << name << ": " << loader->last_error();
    return t;
  }
  /// A copy of a template at (x, y).
  GameObject* Spawn(const std::string& name, Vec2 at) {
    GameObject* t = Template(name);
    return t ? world->Spawn(*t, {at.x, at.y, 0}, Quat(1, 0, 0, 0)) : nullptr;
  }
  /// A weapon record by name (a test failure when there is none).
  Weapon* Record(const std::string& name) {
    auto* w = dynamic_cast<Weapon*>(loader->FindRecord(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  // ---- the pieces of a run ----
  /// Seeds the game's generator (spawn spots, wander spots, critical hits).
  void Seed(uint64_t seed) { GameRandom().Seed(seed); }
  /// The sound catalogue: sounds are played (and traced) through it.
  GameObject* SpawnCatalogue() { return Spawn("AudioCatalogue", {0, 0}); }
  /// The run state (with its HUD) with `weapon` as the run's weapon; it claims the live run
  /// state at its start.
  LevelManager* SpawnRunState(const std::string& weapon = "SenjataBiru") {
    GameObject* t = Template("RunState");
    t->Get<LevelManager>()->wp = Record(weapon);
    run_state = world->Spawn(*t);
    return run_state->Get<LevelManager>();
  }
  enum class Sticks { RunState, None };
  /// The real player at (x, y); with Sticks::RunState its sticks are the run state's HUD sticks
  /// when there is a run state, with Sticks::None it has none (it neither walks nor fires).
  Player* SpawnPlayer(Vec2 at = {0, 0}, Sticks sticks = Sticks::RunState) {
    player = Spawn("Player", at);
    auto* p = player->Get<Player>();
    if (run_state && sticks == Sticks::RunState) {
      p->joystick = run_state->FindChild("Controls/Move Stick")->Get<Joystick>();
      p->joystickFire = run_state->FindChild("Controls/Fire Stick")->Get<Joystick>();
    }
    return p;
  }
  /// The live run state.
  LevelManager* run() const { return LevelManager::lvlmanager.get(); }

  // ---- running ----
  /// `n` frames of `frame` seconds of real time each (1/60 s unless told).
  void Frames(int n, float frame = 1 / 60.f) {
    for (int i = 0; i < n; ++i) {
      world->input().BeginFrame();
      world->Frame(frame);
    }
  }
  /// `n` frames of exactly one physics step each, so that counts per step are exact.
  void Steps(int n) { Frames(n, world->clock().fixed_delta); }
  /// Steps for `seconds` of game clock.
  void Seconds(float seconds) { Steps(static_cast<int>(seconds / world->clock().fixed_delta + 0.5f)); }

  // ---- reading ----
  /// How many log lines read exactly `line`.
  int Count(const std::string& line) const {
    int c = 0;
    for (const std::string& l : log) c += l == line;
    return c;
  }
  /// How many active objects carry `tag`.
  size_t Tagged(const std::string& tag) const { return world->FindAllWithTag(tag).size(); }

  std::unique_ptr<World> world;
  std::unique_ptr<DataLoader> loader;
  std::vector<std::string> log;
  GameObject* run_state = nullptr;
  GameObject* player = nullptr;

 protected:
  /// Called for every template copy after it is traced.
  virtual void OnSpawn(const GameObject& copy) {}

 private:
  LogSink previous_;
};

}  // namespace emberfall::test
