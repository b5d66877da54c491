#include "app/world_setup.h"

#include "platform/audio_system.h"
#include "platform/renderer.h"
#include "platform/ui_system.h"
#include "platform/world.h"

namespace emberfall {

void InstallSystems(World& world, const WorldSetup& setup) {
  using Output = AudioSystem::Output;
  world.AddSystem(std::make_unique<AudioSystem>(setup.headless ? Output::Silent : Output::Device));
  // UI input first, so that drawing shows this frame's presses; the renderer draws headless only
  // when a frame is asked for.
  world.AddSystem(std::make_unique<UiSystem>());
  world.AddSystem(std::make_unique<Renderer>());
}

}  // namespace emberfall
