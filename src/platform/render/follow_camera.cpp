/*
 * Moves an object after its target, by a jump or by easing, once Renderer has it in its list and
 * calls Advance.
 */
#include "platform/render/follow_camera.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/render/camera_noise.h"
#include "platform/render/renderer.h"

namespace emberfall {

FollowCamera::~FollowCamera() {
  // Renderer::Remove clears renderer_, so destruction after a detach does not remove twice.
  if (renderer_) renderer_->Remove(*this);
}

void FollowCamera::OnAttach() {
  if (Renderer* r = world().system<Renderer>()) r->Add(*this);
}

void FollowCamera::OnDetach() {
  if (renderer_) renderer_->Remove(*this);
}

CameraNoise* FollowCamera::noise() const { return game_object().Get<CameraNoise>(); }

void FollowCamera::Snap() {
  GameObject* t = target.get();
  if (!t) return;
  Transform& own = game_object().transform();
  Vec3 goal = t->transform().position() + offset;
  if (!followZ) goal.z = own.position().z;
  own.set_position(goal);
  placed_ = true;
}

void FollowCamera::Advance(float dt) {
  GameObject* t = target.get();
  if (!t || t->destroy_requested()) return;
  // Leaving at damping 0 also keeps the division below valid.
  if (!placed_ || damping <= 0) {
    Snap();
    return;
  }
  Transform& own = game_object().transform();
  const Vec3 from = own.position();
  Vec3 goal = t->transform().position() + offset;
  if (!followZ) goal.z = from.z;
  // Independent of frame rate: for a still target, two steps of 0.1 s close the same share as one
  // of 0.2 s.
  own.set_position(from + (goal - from) * (1 - std::exp(-dt / damping)));
}

}  // namespace emberfall
