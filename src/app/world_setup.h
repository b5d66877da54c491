#pragma once
// Puts the engine's systems into a world, for the game's window or for the headless runner.

namespace emberfall {

class World;

struct WorldSetup {
  /// No window and no audio device (frames may still be rendered in software on request).
  bool headless = true;
};

/// Adds the engine systems (physics, drawing, audio, paths) that exist to `world`. False, after
/// logging the one error line, when the game's physics settings (data/physics.json) are missing or
/// broken; the systems are installed all the same.
bool InstallSystems(World& world, const WorldSetup& setup);

}  // namespace emberfall
