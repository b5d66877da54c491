#pragma once
// The noise stage of a camera: a smooth random jitter of the view, `amplitude` world units at
// an amplitude gain of 1. The camera shake sets `amplitudeGain` (0: still). The jitter moves
// only the view (Camera::view_offset on the same object), never the object itself.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace emberfall {

class Renderer;

class CameraNoise : public Component {
 public:
  /// Strength of the jitter; set at run time.
  float amplitudeGain = 0;
  /// Multiplies `frequency`.
  float frequencyGain = 1;
  /// World units of jitter at gain 1.
  float amplitude = 0.1f;
  /// Rough number of swings a second.
  float frequency = 12;

  ~CameraNoise() override;
  void Fields(FieldList& f) override {
    f.Add("amplitudeGain", amplitudeGain, kScaleRange);
    f.Add("frequencyGain", frequencyGain, kScaleRange);
    f.Add("amplitude", amplitude, kDistanceRange);
    f.Add("frequency", frequency, kRateRange);
  }
  void OnAttach() override;
  void OnDetach() override;

  /// The jitter now, world units (x and y).
  Vec2 offset() const { return offset_; }
  /// Advances the noise by the scaled delta and writes the camera's view offset; called by the
  /// renderer once a frame, after the follow camera.
  void Advance(float dt);

 private:
  friend class Renderer;
  Renderer* renderer_ = nullptr;
  double phase_ = 0;
  Vec2 offset_{0, 0};
};

}  // namespace emberfall
