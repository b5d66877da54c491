#pragma once
// Shakes the follow camera for a while by setting the amplitude gain of its noise stage; the
// shake holds its full strength for the requested time and then stops at once.

#include "platform/core/component.h"

namespace emberfall {

class CameraNoise;
class FollowCamera;

class CameraShake : public Behaviour {
 public:
  /// The shaker callers use: the most recently created one.
  static Handle<CameraShake> Instance;
  /// 0..1, from the player's settings: every shake is this much of its requested strength.
  static float strength;

  Handle<FollowCamera> cvCamera;
  float shakeTimer = 0;
  float startingIntensity = 0;
  float shakerTimeTotal = 0;

  void Fields(FieldList& f) override {
    f.Add("shakeTimer", shakeTimer, kSecondsRange);
    f.Add("startingIntensity", startingIntensity, kDistanceRange);
    f.Add("shakerTimeTotal", shakerTimeTotal, kSecondsRange);
  }
  void OnCreate() override;
  void OnFrame() override;

  /// Shakes with amplitude `intensity` for `time` game seconds, replacing a shake under way.
  void ShakeCamera(float intensity, float time);
  /// The noise stage's current amplitude gain (0 when there is no noise stage).
  float amplitude() const;

 private:
  void SetAmplitude(float gain);
};

}  // namespace emberfall
