#include "app/sim_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/bot.h"
#include "app/input_script.h"
#include "app/screenshots.h"
#include "app/state_dump.h"
#include "app/type_setup.h"
#include "platform/core/engine_systems.h"
#include "platform/core/fp_trap.h"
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
constexpr unsigned long long kMaxScene = 1000000000;

const char* kUsage =
    "usage: emberfall-sim [--version] [--scene N | --scene-file PATH] [--seconds S | --frames N] [--seed N]\n"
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

/// A finite decimal number ("2", "0.5", "1e3"); not hexadecimal, not "inf", no spaces around it.
bool ParseNumber(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, out, std::chars_format::general);
  return ec == std::errc() && at == end && !text.empty() && std::isfinite(out);
}

// ---- what the run does when it is stopped or dies ----

/// The signal that asked the run to stop (SIGTERM, SIGINT), or 0. The frame loop checks it.
volatile std::sig_atomic_t g_stop_signal = 0;

/// The temporary data folder of the run, for the handlers below (they may not allocate).
char g_temp_folder[PATH_MAX] = {};

/// Removes g_temp_folder and the files in it (the run writes no deeper), with async-signal-safe
/// calls only, so that the handlers of fatal signals can use it.
void RemoveTempFolderNow() {
  if (g_temp_folder[0] == '\0') return;
  const int fd = ::open(g_temp_folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char buffer[4096];
    for (;;) {
      const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        // struct linux_dirent64: ino (8), off (8), reclen (2), type (1), then the name.
        unsigned short reclen;
        std::memcpy(&reclen, buffer + at + 16, sizeof reclen);
        const char* name = buffer + at + 19;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && ::unlinkat(fd, name, 0) != 0)
          ::unlinkat(fd, name, AT_REMOVEDIR);
        at += reclen;
      }
    }
    ::close(fd);
  }
  ::rmdir(g_temp_folder);
  g_temp_folder[0] = '\0';
}

void OnStopSignal(int sig) {
  if (g_stop_signal != 0) {
    // Asked twice (the frame it is in does not end): give up at once, as the signal would.
    RemoveTempFolderNow();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
  g_stop_signal = sig;
}

/// Crashes and aborts (a failed assertion): the folder goes, then the signal does what it does.
void OnFatalSignal(int sig) {
  RemoveTempFolderNow();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void RemoveTempFolderAtExit() { RemoveTempFolderNow(); }

/// While it lives: SIGTERM, SIGINT and SIGHUP stop the run at the next frame; other deadly signals
/// and exit() remove the temporary data folder first; a closed pipe or the file size limit is a write
/// error (reported, exit 1) rather than a silent death. A signal ignored from the start stays ignored.
class SignalGuard {
 public:
  SignalGuard() {
    g_stop_signal = 0;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) Install(sig, OnStopSignal, 0);
    for (int sig : {SIGPIPE, SIGXFSZ}) Install(sig, SIG_IGN, 0);
    for (int sig : {SIGABRT, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU})
      Install(sig, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
      // The sanitizers catch these themselves to report; taking them over would hide their report.
#if !defined(__SANITIZE_ADDRESS__)
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) Install(sig, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
#endif
    static const bool at_exit = std::atexit(RemoveTempFolderAtExit) == 0;
    (void)at_exit;
  }
  ~SignalGuard() {
    for (int i = 0; i < count_; ++i) ::sigaction(saved_[i].sig, &saved_[i].action, nullptr);
  }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

 private:
  void Install(int sig, void (*handler)(int), int flags) {
    struct sigaction now = {};
    if (count_ == kMaxSaved || ::sigaction(sig, nullptr, &now) != 0) return;
    if (now.sa_handler == SIG_IGN) return;  // e.g. started by nohup: keep it so
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    saved_[count_].sig = sig;
    if (::sigaction(sig, &action, &saved_[count_].action) == 0) ++count_;
  }
  static constexpr int kMaxSaved = 16;
  struct Saved {
    int sig;
    struct sigaction action;
  };
  Saved saved_[kMaxSaved];
  int count_ = 0;
};

const char* SignalName(int sig) {
  switch (sig) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

/// A temporary persistent data folder that is removed with the run (also when the run is killed by
/// a signal it can catch).
class TempFolder {
 public:
  TempFolder() {
    // Made in place in the handlers' buffer, so that no moment of the folder's life is unknown to them.
    const std::string pattern = (std::filesystem::temp_directory_path() / "emberfall-sim-XXXXXX").string();
    if (pattern.size() >= sizeof g_temp_folder) return;
    std::memcpy(g_temp_folder, pattern.c_str(), pattern.size() + 1);
    if (mkdtemp(g_temp_folder) != nullptr) {
      path_ = g_temp_folder;
    } else {
      g_temp_folder[0] = '\0';
    }
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    g_temp_folder[0] = '\0';
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// An output of the run (the log, the state dump): every write is checked, and Finish says whether
/// all of it reached the file. "-" is the standard output.
class Output {
 public:
  Output(std::string what, std::string path) : what_(std::move(what)), path_(std::move(path)) {}
  ~Output() {
    if (file_ != nullptr && file_ != stdout) std::fclose(file_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  /// Opens (creates or truncates) the file; false with the reason in `*error`.
  bool Open(std::string* error) {
    file_ = path_ == "-" ? stdout : std::fopen(path_.c_str(), "w");
    if (file_ == nullptr) {
      *error = Reason(errno);
      return false;
    }
    return true;
  }
  void Write(std::string_view text) {
    if (file_ != nullptr && std::fwrite(text.data(), 1, text.size(), file_) != text.size() && err_ == 0)
      err_ = errno != 0 ? errno : EIO;
  }
  /// Flushes and closes the file; false with the reason in `*error` when any of it was not written.
  bool Finish(std::string* error) {
    if (file_ == nullptr) return true;
    errno = 0;
    if (std::fflush(file_) != 0 && err_ == 0) err_ = errno != 0 ? errno : EIO;
    if (std::ferror(file_) && err_ == 0) err_ = EIO;
    if (file_ != stdout && std::fclose(file_) != 0 && err_ == 0) err_ = errno != 0 ? errno : EIO;
    file_ = nullptr;
    if (err_ == 0) return true;
    *error = Reason(err_);
    return false;
  }

 private:
  std::string Reason(int err) const {
    return "cannot write " + what_ + " " + (path_ == "-" ? std::string("to the standard output") : path_) +
           ": " + std::strerror(err);
  }
  std::string what_, path_;
  FILE* file_ = nullptr;
  int err_ = 0;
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
    unsigned long long whole = 0;
    if (a == "--scene") {
      if (!value(v) || !ParseWhole(v, whole) || whole > kMaxScene)
        return fail("--scene needs a build index (0, 1, ...)");
      o.scene = static_cast<int>(whole);
      have_scene = true;
    } else if (a == "--scene-file") {
      if (!value(o.scene_file) || o.scene_file.empty()) return fail("--scene-file needs a path");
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
      if (!value(o.input) || o.input.empty()) return fail("--input needs a path");
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--bot-continue") {
      o.bot = o.bot_continue = true;
    } else if (a == "--data-dir") {
      if (!value(o.data_dir) || o.data_dir.empty()) return fail("--data-dir needs a folder");
    } else if (a == "--log") {
      if (!value(o.log) || o.log.empty()) return fail("--log needs a path or -");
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
      if (!value(o.dump_state) || o.dump_state.empty()) return fail("--dump-state needs a path or -");
    } else if (a == "--ads") {
      if (!value(v) || !ParseAdOutcome(v, &o.ads)) return fail("--ads needs reward, close, fail or never");
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--help" || a == "-h") {
      return fail("");
    } else {
      return fail("unknown option \"" + a + "\"");
    }
  }
  if (have_seconds && have_frames) return fail("give --seconds or --frames, not both");
  if (have_scene && !o.scene_file.empty()) return fail("give --scene or --scene-file, not both");
  for (const std::string& a : args)
    if (a == "--seed") o.seed_given = true;
  o.scene_given = have_scene || !o.scene_file.empty();
  o.length_given = have_seconds || have_frames;
  return true;
}

int RunSim(const SimOptions& given) {
  RegisterAllTypes();
  SignalGuard signals;

  InputScript script;
  SimOptions options = given;
  if (!options.input.empty()) {
    std::string error;
    if (!script.Load(options.input, &error)) {
      std::fprintf(stderr, "emberfall-sim: %s\n", error.c_str());
      return 2;
    }
    // A recorded session replays as it was played, unless the command line says otherwise.
    if (!options.scene_given && script.scene()) options.scene = *script.scene();
    if (!options.seed_given && script.seed()) options.seed = *script.seed();
    if (!options.length_given && script.frames()) options.frames = *script.frames();
  }
  GameRandom().Seed(options.seed);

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
  std::unique_ptr<Output> log;
  if (!options.log.empty()) {
    log = std::make_unique<Output>("the log", options.log);
    std::string error;
    if (!log->Open(&error)) {
      std::fprintf(stderr, "emberfall-sim: %s\n", error.c_str());
      return kSimOutputFailed;
    }
  }
  LogSink previous;
  if (log) {
    previous = SetLogSink([&](LogLevel level, std::string_view text) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.3f ", frames_done * kFrameSeconds);
      log->Write(seconds);
      log->Write(LogLevelName(level));
      log->Write(" ");
      log->Write(text);
      log->Write("\n");
    });
  }
  for (const std::string& t : options.traces) EnableTrace(t);

  int status = 0;
  {
    World world;
    DataLoader loader(GameDataPath());
    world.set_data(&loader);
    const bool installed = InstallSystems(world, WorldSetup{true, options.ads});
    world.on_spawn = [](const GameObject& o) { Trace("spawn", "spawn " + o.name()); };
    world.on_destroy = [](const GameObject& o) { Trace("spawn", "destroy " + o.name()); };
    world.on_scene_loaded = [](int index) { Trace("scene", "scene " + std::to_string(index)); };

    const bool loaded =
        installed && (options.scene_file.empty() ? world.LoadSceneNow(options.scene)
                                                 : loader.LoadSceneFile(world, options.scene_file));
    if (!loaded) status = 2;
    Screenshots shots(options.screenshots, kFrameSeconds);
    Bot bot;
    bot.continue_runs = options.bot_continue;
    const FpTrapScope trap;  // soak runs: an invalid operation in the frames stops the run there
    for (long k = 0; status == 0 && k < options.frames; ++k) {
      if (g_stop_signal != 0) break;  // SIGTERM, SIGINT, SIGHUP: end here, with the dump and the log
      world.input().BeginFrame();
      script.Apply(k * kFrameSeconds, world.input());
      if (options.bot) bot.Drive(world, world.input());
      shots.BeforeFrame(world, k);
      world.Frame(static_cast<float>(kFrameSeconds));
      frames_done = k + 1;
      if (world.scene_load_failed()) status = 2;
      if (QuitRequested()) break;  // the game asked to end (a quit button)
      if (!shots.AfterFrame(world, k)) status = kSimOutputFailed;
    }
    const int stopped_by = g_stop_signal;
    if (stopped_by != 0 && status == 0) {
      std::fprintf(stderr, "emberfall-sim: stopped by %s after %ld frames\n", SignalName(stopped_by),
                   frames_done);
      status = 128 + stopped_by;
    }
    if (status == 0 && !shots.CheckAllTaken()) status = 2;
    if ((status == 0 || stopped_by != 0) && !options.dump_state.empty()) {
      Output dump("the state dump", options.dump_state);
      std::string error;
      if (dump.Open(&error)) dump.Write(DumpState(world, frames_done).dump(2) + "\n");
      if (!error.empty() || !dump.Finish(&error)) {
        std::fprintf(stderr, "emberfall-sim: %s\n", error.c_str());
        if (stopped_by == 0) status = kSimOutputFailed;
      }
    }
  }
  if (log) {
    SetLogSink(previous);
    std::string error;
    if (!log->Finish(&error)) {
      std::fprintf(stderr, "emberfall-sim: %s\n", error.c_str());
      if (status == 0) status = kSimOutputFailed;
    }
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
  if (options.version) {
    std::printf("emberfall-sim %s\n", GameVersion());
    return 0;
  }
  std::string data, error_line;
  if (!FindGameDataPath(&data, &error_line)) {
    std::fprintf(stderr, "emberfall-sim: %s\n", error_line.c_str());
    return kSimBadInput;
  }
  SetGameDataPath(data);
  return RunSim(options);
}

}  // namespace emberfall
