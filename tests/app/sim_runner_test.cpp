// The headless runner: its options, exit status, state dump, log lines and determinism. Most
// tests run the built emberfall-sim; those that need a behaviour of their own run RunSim in this
// process with a test data folder.

#include "app/sim_runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/io/app_paths.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// EMBERFALL_TEST_DIR is a string given by the build, so the tests find their fixtures whatever
// folder they are started from.
const std::string kFixtures = std::string(EMBERFALL_TEST_DIR) + "/app/fixtures";

// Owns one fresh folder for as long as the object lives. Anything a test wants to read from it
// must be read before the object goes out of scope.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "emberfall-sim-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, which is why the pattern is a writable local
    // string. path_ is set only on success and otherwise stays empty.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    // An empty path_ means that no folder was made, so there is nothing to remove. The error code
    // overload keeps a failed removal from throwing out of a destructor.
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  // A plain string join: an empty name gives the folder with a trailing slash, which
  // SimOutputFailureTest uses to fill in "@".
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Gives "" for a file that cannot be opened as well as for an empty one, so callers that need
// content check for it. Binary mode keeps the bytes as written, which the byte-for-byte
// comparisons and hashes need.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A final newline does not add an empty last line: "a\nb\n" gives two lines and "" gives none. The
// tests that expect exactly one error line count on this, and a missing final newline has to be
// checked on the text itself.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Folds each byte in with an xor and a multiply that wraps modulo 2^64. The expected hashes in the
// tests below were taken with these exact constants, so changing either one invalidates them all.
// Reading bytes as unsigned char keeps those above 127 from being sign-extended into the high
// bits.
uint64_t Fnv1a(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// What one run left behind. A status of -1 means there was no normal exit status to report.
struct SimRun {
  int status = -1;
  std::string out, err;
};

// Makes one shell word of any text. Single quotes switch off all shell expansion, and a quote
// inside is written by closing, escaping and reopening: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

/// Runs the built emberfall-sim with `args`, capturing its output (the standard output goes to
/// `out_path` instead when given); `before` is shell text run first (such as a ulimit).
SimRun RunSimProgram(const std::vector<std::string>& args, const std::string& before = "",
                     const std::string& out_path = "") {
  // Holds the captured output and is removed on return, so both files are read into the result
  // first.
  TempFolder temp;
  std::string command = before + Quote(EMBERFALL_SIM_PATH);
  for (const std::string& a : args) command += " " + Quote(a);
  // With an out_path, nothing is written to temp / "out", so run.out is read from a file that does
  // not exist and comes back empty.
  command += " >" + Quote(out_path.empty() ? temp / "out" : out_path) + " 2>" + Quote(temp / "err");
  const int raw = std::system(command.c_str());
  SimRun run;
  // system() returns a raw wait status, not the exit code. The code is taken out only after a
  // normal exit.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadText(temp / "out");
  run.err = ReadText(temp / "err");
  return run;
}

TEST(SimProgramTest, DumpsTheStateOfTheMenuScene) {
  const SimRun run = RunSimProgram({"--scene", "0", "--seconds", "5", "--dump-state", "-"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json dump = json::parse(run.out);
  for (const char* key : {"time", "frames", "scene", "timeScale", "player", "run", "save", "tags", "texts"})
    EXPECT_TRUE(dump.contains(key)) << key;
  // Five seconds at 60 frames a second. The frame count is exact, while the time below is compared
  // with a tolerance because it need not be exactly 5 in floating point.
  EXPECT_EQ(dump["frames"], 300);
  EXPECT_NEAR(dump["time"].get<double>(), 5.0, 1e-4);
  EXPECT_EQ(dump["scene"], 0);
  EXPECT_EQ(dump["timeScale"], 1.0);
  EXPECT_TRUE(dump["tags"].is_object());
  EXPECT_TRUE(dump["texts"].is_array());
}

TEST(SimProgramTest, DumpsASceneFile) {
  const SimRun run =
      RunSimProgram({"--scene-file", kFixtures + "/arena.json", "--frames", "3", "--dump-state", "-"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json dump = json::parse(run.out);
  // A scene loaded from a file has no build index, and the dump shows that as -1.
  EXPECT_EQ(dump["scene"], -1);
  EXPECT_EQ(dump["frames"], 3);
  // Exact comparison works here because 1.5 and -2.0 have exact binary values.
  EXPECT_EQ(dump["player"]["x"], 1.5);
  EXPECT_EQ(dump["player"]["y"], -2.0);
  EXPECT_EQ(dump["tags"]["Wall"], 2) << "the inactive wall is not counted";
  EXPECT_EQ(dump["tags"]["Item"], 1);
}

// One refused command line. The name becomes part of the test's name, so it must be unique and
// hold only letters and digits; the message is a fragment looked for in the error output.
struct BadOptions {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const BadOptions& c, std::ostream* os) { *os << c.name; }

class SimBadOptionsTest : public ::testing::TestWithParam<BadOptions> {};

// A bad option must leave the standard output empty, so that a caller reading a dump from it never
// takes an error for data. The reason and the usage text both go to the error output.
TEST_P(SimBadOptionsTest, ExitsWith2AndSaysWhy) {
  const BadOptions& c = GetParam();
  const SimRun run = RunSimProgram(c.args);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("usage: emberfall-sim"), std::string::npos);
  EXPECT_EQ(run.out, "");
}

// Many rows hold text that strtod would accept: "0x10", " 1", "inf" and "1e30" are all numbers to
// it. They pin that the options take plain decimal values within range only. The "spawn," row
// checks that a trailing comma counts as an empty item instead of being dropped.
INSTANTIATE_TEST_SUITE_P(
    Rows, SimBadOptionsTest,
    ::testing::Values(
        BadOptions{"UnknownOption", {"--fast"}, "unknown option \"--fast\""},
        BadOptions{"FramesNotANumber", {"--frames", "ten"}, "--frames needs a whole number"},
        BadOptions{"FramesFraction", {"--frames", "2.5"}, "--frames needs a whole number"},
        BadOptions{"FramesTooMany", {"--frames", "1e30"}, "--frames needs a whole number"},
        BadOptions{"SecondsMissing", {"--seconds"}, "--seconds needs a number of seconds"},
        BadOptions{"SecondsTooMany", {"--seconds", "1e300"}, "--seconds needs a number of seconds"},
        BadOptions{"SecondsAndFrames", {"--seconds", "1", "--frames", "60"}, "not both"},
        BadOptions{"SceneNegative", {"--scene", "-1"}, "--scene needs a build index"},
        BadOptions{"SceneTooLarge", {"--scene", "1e20"}, "--scene needs a build index"},
        BadOptions{"SceneAndSceneFile", {"--scene", "1", "--scene-file", "a.json"}, "not both"},
        BadOptions{"SeedNotWhole", {"--seed", "1.5"}, "--seed needs a whole number"},
        BadOptions{"SeedTooLarge", {"--seed", "1e30"}, "--seed needs a whole number"},
        BadOptions{"UnknownTrace", {"--trace", "spawn,nonsense"}, "unknown event kind \"nonsense\""},
        BadOptions{"EmptyTraceItem", {"--trace", "spawn,"}, "unknown event kind \"\""},
        BadOptions{"ScreenshotWithoutTime", {"--screenshot", "shot.png"}, "PATH@SECONDS"},
        BadOptions{"DumpWithoutPath", {"--dump-state"}, "--dump-state needs a path or -"},
        BadOptions{"SceneInHex", {"--scene", "0x1"}, "--scene needs a build index"},
        BadOptions{"SceneFraction", {"--scene", "1.5"}, "--scene needs a build index"},
        BadOptions{"SceneWithSpace", {"--scene", " 1"}, "--scene needs a build index"},
        BadOptions{"SecondsInHex", {"--seconds", "0x10"}, "--seconds needs a number of seconds"},
        BadOptions{"SecondsInfinite", {"--seconds", "inf"}, "--seconds needs a number of seconds"},
        BadOptions{"FramesInHex", {"--frames", "0x10"}, "--frames needs a whole number"},
        BadOptions{"ScreenshotTimeInHex", {"--screenshot", "a.png@0x1"}, "PATH@SECONDS"},
        BadOptions{"EmptySceneFile", {"--scene-file", ""}, "--scene-file needs a path"},
        BadOptions{"EmptyInput", {"--input", ""}, "--input needs a path"},
        BadOptions{"EmptyDataDir", {"--data-dir", ""}, "--data-dir needs a folder"},
        BadOptions{"EmptyLog", {"--log", ""}, "--log needs a path or -"},
        BadOptions{"EmptyDump", {"--dump-state", ""}, "--dump-state needs a path or -"}),
    [](const ::testing::TestParamInfo<BadOptions>& info) { return std::string(info.param.name); });

// The first seed is 2^64 - 1, the largest value that fits. The second is 2^53 + 1, which a detour
// through double would round to 9007199254740992.
TEST(SimProgramTest, SeedIsTakenExactly) {
  SimOptions options;
  std::string error;
  ASSERT_TRUE(ParseSimOptions({"--seed", "18446744073709551615"}, options, &error)) << error;
  EXPECT_EQ(options.seed, 18446744073709551615ull);
  ASSERT_TRUE(ParseSimOptions({"--seed", "9007199254740993"}, options, &error)) << error;
  EXPECT_EQ(options.seed, 9007199254740993ull) << "beyond what a double holds exactly";
}

TEST(SimProgramTest, BadSceneFileExitsWith2AndOneErrorLine) {
  const std::string scene = kFixtures + "/bad_scene.json";
  const SimRun run = RunSimProgram({"--scene-file", scene, "--dump-state", "-"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "") << "no dump after a failed load";
  const std::vector<std::string> lines = SplitLines(run.err);
  // Exactly one line, so unlike a bad option a bad scene file does not bring up the usage text.
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_EQ(lines[0], "error " + scene + ": Enemy: NoSuchBehaviour: unknown component type");
}

TEST(SimProgramTest, MissingSceneIndexExitsWith2) {
  // 999 is well formed as a build index, so this reaches the scene lookup, unlike the "--scene"
  // rows above, which are refused while the options are parsed.
  const SimRun run = RunSimProgram({"--scene", "999"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("no scene with build index 999"), std::string::npos) << run.err;
}

TEST(SimProgramTest, InputScriptErrorNamesTheLine) {
  const std::string script = kFixtures + "/bad_input.txt";
  const SimRun run = RunSimProgram({"--input", script});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(script + ":3: unknown action \"jump\""), std::string::npos) << run.err;
  const SimRun missing = RunSimProgram({"--input", kFixtures + "/no_such_script.txt"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot open the input script"), std::string::npos) << missing.err;
  // On Linux a folder can be opened for reading and fails only when read, so without a check of
  // its own it would pass for a script with no lines.
  const SimRun folder = RunSimProgram({"--input", kFixtures});
  EXPECT_EQ(folder.status, 2) << "a folder is not an empty script";
  EXPECT_NE(folder.err.find(kFixtures + " is not a regular file"), std::string::npos) << folder.err;
  const SimRun stick = RunSimProgram({"--input", kFixtures + "/bad_stick.txt"});
  EXPECT_EQ(stick.status, 2);
  EXPECT_NE(stick.err.find(kFixtures + "/bad_stick.txt:2: move values go from -1 to 1"), std::string::npos)
      << stick.err;
}

// One run whose output cannot be written. /dev/full opens normally and fails each write with "No
// space left on device", so those rows cover errors that appear only at writing or flushing, while
// the missing-folder rows cover errors at opening.
struct OutputFailure {
  const char* name;
  std::string before;             // shell text before the command
  std::vector<std::string> args;  // "@" in an argument stands for a fresh folder
  std::string out;                // where the standard output goes ("" for a file)
  const char* message;
};

void PrintTo(const OutputFailure& c, std::ostream* os) { *os << c.name; }

class SimOutputFailureTest : public ::testing::TestWithParam<OutputFailure> {};

// An output that cannot be written in full is an exit status of 1 and one line that names it, never
// a quiet success.
TEST_P(SimOutputFailureTest, ExitsWith1AndOneLine) {
  const OutputFailure& c = GetParam();
  TempFolder folder;
  std::vector<std::string> args = c.args;
  // Puts the fresh folder, with its slash, in place of the first "@": "@none/log.txt" becomes a
  // path through a subfolder "none" that was never made, and "@log.txt" a file directly in the
  // folder.
  for (std::string& a : args)
    if (const size_t at = a.find('@'); at != std::string::npos) a.replace(at, 1, folder / "");
  const SimRun run = RunSimProgram(args, c.before, c.out);
  // For the ulimit rows the run must also outlive SIGXFSZ, which the system sends when a write
  // passes the file size limit and which kills a process by default.
  EXPECT_EQ(run.status, 1) << run.err;
  const std::vector<std::string> lines = SplitLines(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  // rfind with position 0 can match only at the start, so this is a "starts with" test.
  EXPECT_EQ(lines[0].rfind("emberfall-sim: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, SimOutputFailureTest,
    ::testing::Values(
        OutputFailure{"DumpToAFullDevice", "", {"--frames", "3", "--dump-state", "/dev/full"}, "",
                      "cannot write the state dump /dev/full: No space left on device"},
        OutputFailure{"DumpToAFullStandardOutput", "", {"--frames", "3", "--dump-state", "-"}, "/dev/full",
                      "cannot write the state dump to the standard output: No space left on device"},
        OutputFailure{"LogToAFullDevice", "", {"--frames", "3", "--log", "/dev/full", "--trace", "scene"}, "",
                      "cannot write the log /dev/full: No space left on device"},
        OutputFailure{"LogToAFullStandardOutput", "", {"--frames", "3", "--log", "-", "--trace", "scene"},
                      "/dev/full", "cannot write the log to the standard output: No space left on device"},
        OutputFailure{"LogInAMissingFolder", "", {"--frames", "3", "--log", "@none/log.txt"}, "",
                      "none/log.txt: No such file or directory"},
        OutputFailure{"DumpInAMissingFolder", "", {"--frames", "3", "--dump-state", "@none/dump.json"}, "",
                      "none/dump.json: No such file or directory"},
        // The file size limit stands in for a disk that fills up part-way.
        OutputFailure{"LogOnAFullDisk", "ulimit -f 1; ",
                      {"--scene", "1", "--bot", "--seconds", "20", "--log", "@log.txt", "--trace", "spawn"}, "",
                      "cannot write the log "},
        OutputFailure{"DumpOnAFullDisk", "ulimit -f 1; ", {"--frames", "3", "--dump-state", "@dump.json"}, "",
                      "dump.json: File too large"}),
    [](const ::testing::TestParamInfo<OutputFailure>& info) { return std::string(info.param.name); });
// clang-format on

TEST(SimProgramTest, LogLinesAreSecondsLevelText) {
  const SimRun run =
      RunSimProgram({"--scene", "0", "--frames", "30", "--log", "-", "--trace", "spawn,scene"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = SplitLines(run.out);
  ASSERT_FALSE(lines.empty());
  // Seconds with exactly three decimals, one of three levels, then text that does not begin with a
  // space. regex_match needs the whole line to fit, not just a part of it.
  const std::regex shape(R"(\d+\.\d{3} (info|warning|error) \S.*)");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, shape)) << line;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "0.000 info scene 0"), lines.end()) << run.out;
}

/// emberfall-sim started in the background with its own temporary folder (TMPDIR), so that what
/// it leaves there can be seen; its output goes to files beside that folder.
class BackgroundSim {
 public:
  explicit BackgroundSim(const std::vector<std::string>& args) {
    // Made before the fork: the program needs its TMPDIR to exist, and WaitUntilRunning calls
    // is_empty on it, which throws for a missing path.
    fs::create_directory(temp());
    std::vector<std::string> argv = {EMBERFALL_SIM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    // From here two processes run this code. The child gets 0 and either becomes the simulator or
    // leaves by _exit; the parent keeps the child's id and returns at once.
    pid_ = ::fork();
    if (pid_ == 0) {
      // Stop signals ignored by whoever started the tests must not stay ignored here.
      for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGABRT}) ::signal(sig, SIG_DFL);
      ::setenv("TMPDIR", temp().c_str(), 1);
      // The child must leave with _exit on a failure: a normal return would go on running the
      // tests in a second process, and its destructors would remove the folder that the parent
      // still uses. The codes 99 and 98 tell a failed redirection from a failed exec.
      if (!std::freopen((folder_ / "out").c_str(), "w", stdout) ||
          !std::freopen((folder_ / "err").c_str(), "w", stderr))
        ::_exit(99);
      // execv wants an array of char pointers ended by a null. The pointers refer to the strings
      // in argv, which must not change after this point.
      std::vector<char*> raw;
      for (std::string& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      ::execv(raw[0], raw.data());
      ::_exit(98);
    }
  }
  ~BackgroundSim() {
    // Kills and reaps a run that was never stopped, for instance after a failed assertion. This
    // body runs before folder_ is destroyed, so the process is gone by the time its folder is
    // removed. The check on pid_ matters after a failed fork, since kill(-1, ...) would signal
    // every process the user may signal.
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  /// Waits (up to 20 s) until the run has made its data folder and, if `log` is given, has logged a
  /// line after its first frame (it is past loading, in the frame loop).
  bool WaitUntilRunning(const std::string& log = "") {
    // 2000 tries with 10 ms between them make up the 20 seconds.
    for (int i = 0; i < 2000; ++i) {
      if (!fs::is_empty(temp())) {
        if (log.empty()) return true;
        // Lines from loading and the first frame carry the time 0.000, so any other stamp shows
        // that the frame loop has moved on.
        for (const std::string& line : SplitLines(ReadText(log)))
          if (line.rfind("0.000 ", 0) != 0) return true;
      }
      ::usleep(10000);
    }
    // A run that ended early also arrives here, after the full wait, so callers assert on the
    // result before sending a signal.
    return false;
  }
  // Sends the signal and blocks until the run has ended. The result is the raw wait status, so
  // that callers can tell an exit with a code from a death by signal.
  int Stop(int sig) {
    ::kill(pid_, sig);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // The process has been reaped and the system may give its id to another one, so the destructor
    // must not signal it again.
    waited_ = true;
    return status;
  }
  std::string temp() const { return folder_ / "tmp"; }
  std::string operator/(const std::string& name) const { return folder_ / name; }

 private:
  TempFolder folder_;
  pid_t pid_ = -1;
  bool waited_ = false;
};

// SIGTERM, SIGINT and SIGHUP end the run at the next frame: the dump and the whole log are written,
// the temporary data folder is gone, and the status says which signal it was.
TEST(SimProgramTest, AStopSignalEndsTheRunWithTheDumpAndTheLog) {
  // The first element is written out as std::pair so that the list's type can be deduced; the
  // other braces then convert to it.
  for (const auto& [sig, name] : {std::pair{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}}) {
    SCOPED_TRACE(name);
    // Declared before the simulator, so it is destroyed after it: on an early return the run is
    // killed before the folder it writes to is removed.
    TempFolder out;
    BackgroundSim sim({"--scene", "1", "--bot-continue", "--seconds", "1000000", "--log", out / "log.txt",
                       "--trace", "spawn", "--dump-state", out / "dump.json"});
    // Waiting for a later log line ensures that the signal arrives in the frame loop and that
    // there are frames to report.
    ASSERT_TRUE(sim.WaitUntilRunning(out / "log.txt"));
    const int status = sim.Stop(sig);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // The run catches the signal and exits normally with the shell's convention for it: SIGTERM is
    // 15, so the code is 143; SIGINT gives 130 and SIGHUP 129.
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    EXPECT_TRUE(fs::is_empty(sim.temp())) << "the temporary data folder is removed";
    const json dump = json::parse(ReadText(out / "dump.json"));
    const long frames = dump["frames"].get<long>();
    EXPECT_GT(frames, 0);
    // The million seconds asked for would be 60,000,000 frames, so a smaller count proves that the
    // run was cut short.
    EXPECT_LT(frames, 60000000);
    // The first line (a sanitizer build may add its report after it).
    EXPECT_EQ(SplitLines(ReadText(sim / "err")).at(0), "emberfall-sim: stopped by " + std::string(name) +
                                                           " after " + std::to_string(frames) + " frames");
    const std::string log = ReadText(out / "log.txt");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n') << "no line cut off";
    const std::regex shape(R"(\d+\.\d{3} (info|warning|error) \S.*)");
    const std::vector<std::string> lines = SplitLines(log);
    for (const std::string& line : lines) ASSERT_TRUE(std::regex_match(line, shape)) << line;
    // stod reads the time at the start of the line and stops at the space. No event may be later
    // than the last frame, give or take the rounding to three decimals.
    EXPECT_LE(std::stod(lines.back()), frames / 60.0 + 1e-3);
  }
}

// A run that dies (an abort: a failed assertion; a crash) still removes its temporary data folder,
// then dies of the same signal.
TEST(SimProgramTest, ADyingRunRemovesItsTemporaryFolder) {
  // Signals that the run does not turn into an orderly stop. Each one ends a process by default,
  // which the check for a death by that same signal depends on.
  std::vector<int> deadly = {SIGABRT, SIGQUIT, SIGUSR1};
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizers own SIGSEGV
  deadly.push_back(SIGSEGV);
#endif
  for (int sig : deadly) {
    SCOPED_TRACE(sig);
    BackgroundSim sim({"--scene", "1", "--seconds", "1000000"});
    // No log is needed here: once the data folder exists there is something to clean up.
    ASSERT_TRUE(sim.WaitUntilRunning());
    const int status = sim.Stop(sig);
    // WIFSIGNALED is true only for a process killed by a signal. An exit with code 128 + sig, as
    // in the test above, would fail here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(fs::is_empty(sim.temp()));
  }
}

// The scene file holds only engine objects, so the dump is pinned to the state dump's format and
// the scene; a change to either must change this hash on purpose.
TEST(SimProgramTest, SameSceneInputAndSeedGiveTheSameDump) {
  const std::vector<std::string> args = {"--scene-file", kFixtures + "/arena.json",
                                         "--input",      kFixtures + "/walk.txt",
                                         "--seed",       "7",
                                         "--seconds",    "3",
                                         "--dump-state", "-"};
  const SimRun first = RunSimProgram(args);
  const SimRun second = RunSimProgram(args);
  ASSERT_EQ(first.status, 0) << first.err;
  // Comparing two separate processes catches whatever differs from run to run, such as an order
  // that depends on addresses. The hash below also catches a result that is repeatable but has
  // changed.
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(Fnv1a(first.out), 16809614643948471762ull) << first.out;
}

// ---- runs in this process, with a behaviour that uses the generator, spawns and shows text ----

/// Walks at random, spawns sparks that destroy themselves after a random delay, and shows the
/// number of sparks.
class Drifter : public Behaviour {
 public:
  // What gets copied for each spark. With no object set, the Drifter only walks.
  Handle<GameObject> spark;
  float step = 0.1f;
  std::string text;
  // Nothing in this class assigns spark or step, so the names given here are how they get values
  // other than their defaults.
  void Fields(FieldList& f) override {
    f.Add("spark", spark);
    f.Add("step", step);
    f.Add("text", text);
  }
  // Points at the member itself, so the text shown is the one OnFrame wrote last, and the pointer
  // is good only while this object lives.
  const std::string* DisplayText() const override { return &text; }
  void OnFrame() override {
    // A reference to the world's own generator, which --seed sets. The number and order of the
    // draws below decide the whole run, so adding, removing or moving one changes the hash pinned
    // in SameSeedSameDumpByteForByte.
    Random& random = world().random();
    Transform& t = game_object().transform();
    t.set_local_position(t.local_position() + Vec3(random.InsideUnitCircle() * step, 0));
    // The handle is tested first, so without a spark the draw is skipped too and the generator
    // stays where it was.
    if (spark && random.Range(0, 6) == 0) {
      GameObject* s = world().Spawn(*spark, t.position(), RotationZ(random.Range(0.0f, 360.0f)));
      world().Destroy(s, random.Range(0.1f, 0.6f));
    }
    // Where it is, so that every spark's text differs and the order of texts shows in the dump.
    text = game_object().name() + " " + std::to_string(world().FindAllWithTag("Spark").size()) + " at " +
           std::to_string(static_cast<int>(t.position().x * 1000));
  }
};

class SimInProcessTest : public ::testing::Test {
 protected:
  // The data path is shared by the whole process, so the old one is saved before the body replaces
  // it and the destructor puts it back for later tests. Drifter is registered here because a scene
  // can name it only once its type is known.
  SimInProcessTest() : saved_data_path_(GameDataPath()) {
    TypeRegistry::Get().Register<Drifter>("Drifter");
    SetGameDataPath(kFixtures + "/data");
  }
  ~SimInProcessTest() override { SetGameDataPath(saved_data_path_); }

  /// Runs scene 0 of the test data for `seconds` and returns the dump.
  std::string Run(unsigned long long seed, double seconds, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--scene",      "0",
                                     "--seed",       std::to_string(seed),
                                     "--frames",     std::to_string(static_cast<long>(seconds * 60)),
                                     "--dump-state", temp_ / "dump.json"};
    // The extra options must not include --seconds, since the options refuse it together with
    // --frames.
    args.insert(args.end(), extra.begin(), extra.end());
    SimOptions options;
    std::string error;
    // EXPECT is used because ASSERT can only return from a function that returns void. After a
    // failure the run goes on, and the dump may come back empty.
    EXPECT_TRUE(ParseSimOptions(args, options, &error)) << error;
    EXPECT_EQ(RunSim(options), 0);
    return ReadText(temp_ / "dump.json");
  }

  std::string saved_data_path_;
  TempFolder temp_;
};

TEST_F(SimInProcessTest, SameSeedSameDumpByteForByte) {
  const std::string first = Run(7, 4);
  const std::string again = Run(7, 4);
  const std::string other = Run(8, 4);
  // Two failed runs would both give "" and compare equal, so an empty dump is ruled out first.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other) << "the seed reaches the game's generator";
  const json dump = json::parse(first);
  EXPECT_GT(dump["texts"].size(), 2u) << "sparks were alive at the end: " << first;
  // Pins the result across builds, not only between two runs of one build. The message prints the
  // dump so that a changed hash can be looked into.
  EXPECT_EQ(Fnv1a(first), 7937918930200108553ull) << first;
}

TEST_F(SimInProcessTest, TraceWritesSceneSpawnAndDestroyLines) {
  // Only the log matters here, so the returned dump is dropped.
  Run(3, 2, {"--log", temp_ / "log.txt", "--trace", "spawn,scene"});
  const std::vector<std::string> lines = SplitLines(ReadText(temp_ / "log.txt"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "0.000 info scene 0");
  const std::regex spawn(R"((\d+\.\d{3}) info spawn Spark)");
  const std::regex destroy(R"((\d+\.\d{3}) info destroy Spark)");
  int spawns = 0, destroys = 0;
  double last = 0;
  for (const std::string& line : lines) {
    std::smatch m;
    const bool is_spawn = std::regex_match(line, m, spawn);
    // The second match is tried only when the first failed. Trying it after a success would
    // overwrite m, and the time read below would be lost.
    const bool is_destroy = !is_spawn && std::regex_match(line, m, destroy);
    if (!is_spawn && !is_destroy) continue;
    const double at = std::stod(m[1]);
    // Equal times are allowed, since events of one frame carry the same stamp.
    EXPECT_GE(at, last) << "lines in time order";
    last = at;
    // A bool adds 0 or 1, so each line kept raises exactly one of the two counts.
    spawns += is_spawn, destroys += is_destroy;
  }
  EXPECT_GT(spawns, 5);
  EXPECT_GT(destroys, 0);
  // Sparks still alive when the run ends have a spawn line and no destroy line, so the counts need
  // not be equal.
  EXPECT_LE(destroys, spawns);
}

}  // namespace
}  // namespace emberfall
