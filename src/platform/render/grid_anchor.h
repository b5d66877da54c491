#pragma once
// Keeps its object on the lattice point of `step` nearest to a target (x and y; z stays), so
// that what it carries (a pattern of lava pools, phase marks, a path grid) is always around the
// target: a pattern that repeats with period `step` looks as if it went on without end.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace emberfall {

class GameObject;

class GridAnchor : public Behaviour {
 public:
  Handle<GameObject> target;
  /// The lattice's period along x and y, world units; a non-positive one keeps that axis.
  Vec2 step{1, 1};

  void Fields(FieldList& f) override {
    f.Add("target", target);
    f.Add("step", step);
  }
  void OnStart() override { Follow(); }
  void OnFrame() override { Follow(); }

  /// Moves the object to the lattice point nearest the target now (nothing without one).
  void Follow();
  /// The lattice point of `step` nearest `p`.
  static Vec2 Snap(Vec2 p, Vec2 step);
};

}  // namespace emberfall
