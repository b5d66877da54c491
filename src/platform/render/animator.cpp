/*
 * Plays one tween state at a time on an object, writing position, scale, rotation and alpha from
 * an eased fraction of the elapsed time. Attaching joins the renderer and records the base pose;
 * SetTrigger then picks a state, Advance runs its clock and Apply writes the result. Position,
 * scale and rotation are worked out afresh from the recorded base, so frames and repeated states
 * don't pile up.
 */
#include "platform/render/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace emberfall {
namespace {

float Eased(AnimatorState::Ease ease, float t) {
  switch (ease) {
    case AnimatorState::Ease::Smooth:
      return t * t * (3 - 2 * t);
    case AnimatorState::Ease::In:
      return t * t;
    case AnimatorState::Ease::Out:
      return 1 - (1 - t) * (1 - t);
    default:
      return t;
  }
}

}  // namespace

void AnimatorState::Fields(FieldList& f) {
  f.Add("trigger", trigger);
  f.Add("duration", duration);
  f.Add("loop", loop);
  f.Add("pingPong", pingPong);
  f.Add("next", next);
  // Listed in the order of the Ease enumerators; keep the two in step.
  static const char* const kEases[] = {"linear", "smooth", "in", "out"};
  f.AddChoice("ease", ease, kEases);
  f.Add("animatePosition", animatePosition);
  f.Add("positionFrom", positionFrom);
  f.Add("positionTo", positionTo);
  f.Add("animateScale", animateScale);
  f.Add("scaleFrom", scaleFrom);
  f.Add("scaleTo", scaleTo);
  f.Add("animateAlpha", animateAlpha);
  f.Add("alphaFrom", alphaFrom);
  f.Add("alphaTo", alphaTo);
  f.Add("animateRotation", animateRotation);
  f.Add("rotationFrom", rotationFrom);
  f.Add("rotationTo", rotationTo);
}

Animator::~Animator() {
  if (renderer_) renderer_->Remove(*this);
}

void Animator::OnAttach() {
  if (Renderer* r = world().system<Renderer>()) r->Add(*this);
  TakeBase();
  if (!playOnStart.empty()) SetTrigger(playOnStart);
}

void Animator::OnDetach() {
  if (renderer_) renderer_->Remove(*this);
}

void Animator::TakeBase() {
  const Transform& t = game_object().transform();
  base_position_ = t.local_position();
  base_scale_ = t.local_scale();
  base_rotation_ = t.local_rotation();
  base_taken_ = true;
}

void Animator::SetTrigger(const std::string& trigger) {
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].trigger != trigger) continue;
    if (!base_taken_) TakeBase();
    Trace("anim", "anim " + game_object().Path() + " " + trigger);
    state_ = static_cast<int>(i);
    elapsed_ = 0;
    finished_ = false;
    Apply(0);
    return;
  }
  LogWarning("Animator on " + game_object().Path() + ": no state for the trigger \"" + trigger + "\"");
}

void Animator::Advance(float scaled_dt, float unscaled_dt) {
  if (state_ < 0 || finished_) return;
  const AnimatorState& s = states[state_];
  elapsed_ += unscaledTime ? unscaled_dt : scaled_dt;
  // Keeps the divisions below finite when the duration is zero.
  const float length = std::max(s.duration, 1e-6f);
  if (s.loop) {
    // A ping-pong period covers the way there and back: with duration 2, elapsed 3 gives t = 1.5,
    // which folds to 0.5.
    const float period = s.pingPong ? 2 * length : length;
    elapsed_ = std::fmod(elapsed_, period);
    const float t = elapsed_ / length;
    Apply(t <= 1 ? t : 2 - t);
    return;
  }
  if (elapsed_ < length) {
    Apply(elapsed_ / length);
    return;
  }
  Apply(1);
  // Set before the next trigger, because SetTrigger clears it; if `next` matches no state, the
  // animator stays finished at its to-values. Time past the end is dropped, so the next state
  // starts at 0.
  finished_ = true;
  if (!s.next.empty()) SetTrigger(std::string(s.next));
}

// Channels that this state does not animate keep what an earlier state wrote.
void Animator::Apply(float t) {
  const AnimatorState& s = states[state_];
  const float e = Eased(s.ease, std::clamp(t, 0.0f, 1.0f));
  Transform& tr = game_object().transform();
  if (s.animatePosition) tr.set_local_position(base_position_ + glm::mix(s.positionFrom, s.positionTo, e));
  if (s.animateScale) tr.set_local_scale(base_scale_ * glm::mix(s.scaleFrom, s.scaleTo, e));
  if (s.animateRotation)
    tr.set_local_rotation(base_rotation_ * RotationZ(s.rotationFrom + (s.rotationTo - s.rotationFrom) * e));
  // Alpha replaces the graphic's own value; unlike the pose, it has no recorded base.
  if (s.animateAlpha) {
    const float a = s.alphaFrom + (s.alphaTo - s.alphaFrom) * e;
    GameObject& o = game_object();
    if (auto* c = o.Get<SpriteRenderer>()) c->color.a = a;
    if (auto* c = o.Get<TextMesh>()) c->color.a = a;
    if (auto* c = o.Get<Image>()) c->color.a = a;
    if (auto* c = o.Get<Text>()) c->color.a = a;
  }
}

}  // namespace emberfall
