#pragma once
// Everything the physics layer hands to Box2D is finite: a NaN or an infinity (from game code, a
// data file or an overflowing sum) stops at this boundary, before Box2D asserts on it or spreads
// it through every body it touches. A debug build stops at the assertion; a release build logs
// one warning per body or collider and keeps the last finite value (the body stays where it is,
// keeps its velocity, ignores the push).

#include <cassert>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/math.h"

namespace emberfall {

inline bool IsFinite(float v) { return std::isfinite(v); }
inline bool IsFinite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

/// A refused value as the warning shows it: "nan", "(inf, 0)".
inline std::string FiniteGuardText(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}
inline std::string FiniteGuardText(Vec2 v) {
  char text[64];
  std::snprintf(text, sizeof text, "(%g, %g)", v.x, v.y);
  return text;
}

/// True when `value` is finite. Otherwise asserts in a debug build; in a release build logs
/// "PATH: TYPE: refused a non-finite WHAT VALUE; it keeps its last finite value" once per owner
/// (`logged` is the owner's flag) and returns false, and the caller keeps what it had.
template <class T>
bool AcceptFinite(T value, const char* what, const GameObject& object, const std::string& type,
                  bool& logged) {
  if (IsFinite(value)) return true;
  assert(!"a non-finite value was handed to the physics layer");
  if (!logged) {
    logged = true;
    LogWarning(object.Path() + ": " + type + ": refused a non-finite " + what + " " + FiniteGuardText(value) +
               "; it keeps its last finite value");
  }
  return false;
}
template <class T>
bool AcceptFinite(T value, const char* what, const Component& owner, bool& logged) {
  return AcceptFinite(value, what, owner.game_object(), owner.type().name, logged);
}

}  // namespace emberfall
