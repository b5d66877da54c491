#include "app/world_setup.h"

#include "platform/audio_system.h"
#include "platform/world.h"

namespace emberfall {

void InstallSystems(World& world, const WorldSetup& setup) {
  using Output = AudioSystem::Output;
  world.AddSystem(std::make_unique<AudioSystem>(setup.headless ? Output::Silent : Output::Device));
}

}  // namespace emberfall
