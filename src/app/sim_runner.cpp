#include "app/sim_runner.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/bot.h"
#include "app/input_script.h"
#include "app/screenshots.h"
#include "app/state_dump.h"
#include "app/type_setup.h"
#include "platform/core/engine_systems.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/io/app_paths.h"

namespace emberfall {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// Bounds that keep the conversions to int and long defined (a run this long never ends anyway).
constexpr double kMaxFrames = 1e15;
constexpr double kMaxScene = 1e9;

const char* kUsage =
    "usage: emberfall-sim [--scene N | --scene-file PATH] [--seconds S | --frames N] [--seed N]\n"
    "                     [--input PATH] [--bot] [--bot-continue] [--data-dir DIR] [--log PATH|-] [--trace "
    "LIST]\n"
    "                     [--screenshot PATH@SECONDS]... [--dump-state PATH|-] [--ads "
    "reward|close|fail|never]\n";

/// A whole number in decimal digits, exactly (seeds are 64-bit; a double would round them).
bool ParseWhole(const std::string& text, unsigned long long& out) {
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && at == end && !text.empty();
}

bool ParseNumber(const std::string& text, double& out) {
  try {
    size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

/// A temporary persistent data folder that is removed with the run.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "emberfall-sim-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::string* error) {
  bool have_seconds = false, have_frames = false, have_scene = false;
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    double number = 0;
    if (a == "--scene") {
      if (!value(v) || !ParseNumber(v, number) || number < 0 || number > kMaxScene ||
          number != std::floor(number))
        return fail("--scene needs a build index (0, 1, ...)");
      o.scene = static_cast<int>(number);
      have_scene = true;
    } else if (a == "--scene-file") {
      if (!value(o.scene_file)) return fail("--scene-file needs a path");
    } else if (a == "--seconds") {
      if (!value(v) || !ParseNumber(v, number) || number < 0 || number / kFrameSeconds > kMaxFrames)
        return fail("--seconds needs a number of seconds");
      o.frames = std::lround(number / kFrameSeconds);
      have_seconds = true;
    } else if (a == "--frames") {
      if (!value(v) || !ParseNumber(v, number) || number < 0 || number > kMaxFrames ||
          number != std::floor(number))
        return fail("--frames needs a whole number");
      o.frames = static_cast<long>(number);
      have_frames = true;
    } else if (a == "--seed") {
      if (!value(v) || !ParseWhole(v, o.seed)) return fail("--seed needs a whole number");
    } else if (a == "--input") {
      if (!value(o.input)) return fail("--input needs a path");
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--bot-continue") {
      o.bot = o.bot_continue = true;
    } else if (a == "--data-dir") {
      if (!value(o.data_dir)) return fail("--data-dir needs a folder");
    } else if (a == "--log") {
      if (!value(o.log)) return fail("--log needs a path or -");
    } else if (a == "--trace") {
      if (!value(v)) return fail("--trace needs a list such as sound,scene,spawn,anim");
      size_t start = 0;
      while (start <= v.size()) {
        const size_t comma = v.find(',', start);
        std::string item = v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (item != "sound" && item != "scene" && item != "spawn" && item != "anim")
          return fail("--trace: unknown event kind \"" + item + "\" (sound, scene, spawn, anim)");
        o.traces.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (a == "--screenshot") {
      const size_t at = value(v) ? v.rfind('@') : std::string::npos;
      if (at == std::string::npos || at == 0 || !ParseNumber(v.substr(at + 1), number) || number < 0)
        return fail("--screenshot needs PATH@SECONDS");
      o.screenshots.push_back({v.substr(0, at), number});
    } else if (a == "--dump-state") {
      if (!value(o.dump_state)) return fail("--dump-state needs a path or -");
    } else if (a == "--ads") {
      if (!value(v) || !ParseAdOutcome(v, &o.ads)) return fail("--ads needs reward, close, fail or never");
    } else if (a == "--help" || a == "-h") {
      return fail("");
    } else {
      return fail("unknown option \"" + a + "\"");
    }
  }
  if (have_seconds && have_frames) return fail("give --seconds or --frames, not both");
  if (have_scene && !o.scene_file.empty()) return fail("give --scene or --scene-file, not both");
  return true;
}

int RunSim(const SimOptions& options) {
  RegisterAllTypes();
  GameRandom().Seed(options.seed);

  InputScript script;
  if (!options.input.empty()) {
    std::string error;
    if (!script.Load(options.input, &error)) {
      std::fprintf(stderr, "emberfall-sim: %s\n", error.c_str());
      return 2;
    }
  }

  std::unique_ptr<TempFolder> temp;
  if (options.data_dir.empty()) {
    temp = std::make_unique<TempFolder>();
    if (temp->path().empty()) {
      std::fprintf(stderr, "emberfall-sim: cannot create a temporary data folder\n");
      return 2;
    }
    SetPersistentDataPath(temp->path());
  } else {
    std::error_code ec;
    std::filesystem::create_directories(options.data_dir, ec);
    SetPersistentDataPath(options.data_dir);
  }

  // Log lines carry the run's real time, frames / 60, which a replay reproduces exactly.
  long frames_done = 0;
  std::ofstream log_file;
  std::ostream* log_out = nullptr;
  if (options.log == "-") {
    log_out = &std::cout;
  } else if (!options.log.empty()) {
    log_file.open(options.log);
    if (!log_file) {
      std::fprintf(stderr, "emberfall-sim: cannot write the log %s\n", options.log.c_str());
      return 2;
    }
    log_out = &log_file;
  }
  LogSink previous;
  if (log_out) {
    previous = SetLogSink([&](LogLevel level, std::string_view text) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.3f", frames_done * kFrameSeconds);
      *log_out << seconds << ' ' << LogLevelName(level) << ' ' << text << '\n';
    });
  }
  for (const std::string& t : options.traces) EnableTrace(t);

  int status = 0;
  {
    World world;
    DataLoader loader(GameDataPath());
    world.set_data(&loader);
    InstallSystems(world, WorldSetup{true, options.ads});
    world.on_spawn = [](const GameObject& o) { Trace("spawn", "spawn " + o.name()); };
    world.on_destroy = [](const GameObject& o) { Trace("spawn", "destroy " + o.name()); };
    world.on_scene_loaded = [](int index) { Trace("scene", "scene " + std::to_string(index)); };

    const bool loaded = options.scene_file.empty() ? world.LoadSceneNow(options.scene)
                                                   : loader.LoadSceneFile(world, options.scene_file);
    if (!loaded) status = 2;
    Screenshots shots(options.screenshots, kFrameSeconds);
    Bot bot;
    bot.continue_runs = options.bot_continue;
    for (long k = 0; status == 0 && k < options.frames; ++k) {
      world.input().BeginFrame();
      script.Apply(k * kFrameSeconds, world.input());
      if (options.bot) bot.Drive(world, world.input());
      shots.BeforeFrame(world, k);
      world.Frame(static_cast<float>(kFrameSeconds));
      frames_done = k + 1;
      if (world.scene_load_failed()) status = 2;
      if (QuitRequested()) break;  // the game asked to end (a quit button)
      if (!shots.AfterFrame(world, k)) status = 2;
    }
    if (status == 0 && !shots.CheckAllTaken()) status = 2;
    if (status == 0 && !options.dump_state.empty()) {
      const std::string text = DumpState(world, frames_done).dump(2) + "\n";
      if (options.dump_state == "-") {
        std::cout << text << std::flush;
      } else {
        std::ofstream out(options.dump_state);
        out << text;
        if (!out) {
          std::fprintf(stderr, "emberfall-sim: cannot write %s\n", options.dump_state.c_str());
          status = 2;
        }
      }
    }
  }
  if (log_out) {
    log_out->flush();
    SetLogSink(previous);
  }
  return status;
}

int SimMain(int argc, char** argv) {
  SimOptions options;
  std::string error;
  if (!ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, &error)) {
    if (!error.empty()) std::fprintf(stderr, "emberfall-sim: %s\n", error.c_str());
    std::fputs(kUsage, stderr);
    return 2;
  }
  return RunSim(options);
}

}  // namespace emberfall
