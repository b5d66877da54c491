#pragma once
// Vectors, rotations and colours shared by the engine and the game.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>

namespace emberfall {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

/// No rotation (glm's order is w, x, y, z).
inline constexpr Quat kIdentityRotation{1, 0, 0, 0};

inline constexpr float kRadToDeg = 57.29578f;
inline constexpr float kDegToRad = 1.0f / 57.29578f;

/// Rotation about +z by `degrees`, counter-clockwise positive.
Quat RotationZ(float degrees);
/// Rotation from Euler angles in degrees, applied z, then x, then y (as scene files give them).
Quat RotationEuler(Vec3 degrees);
/// The angle in degrees about z of a rotation's right axis (x), in (-180, 180].
float ZDegrees(Quat rotation);
/// Euler angles in degrees of a rotation, the inverse of RotationEuler.
Vec3 EulerDegrees(Quat rotation);

/// Drops z: gameplay distances are measured in the x-y plane.
inline Vec2 ToVec2(Vec3 v) { return {v.x, v.y}; }
inline float Distance2D(Vec3 a, Vec3 b) { return glm::length(ToVec2(a) - ToVec2(b)); }

/// Moves `current` toward `target` by at most `max_step`, landing exactly on it when closer.
Vec3 MoveTowards(Vec3 current, Vec3 target, float max_step);

/// RGBA colour with float channels 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

/// Linear blend of two colours, t clamped into 0..1.
Color Lerp(Color a, Color b, float t);
/// Parses "#RRGGBB" or "#RRGGBBAA" (case-insensitive). Returns false and leaves `out` alone otherwise.
bool ParseHexColor(std::string_view text, Color& out);
/// "#RRGGBBAA" of a colour, channels rounded.
std::string HexColor(Color c);

}  // namespace emberfall
