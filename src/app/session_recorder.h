#pragma once
// Writes a session played in the window as an input script the runner replays exactly
// (input_script.h): what the devices, or the bot, made of each frame's input, read before the
// frame, and the UI buttons the pointers clicked in it, read after. The session must run on the
// fixed frame clock from a fresh save, with the seed given to Begin.

#include <string>
#include <vector>

#include "platform/input/input.h"

namespace emberfall {

class UiSystem;

class SessionRecorder {
 public:
  /// Starts a script of a session that loads build index `scene` with the generator seeded `seed`.
  void Begin(int scene, unsigned long long seed);
  bool recording() const { return recording_; }

  /// Frame `frame` of the session (0 the first) with its input as the frame will see it.
  void BeforeFrame(long frame, const Input& input);
  /// The same frame once it ran: the buttons clicked by a pointer become presses by name.
  void AfterFrame(long frame, const UiSystem* ui, Vec2 screen_size);

  /// The whole script of `frames` frames: the header lines, then the events in time order.
  std::string Script(long frames) const;
  void Stop() { recording_ = false; }

  /// Keys the window keeps for itself (bot, recording, fullscreen): not written.
  static bool WindowKey(const std::string& name);

 private:
  void Add(long frame, const std::string& event);

  bool recording_ = false;
  int scene_ = 0;
  unsigned long long seed_ = 0;
  struct Line {
    long frame;
    std::string event;
  };
  std::vector<Line> lines_;
  Vec2 move_{0, 0}, aim_{0, 0};
  bool fire_ = false;  // the fire button held (the mouse, left Ctrl)
};

/// The script's time of frame `frame`: k/60 rounded down to 4 decimals, which the runner's
/// frame clock reaches in that very frame and not before.
std::string FrameTime(long frame);

}  // namespace emberfall
