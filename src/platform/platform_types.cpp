#include "platform/audio_system.h"
#include "platform/body.h"
#include "platform/collider.h"
#include "platform/drawing_types.h"
#include "platform/type_registry.h"

namespace emberfall {

// The engine's own component types. The physics, drawing, UI and audio layers add theirs here.
void RegisterPlatformTypes(TypeRegistry& registry) {
  RegisterAudioTypes(registry);
  RegisterDrawingTypes(registry);
  registry.Register<Body>("Body");
  registry.Register<BoxCollider>("BoxCollider");
  registry.Register<CircleCollider>("CircleCollider");
  registry.Register<PolygonCollider>("PolygonCollider");
}

}  // namespace emberfall
