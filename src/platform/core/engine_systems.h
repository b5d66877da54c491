#pragma once
// The engine's systems in a world, in the order they run within a frame. The world calls every
// system's hook of one kind before the next kind (see the frame order in world.h); within a kind
// they run in the order they were added, which InstallSystems fixes:
//
//  FixedStep (frame step 2, after the behaviours' physics ticks):
//   1. PhysicsWorld: the step, then the buffered contact events.
//   2. PathService: followers ask for paths and steer their bodies from the poses the step
//      left, for the next step.
//  FrameUpdate (frame step 6, after the late frame ticks):
//   1. PathService: searches within the frame's budget; answers go to their callbacks.
//   2. AudioSystem: playing voices advance; finished ones end or loop.
//   3. UiSystem: layout, touches, clicks and button presses, before drawing, so that the
//      frame shows this frame's presses.
//   4. AdSystem: the ad network's events reach the game thread; after the UI, so that a click
//      that shows a video reaches the ad network in the same frame.
//   5. Renderer: animators, follow cameras, camera noise and particles advance (particle hit
//      reports go out here).
//  Draw (frame step 6, last): the Renderer draws the frame; headless only when one is asked for.
//  OnSceneUnload: PathService drops its requests, UiSystem its presses.

#include "platform/ads/local_rewarded_video.h"

namespace emberfall {

class World;

struct WorldSetup {
  /// No window and no audio device (frames may still be rendered in software on request).
  bool headless = true;
  /// What the local stand-in of the ad network does with a rewarded-video request.
  AdOutcome ads = AdOutcome::Reward;
};

/// Adds the engine systems (physics, paths, audio, UI, ads, drawing) to `world`, in frame order.
/// False, after logging the one error line, when the game's physics settings (data/physics.json)
/// are missing or broken; the systems are installed all the same.
bool InstallSystems(World& world, const WorldSetup& setup);

}  // namespace emberfall
