#include "platform/ads/ad_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/type_registry.h"
#include "platform/nav/path_grid.h"
#include "platform/physics/physics_world.h"
#include "platform/render/drawing_types.h"

namespace emberfall {

// The engine's own component types. The physics, drawing, UI and audio layers add theirs here.
void RegisterPlatformTypes(TypeRegistry& registry) {
  RegisterAudioTypes(registry);
  RegisterDrawingTypes(registry);
  RegisterPhysicsTypes(registry);
  RegisterPathTypes(registry);
  RegisterAdTypes(registry);
}

}  // namespace emberfall
