#pragma once
// A headless world with the game's systems and data, for tests that play real content: every
// type registered, the engine systems installed, the data loader on the game's data folder,
// spawns and sounds traced into `log`.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/type_setup.h"
#include "app/world_setup.h"
#include "combat/weapon.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/io/app_paths.h"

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

  /// A template by name (a test failure when it cannot be loaded).
  GameObject* Template(const std::string& name) {
    GameObject* t = loader->Template(*world, name);
    EXPECT_NE(t, nullptr) << name;
    return t;
  }
  /// A copy of a template at (x, y).
  GameObject* Spawn(const std::string& name, Vec2 at) {
    GameObject* t = Template(name);
    return t ? world->Spawn(*t, {at.x, at.y, 0}, Quat(1, 0, 0, 0)) : nullptr;
  }
  Weapon* Record(const std::string& name) {
    auto* w = dynamic_cast<Weapon*>(loader->FindRecord(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  /// How many log lines read exactly `line`.
  int Count(const std::string& line) const {
    int c = 0;
    for (const std::string& l : log) c += l == line;
    return c;
  }

  std::unique_ptr<World> world;
  std::unique_ptr<DataLoader> loader;
  std::vector<std::string> log;

 protected:
  /// Called for every template copy after it is traced.
  virtual void OnSpawn(const GameObject& copy) {}

 private:
  LogSink previous_;
};

}  // namespace emberfall::test
