#pragma once
// A headless world with the game's systems and data, for combat tests.

#include <memory>
#include <string>
#include <vector>

#include "app/type_setup.h"
#include "app/world_setup.h"
#include "platform/app_paths.h"
#include "platform/data_loader.h"
#include "platform/log.h"
#include "platform/world.h"

namespace emberfall {

class CombatWorld {
 public:
  CombatWorld() {
    RegisterAllTypes();
    world = std::make_unique<World>();
    loader = std::make_unique<DataLoader>(GameDataPath());
    world->set_data(loader.get());
    InstallSystems(*world, WorldSetup{true});
    world->on_spawn = [](const GameObject& o) { Trace("spawn", "spawn " + o.name()); };
    previous = SetLogSink([this](LogLevel, std::string_view text) { log.emplace_back(text); });
    EnableTrace("sound");
    EnableTrace("spawn");
  }
  ~CombatWorld() {
    world.reset();
    SetLogSink(previous);
  }
  /// Runs `n` frames of 1/60 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      world->input().BeginFrame();
      world->Frame(1 / 60.f);
    }
  }
  int Count(const std::string& line) const {
    int c = 0;
    for (auto& l : log) c += l == line;
    return c;
  }

  std::unique_ptr<World> world;
  std::unique_ptr<DataLoader> loader;
  std::vector<std::string> log;
  LogSink previous;
};

}  // namespace emberfall
