#pragma once
// Keeps its object (the camera's) on a target plus an offset, easing towards it. The first
// update puts it on the target at once, so a scene does not open with the camera sliding in.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace emberfall {

class CameraNoise;
class GameObject;
class Renderer;

class FollowCamera : public Component {
 public:
  Handle<GameObject> target;
  /// Time constant in seconds: after it about 63 % of a gap is closed. 0 follows rigidly.
  float damping = 0.2f;
  /// Added to the target's position; only x and y follow, the camera keeps its own z unless
  /// `followZ`.
  Vec3 offset{0, 0, 0};
  bool followZ = false;

  ~FollowCamera() override;
  void Fields(FieldList& f) override {
    f.Add("target", target);
    f.Add("damping", damping);
    f.Add("offset", offset);
    f.Add("followZ", followZ);
  }
  void OnAttach() override;
  void OnDetach() override;

  /// The noise stage on the same object (its amplitude gain is the shake strength), or nullptr.
  CameraNoise* noise() const;

  /// Moves the object towards the target by the scaled delta; called by the renderer once a
  /// frame, after the late frame ticks. Nothing happens without a live target (one whose
  /// destruction was asked for counts as gone).
  void Advance(float dt);
  /// Puts the object on the target now.
  void Snap();

 private:
  friend class Renderer;
  Renderer* renderer_ = nullptr;
  bool placed_ = false;
};

}  // namespace emberfall
