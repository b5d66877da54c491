/*
 * Jitters a camera's view with smooth noise. Each Advance moves a phase forward, samples two noise
 * channels at it for x and y, and stores the result in the Camera on the same object. Detaching
 * clears that offset, so the view does not stay displaced.
 */
#include "platform/render/camera_noise.h"

#include <cmath>
#include <cstdint>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

namespace emberfall {
namespace {

/// -1..1 at whole numbers of `x`, hashed from (x, channel); smooth in between.
float ValueNoise(double x, uint32_t channel) {
  // The channel enters the hash so that x and y move differently at the same phase.
  auto lattice = [channel](int64_t i) {
    uint32_t h = static_cast<uint32_t>(i) * 0x9E3779B1u ^ channel * 0x85EBCA77u;
    h ^= h >> 15, h *= 0x2C1B3C6Du, h ^= h >> 12, h *= 0x297A2D39u, h ^= h >> 15;
    return static_cast<float>(h) / 4294967295.0f * 2 - 1;
  };
  const double f = std::floor(x);
  const auto i = static_cast<int64_t>(f);
  const auto t = static_cast<float>(x - f);
  // The slope is zero at whole numbers, so neighbouring segments join without a kink.
  const float s = t * t * (3 - 2 * t);
  return lattice(i) + (lattice(i + 1) - lattice(i)) * s;
}

}  // namespace

CameraNoise::~CameraNoise() {
  if (renderer_) renderer_->Remove(*this);
}

void CameraNoise::OnAttach() {
  if (Renderer* r = world().system<Renderer>()) r->Add(*this);
}

void CameraNoise::OnDetach() {
  if (renderer_) renderer_->Remove(*this);
  if (Camera* c = game_object().Get<Camera>()) c->view_offset = {0, 0, 0};
}

void CameraNoise::Advance(float dt) {
  // At the default rates, a dt of 0.02 adds 0.24.
  phase_ += static_cast<double>(dt) * frequency * frequencyGain;
  const float reach = amplitude * amplitudeGain;
  offset_ = reach == 0 ? Vec2(0, 0) : Vec2(ValueNoise(phase_, 1), ValueNoise(phase_, 2)) * reach;
  if (Camera* c = game_object().Get<Camera>()) c->view_offset = Vec3(offset_, 0);
}

}  // namespace emberfall
