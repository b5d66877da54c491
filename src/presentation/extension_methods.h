#pragma once
// Small shared conversions.

#include "platform/core/math.h"

namespace emberfall::ExtensionMethods {

/// The x and y of a 3D vector; z is dropped.
inline Vec2 toVector2(Vec3 vec3) { return {vec3.x, vec3.y}; }

}  // namespace emberfall::ExtensionMethods
