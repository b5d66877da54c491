/*
 * Drives the noise gain from a countdown: ShakeCamera() sets the gain and the timer, and OnFrame()
 * counts down and clears the gain when the time is up.
 */
#include "presentation/camera_shake.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/camera_noise.h"
#include "platform/render/follow_camera.h"

namespace emberfall {

Handle<CameraShake> CameraShake::Instance;
float CameraShake::strength = 1;

void CameraShake::OnCreate() {
  Instance = this;
  cvCamera = game_object().Get<FollowCamera>();
}

void CameraShake::SetAmplitude(float gain) {
  if (auto* noise = game_object().Get<CameraNoise>()) noise->amplitudeGain = gain;
}

float CameraShake::amplitude() const {
  auto* noise = game_object().Get<CameraNoise>();
  return noise ? noise->amplitudeGain : 0;
}

void CameraShake::ShakeCamera(float intensity, float time) {
  intensity *= strength;
  SetAmplitude(intensity);
  shakeTimer = time;
  startingIntensity = intensity;
  shakerTimeTotal = time;
}

void CameraShake::OnFrame() {
  if (!(shakeTimer > 0)) return;
  shakeTimer -= world().clock().delta;
  if (shakeTimer > 0) return;
  // The timer is at or below 0 here, so t clamps to 1 and the gain becomes 0: -0.01 of a 0.5 total
  // gives 1.02, cut to 1.
  const float t = std::clamp(1 - shakeTimer / shakerTimeTotal, 0.0f, 1.0f);
  SetAmplitude(startingIntensity + (0 - startingIntensity) * t);
}

}  // namespace emberfall
