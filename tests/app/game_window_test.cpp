// The windowed game without a display: it says so and ends, unless it was asked to draw offscreen.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace emberfall {
namespace {

namespace fs = std::filesystem;

/// The game program, built beside the runner (absent when the build has no window).
std::string GamePath() {
  std::string path = EMBERFALL_SIM_PATH;
  return path.substr(0, path.size() - std::string("-sim").size());
}

struct GameRun {
  int status = -1;
  std::string err;
};

/// Runs the game with no display at all and `env` added, for at most `seconds`: then it gets
/// SIGTERM, which the window's loop takes as a quit. Its data folder is a fresh one. In a sanitizer
/// build, leak checks are off for it: the video and GL driver libraries SDL loads and unloads again
/// leave allocations the leak checker cannot name, let alone suppress.
GameRun RunWithoutDisplay(const std::string& env, int seconds) {
  std::string pattern = (fs::temp_directory_path() / "emberfall-game-XXXXXX").string();
  EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string home = pattern;
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER HOME='" + home +
      "' XDG_DATA_HOME='" + home +
      "' ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" SDL_AUDIODRIVER=dummy " + env +
      " timeout --preserve-status " + std::to_string(seconds) + " '" + GamePath() +
      "' </dev/null >/dev/null 2>'" + home + "/err'";
  const int raw = std::system(command.c_str());
  GameRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(home + "/err");
  std::stringstream text;
  text << in.rdbuf();
  run.err = text.str();
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return run;
}

TEST(GameWindowTest, WithoutADisplayItSaysSoAndExitsWith1) {
  if (!fs::exists(GamePath())) GTEST_SKIP() << "no windowed build";
  const GameRun run = RunWithoutDisplay("", 20);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("emberfall: no display found"), std::string::npos) << run.err;
}

TEST(GameWindowTest, TheOffscreenDriverAskedForRunsUntilItIsStopped) {
  if (!fs::exists(GamePath())) GTEST_SKIP() << "no windowed build";
  const GameRun run = RunWithoutDisplay("SDL_VIDEODRIVER=offscreen", 2);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("no display"), std::string::npos) << run.err;
}

TEST(GameWindowTest, EmberfallRendererChoosesTheWindowsDrawingOrIsRefused) {
  if (!fs::exists(GamePath())) GTEST_SKIP() << "no windowed build";
  struct Case {
    const char* value;
    int status;
    const char* err;  // in what it prints, or "" when it must warn of nothing (no fallback)
  };
  const Case cases[] = {
      {"software", 0, ""},
      {"opengl", 2, "emberfall: EMBERFALL_RENDERER must be software, gpu or auto, not \"opengl\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const GameRun run =
        RunWithoutDisplay(std::string("SDL_VIDEODRIVER=offscreen EMBERFALL_RENDERER=") + c.value, 2);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (*c.err) {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err.find("Renderer:"), std::string::npos) << run.err;
    }
  }
}

}  // namespace
}  // namespace emberfall
