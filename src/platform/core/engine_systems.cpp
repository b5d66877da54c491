#include "platform/core/engine_systems.h"

#include <memory>

#include "platform/ads/ad_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/app_paths.h"
#include "platform/nav/path_grid.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"

namespace emberfall {

// The order of the calls is the order of the systems within a frame (engine_systems.h).
bool InstallSystems(World& world, const WorldSetup& setup) {
  auto physics = std::make_unique<PhysicsWorld>();
  // Layer names and the pairs of layers that do not collide. Game code asks for layers by name,
  // so a game without the file would run with every layer unknown: that is a load error.
  std::string error;
  const bool settings = physics->LoadSettings(GameDataPath() + "/physics.json", &error);
  if (!settings) LogError(error);
  world.AddSystem(std::move(physics));
  world.AddSystem(std::make_unique<PathService>());
  using Output = AudioSystem::Output;
  world.AddSystem(std::make_unique<AudioSystem>(setup.headless ? Output::Silent : Output::Device));
  world.AddSystem(std::make_unique<UiSystem>());
  LocalRewardedVideoSettings ads;
  ads.outcome = setup.ads;
  world.AddSystem(std::make_unique<AdSystem>(std::make_unique<LocalRewardedVideo>(ads)));
  world.AddSystem(std::make_unique<Renderer>());
  return settings;
}

}  // namespace emberfall
