#pragma once
// The game in a window, one frame at a time, so that main() and the tests drive the same loop:
// a test pushes SDL events and calls Frame() under the dummy video driver.
//
// emberfall [--scene N] [--record PATH | --replay PATH] [--bot] [--startup-time] [--frame-times]
//           [--version] [--help]

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace emberfall {

class World;

struct GameOptions {
  int scene = 0;       // the build index to start in (the main menu unless given)
  std::string record;  // write the session to this script (and its dump beside it)
  std::string replay;  // play this script back instead of the devices
  bool version = false, help = false;
  /// Print how long the start took, up to the first frame presented, and end there.
  bool startup_time = false;
  /// Start with the built-in bot playing (as F2 toggles it).
  bool bot = false;
  /// Print at the end how long the frames took to make and present, and how many a second ran.
  bool frame_times = false;
  /// How the window is drawn: "software", "gpu", or "auto"/empty for the automatic choice (the
  /// game's software rasteriser where GL would be software too). From EMBERFALL_RENDERER.
  std::string renderer;
};

/// Parses the game's command line; false with the reason in `error`.
bool ParseGameOptions(const std::vector<std::string>& args, GameOptions& out, std::string* error);

extern const char* const kGameUsage;

/// Where a recording's state dump goes: beside the script.
std::string DumpPathFor(const std::string& script_path);

class GameSession {
 public:
  /// Plays in `window` (owned by the caller). `paced`: at most 60 frames a second (a test runs
  /// its frames as fast as it can).
  GameSession(SDL_Window* window, GameOptions options, bool paced = true);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  /// Loads the first scene (`options.scene`, or the replay's); false with the exit status in status().
  bool Start();
  /// One frame: the window's events, then the world. False once the game is to end.
  bool Frame();
  /// Ends the session: a recording in progress is written. Returns the exit status.
  int Finish();
  int status() const { return status_; }
  /// What draws the window ("software", "opengl", ...), "" before Start.
  std::string renderer_name() const;
  /// The world being played (null before Start and after Finish).
  World* world() const;

  /// F9: starts recording (the scene starts again on the fixed clock from a fresh save) or
  /// stops it and writes the script.
  void ToggleRecording();
  bool recording() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
  int status_ = 0;
};

}  // namespace emberfall
