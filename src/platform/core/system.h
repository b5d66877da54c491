#pragma once
// Engine systems (physics, drawing, audio, paths) plug into the world's frame at fixed points.

namespace emberfall {

class World;

class System {
 public:
  virtual ~System() = default;
  /// One fixed step of `dt` seconds, after the behaviours' physics ticks: step, then contacts.
  virtual void FixedStep(World& world, float dt) {}
  /// After the late frame ticks: particles and their hit reports (dt is the scaled frame delta).
  virtual void FrameUpdate(World& world, float dt) {}
  /// After FrameUpdate: draw the frame, when this system draws.
  virtual void Draw(World& world) {}
  /// Just before the objects of a scene are destroyed for a scene load.
  virtual void OnSceneUnload(World& world) {}
};

}  // namespace emberfall
