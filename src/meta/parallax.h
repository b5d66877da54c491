#pragma once
// A backdrop layer that follows the camera by `parallaxEffect` of its movement (0: fixed in the
// world, 1: fixed to the camera) and jumps ahead by its own size whenever the camera has passed
// it by that much, so a row of copies repeats without end.

#include "platform/core/component.h"

namespace emberfall {

class Parallax : public Behaviour {
 public:
  float lengthX = 0, startposX = 0, lengthY = 0, startposY = 0;
  Handle<GameObject> cam;
  float parallaxEffect = 0;

  void Fields(FieldList& f) override {
    f.Add("lengthX", lengthX);
    f.Add("startposX", startposX);
    f.Add("lengthY", lengthY);
    f.Add("startposY", startposY);
    f.Add("cam", cam);
    f.Add("parallaxEffect", parallaxEffect);
  }
  void OnStart() override;
  void OnPhysics() override;
};

}  // namespace emberfall
