#include "platform/audio_system.h"
#include "platform/drawing_types.h"
#include "platform/path_grid.h"
#include "platform/physics_world.h"
#include "platform/type_registry.h"

namespace emberfall {

// The engine's own component types. The physics, drawing, UI and audio layers add theirs here.
void RegisterPlatformTypes(TypeRegistry& registry) {
  RegisterAudioTypes(registry);
  RegisterDrawingTypes(registry);
  RegisterPhysicsTypes(registry);
  RegisterPathTypes(registry);
}

}  // namespace emberfall
