#pragma once
// Puts the engine's systems into a world, for the game's window or for the headless runner.

#include "platform/ads/local_rewarded_video.h"

namespace emberfall {

class World;

struct WorldSetup {
  /// No window and no audio device (frames may still be rendered in software on request).
  bool headless = true;
  /// What the local stand-in of the ad network does with a rewarded-video request.
  AdOutcome ads = AdOutcome::Reward;
};

/// Adds the engine systems (physics, paths, audio, UI, ads, drawing) to `world`.
void InstallSystems(World& world, const WorldSetup& setup);

}  // namespace emberfall
