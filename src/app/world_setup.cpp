#include "app/world_setup.h"

#include "platform/world.h"

namespace emberfall {

void InstallSystems(World& world, const WorldSetup& setup) {}

}  // namespace emberfall
