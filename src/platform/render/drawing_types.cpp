/*
 * Fills a TypeRegistry with the drawing and UI components, pairing each C++ class with the name it
 * is registered under. A single function does all of it and keeps no state here, so the registry
 * passed in holds the whole result.
 */
#include "platform/render/drawing_types.h"

#include "platform/core/type_registry.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/camera_noise.h"
#include "platform/render/follow_camera.h"
#include "platform/render/grid_anchor.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/tiled_floor.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace emberfall {

void RegisterDrawingTypes(TypeRegistry& registry) {
  // The name is a literal of its own, not derived from the class: renaming a class leaves scene
  // files working, while changing the literal breaks those that use it.
  registry.Register<Camera>("Camera");
  registry.Register<SpriteRenderer>("SpriteRenderer");
  registry.Register<TiledFloor>("TiledFloor");
  registry.Register<TextMesh>("TextMesh");
  registry.Register<LineRenderer>("LineRenderer");
  registry.Register<TrailRenderer>("TrailRenderer");
  registry.Register<ParticleEmitter>("ParticleEmitter");
  // ParticleEmitter is the only type here with operations. They are bound as member function
  // pointers, so changing the signature of Play or Stop affects this call too.
  registry.Operation<ParticleEmitter>("Play", &ParticleEmitter::Play);
  registry.Operation<ParticleEmitter>("Stop", &ParticleEmitter::Stop);
  registry.Register<Animator>("Animator");
  registry.Register<FollowCamera>("FollowCamera");
  registry.Register<GridAnchor>("GridAnchor");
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
