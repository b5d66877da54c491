#pragma once
// Named tweens on one object: each state, started by its trigger, moves the object's local
// position by an offset, scales it, turns it about z and sets the alpha of its graphics
// (sprite, world text, UI image, UI text) from one value to another over `duration` seconds.
// Enough for scene transition fades and menu motion.
//
//   {"type": "Animator", "playOnStart": "idle", "states": [
//     {"trigger": "Start", "duration": 1, "animateAlpha": true, "alphaFrom": 0, "alphaTo": 1},
//     {"trigger": "idle", "duration": 2, "loop": true, "ease": "smooth", "animateScale": true,
//      "scaleFrom": [1, 1, 1], "scaleTo": [1.05, 1.05, 1]}]}

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace emberfall {

class Renderer;

struct AnimatorState {
  std::string trigger;
  /// Seconds from the from-values to the to-values.
  float duration = 1;
  /// Starts over from the from-values when it ends.
  bool loop = false;
  /// Goes back from the to-values to the from-values before it starts over (with `loop`).
  bool pingPong = false;
  /// A trigger set when a state that does not loop has ended ("" none).
  std::string next;
  /// "linear", "smooth" (slow at both ends), "in" (slow start) or "out" (slow end).
  enum class Ease { Linear, Smooth, In, Out };
  Ease ease = Ease::Linear;
  /// Offset from the object's authored local position (world units; reference pixels in a UI).
  bool animatePosition = false;
  Vec3 positionFrom{0, 0, 0}, positionTo{0, 0, 0};
  /// Factors on the authored local scale.
  bool animateScale = false;
  Vec3 scaleFrom{1, 1, 1}, scaleTo{1, 1, 1};
  /// Alpha of the object's graphics, 0..1.
  bool animateAlpha = false;
  float alphaFrom = 1, alphaTo = 1;
  /// Degrees about z added to the authored local rotation, counter-clockwise.
  bool animateRotation = false;
  float rotationFrom = 0, rotationTo = 0;

  void Fields(FieldList& f);
};

class Animator : public Component {
 public:
  std::vector<AnimatorState> states;
  /// The trigger set when the animator enters the scene ("" none).
  std::string playOnStart;
  /// Runs on real time, so it also moves while the game is paused.
  bool unscaledTime = false;

  ~Animator() override;
  void Fields(FieldList& f) override {
    f.AddStructs("states", states);
    f.Add("playOnStart", playOnStart);
    f.Add("unscaledTime", unscaledTime);
  }
  void OnAttach() override;
  void OnDetach() override;

  /// Starts the first state with this trigger from its beginning, replacing the running one;
  /// its from-values apply at once (traced as "anim PATH TRIGGER"). An unknown trigger is logged
  /// as a warning and changes nothing.
  void SetTrigger(const std::string& trigger);
  /// The trigger of the state that runs or ran last; "" before any.
  std::string current() const { return state_ >= 0 ? states[state_].trigger : std::string(); }
  /// True while a state runs (a looping state always).
  bool isPlaying() const { return state_ >= 0 && !finished_; }

  /// Advances the running state; called by the renderer once a frame while the object is active.
  void Advance(float scaled_dt, float unscaled_dt);

 private:
  friend class Renderer;
  void Apply(float t);
  void TakeBase();

  Renderer* renderer_ = nullptr;
  int state_ = -1;
  float elapsed_ = 0;
  bool finished_ = false;
  bool base_taken_ = false;
  Vec3 base_position_{0, 0, 0};
  Vec3 base_scale_{1, 1, 1};
  Quat base_rotation_ = kIdentityRotation;
};

}  // namespace emberfall
