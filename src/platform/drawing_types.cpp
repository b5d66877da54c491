/*
 * Binds the camera, rendering, animation and UI component classes to string names in the registry
 * passed in, so that code holding only a name can reach the class. Each string spells its class
 * name exactly. The function keeps no state of its own; everything it sets up lives in the
 * registry.
 */
#include "platform/drawing_types.h"

#include "platform/animator.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/camera_noise.h"
#include "platform/canvas.h"
#include "platform/event_system.h"
#include "platform/follow_camera.h"
#include "platform/image.h"
#include "platform/joystick.h"
#include "platform/line_renderer.h"
#include "platform/particle_emitter.h"
#include "platform/slider.h"
#include "platform/sprite_renderer.h"
#include "platform/text.h"
#include "platform/text_mesh.h"
#include "platform/trail_renderer.h"
#include "platform/type_registry.h"
#include "platform/ui_rect.h"

namespace emberfall {

void RegisterDrawingTypes(TypeRegistry& registry) {
  registry.Register<Camera>("Camera");
  registry.Register<SpriteRenderer>("SpriteRenderer");
  registry.Register<TextMesh>("TextMesh");
  registry.Register<LineRenderer>("LineRenderer");
  registry.Register<TrailRenderer>("TrailRenderer");
  registry.Register<ParticleEmitter>("ParticleEmitter");
  // Besides its type name, ParticleEmitter gets two operations, each pairing a string with a
  // member function pointer, so Play and Stop can be picked by name. They follow the Register call
  // for the same class.
  registry.Operation<ParticleEmitter>("Play", &ParticleEmitter::Play);
  registry.Operation<ParticleEmitter>("Stop", &ParticleEmitter::Stop);
  registry.Register<Animator>("Animator");
  registry.Register<FollowCamera>("FollowCamera");
  registry.Register<CameraNoise>("CameraNoise");
  registry.Register<Canvas>("Canvas");
  registry.Register<UiRect>("UiRect");
  registry.Register<Image>("Image");
  registry.Register<Slider>("Slider");
  registry.Register<Text>("Text");
  registry.Register<Button>("Button");
  registry.Register<EventSystem>("EventSystem");
  registry.Register<Joystick>("Joystick");
}

}  // namespace emberfall
