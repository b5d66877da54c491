#pragma once
// The drawing and UI component types, by the names scene files use.

namespace emberfall {

class TypeRegistry;

/// Registers Camera, SpriteRenderer, TiledFloor, TextMesh, LineRenderer, TrailRenderer,
/// ParticleEmitter, Animator, FollowCamera, CameraNoise, Canvas, UiRect, Image, Slider, Text,
/// Button, EventSystem and Joystick.
void RegisterDrawingTypes(TypeRegistry& registry);

}  // namespace emberfall
