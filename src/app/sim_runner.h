#pragma once
// emberfall-sim: plays a scene without a window, deterministically for a given scene, input
// script and seed. Tests, benchmarks, replays and the bot are built on this interface.
//
// emberfall-sim [--version] [--scene N | --scene-file PATH] [--seconds S | --frames N] [--seed N]
//               [--input PATH] [--bot] [--bot-continue] [--data-dir DIR] [--log PATH|-] [--trace LIST]
//               [--screenshot PATH@SECONDS]... [--dump-state PATH|-] [--ads reward|close|fail|never]

#include <string>
#include <vector>

#include "platform/ads/local_rewarded_video.h"

namespace emberfall {

struct SimOptions {
  int scene = 0;
  std::string scene_file;
  long frames = 600;  // 10 s at 60 frames a second
  unsigned long long seed = 1;
  std::string input;
  bool bot = false;
  bool bot_continue = false;  // the bot also continues the run after each death
  std::string data_dir;       // empty: a fresh temporary folder, removed at exit
  std::string log;            // empty: warnings and errors to stderr; "-": every line to stdout
  std::vector<std::string> traces;
  struct Shot {
    std::string path;
    double seconds;
  };
  std::vector<Shot> screenshots;
  std::string dump_state;
  /// What the local ad network does with a rewarded-video request (loaded after a short delay).
  AdOutcome ads = AdOutcome::Reward;
  /// Which of the above the command line gave: a recorded script's header fills in the others.
  bool scene_given = false, seed_given = false, length_given = false;
  bool version = false;  // --version: print it and end
};

/// Parses the command line; on an error returns false with the reason in `error`.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& out, std::string* error);

/// Exit statuses of the runner besides 0.
inline constexpr int kSimOutputFailed = 1;  // the log, the dump or a screenshot could not be written
inline constexpr int kSimBadInput = 2;      // a bad option, input script or data file
// 128 + N: stopped by signal N (SIGTERM, SIGINT, SIGHUP) at a frame's end; dump and log are written.

/// Runs the simulation (a recorded script's scene, seed and length unless the options gave them); returns the
/// process exit status (see above). SIGTERM, SIGINT, SIGHUP end the run at the next frame while it runs; its
/// temporary data folder is removed on every exit it can catch.
int RunSim(const SimOptions& options);

/// main() of emberfall-sim.
int SimMain(int argc, char** argv);

}  // namespace emberfall
