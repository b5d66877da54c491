/*
 * Converts between degrees and quaternions, steps points toward a target and translates colours to
 * and from hex text. RotationEuler and EulerDegrees must agree on the order y * x * z; changing
 * one alone breaks the round trip.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace emberfall {

Quat RotationZ(float degrees) { return glm::angleAxis(degrees * kDegToRad, Vec3(0, 0, 1)); }

Quat RotationEuler(Vec3 d) {
  const Quat qx = glm::angleAxis(d.x * kDegToRad, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(d.y * kDegToRad, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(d.z * kDegToRad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

float ZDegrees(Quat rotation) {
  const Vec3 right = rotation * Vec3(1, 0, 0);
  return std::atan2(right.y, right.x) * kRadToDeg;
}

Vec3 EulerDegrees(Quat q) {
  // Inverse of qy * qx * qz (the order in which scene files give angles).
  const glm::mat3 m = glm::mat3_cast(q);
  // glm indexes columns first, so m[2] is the turned z axis: (cos x sin y, -sin x, cos x cos y).
  // The clamp stops rounding from giving asin a value outside its domain.
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  const float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near x = ±90 degrees cos x vanishes and y and z turn about the same axis, so z is set to 0
    // and y carries the whole turn.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return Vec3(x, y, z) * kRadToDeg;
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float max_step) {
  const Vec3 delta = target - current;
  const float dist = glm::length(delta);
  // With a negative step the first test fails even at distance 0; the second then prevents a
  // division by zero.
  if (dist <= max_step || dist == 0.0f) return target;
  return current + delta / dist * max_step;
}

Color Lerp(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool ParseHexColor(std::string_view text, Color& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  unsigned channel[4] = {0, 0, 0, 255};
  // Each pass reads the two digits after i: in "#FF8000", i = 2 reads "80", giving 128 for channel
  // 1. Seven characters end after three passes, leaving alpha at 255.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    unsigned value = 0;
    for (size_t k = 1; k <= 2; ++k) {
      const char c = text[i + k];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= c - '0';
      else if (c >= 'a' && c <= 'f')
        value |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        value |= c - 'A' + 10;
      else
        return false;
    }
    channel[i / 2] = value;
  }
  out = {channel[0] / 255.0f, channel[1] / 255.0f, channel[2] / 255.0f, channel[3] / 255.0f};
  return true;
}

std::string HexColor(Color c) {
  auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return buffer;
}

}  // namespace emberfall
