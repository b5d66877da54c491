#pragma once
// The built-in bot: plays the current scene as a fair player would, only through the inputs a
// player has (the two sticks and the HUD buttons). It keeps its distance from enemies, walks to
// pickups, stays out of lava, aims at the nearest enemy and fires, and presses the ultimate when
// the stack pays for one. Deterministic: the same world gives the same inputs.
//
// With `continue_runs` it also goes on after the player's death, as the death screen's continue
// does: a second after the player fell it comes back at full health (long runs, soak tests).

namespace emberfall {

class Input;
class World;

class Bot {
 public:
  /// Sets this frame's stick values and button presses from what the world shows now. Call
  /// after Input::BeginFrame and before World::Frame.
  void Drive(World& world, Input& input);

  bool continue_runs = false;
  /// Runs continued so far.
  int continues() const { return continues_; }

 private:
  void ContinueRun(World& world);

  int dead_frames_ = 0;
  int continues_ = 0;
};

}  // namespace emberfall
