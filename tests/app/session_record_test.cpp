// A session played in the window through its own input layer (SDL events pushed under the dummy
// video driver) is recorded; the runner replays the script and ends in the same state dump.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/game_loop.h"
#include "app/input_script.h"
#include "app/session_recorder.h"
#include "app/state_dump.h"
#include "platform/core/world.h"
#include "platform/io/app_paths.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SessionRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("test", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    std::string pattern = (fs::temp_directory_path() / "emberfall-record-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    SetPersistentDataPath(dir_.string());  // the player's folder, where F9 writes its recordings
  }
  void TearDown() override {
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void Frames(GameSession& session, int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(session.Frame()) << "the game ended at a pushed frame";
  }
  void Key(SDL_EventType type, SDL_Scancode code, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
  }
  /// The mouse's left button at window point (x, y), top-left origin as SDL reports it.
  void Mouse(SDL_EventType type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  /// A finger of a touch screen at window point (x, y) of the 1280x720 window.
  void Finger(SDL_EventType type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.x = x / 1280.0f;
    e.tfinger.y = y / 720.0f;
    e.tfinger.windowID = SDL_GetWindowID(window_);
    SDL_PushEvent(&e);
  }
  /// Clicks the button named `name` with the mouse (or taps it with a finger), found by trying
  /// points of the window.
  void Click(GameSession& session, const std::string& name, bool finger = false) {
    World& world = *session.world();
    UiSystem* ui = world.system<UiSystem>();
    ASSERT_NE(ui, nullptr);
    const Vec2 screen = world.input().screen_size;
    for (int y = 10; y < 720; y += 20)
      for (int x = 10; x < 1280; x += 20) {
        const Vec2 at{x * screen.x / 1280, screen.y - y * screen.y / 720};
        auto* b = dynamic_cast<Button*>(ui->Pick(world, at));
        if (!b || b->game_object().name() != name) continue;
        if (finger) Finger(SDL_FINGERDOWN, x, y);
        if (!finger) Mouse(SDL_MOUSEBUTTONDOWN, x, y);
        Frames(session, 2);
        if (finger) Finger(SDL_FINGERUP, x, y);
        if (!finger) Mouse(SDL_MOUSEBUTTONUP, x, y);
        Frames(session, 1);
        return;
      }
    FAIL() << "no button " << name << " on the screen";
  }

  /// Runs the runner on the script (with `args` added): its exit status, and its dump.
  int Replay(const fs::path& script, nlohmann::json* dump, const std::string& args = "") {
    const fs::path out = dir_ / "replayed.json";
    const std::string command = std::string("'") + EMBERFALL_SIM_PATH + "' " + args + " --input '" +
                                script.string() + "' --dump-state '" + out.string() + "' 2>'" +
                                (dir_ / "err").string() + "'";
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (status == 0) *dump = nlohmann::json::parse(ReadText(out));
    return status;
  }

  SDL_Window* window_ = nullptr;
  fs::path dir_;
};

TEST_F(SessionRecordTest, TheRunnerReplaysARecordedSessionToTheSameDump) {
  const fs::path script = dir_ / "session.txt";
  GameOptions options;
  options.record = script.string();
  {
    GameSession session(window_, options, /*paced=*/false);
    ASSERT_TRUE(session.Start()) << session.status();
    Frames(session, 10);
    Click(session, "PlayButton");  // the main menu's PLAY: into the arena
    Frames(session, 30);
    ASSERT_EQ(session.world()->scene_index(), 1);
    Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w);  // walk up, then up and right while firing right
    Frames(session, 20);
    Key(SDL_KEYDOWN, SDL_SCANCODE_D, SDLK_d);
    Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    Frames(session, 40);
    Key(SDL_KEYUP, SDL_SCANCODE_W, SDLK_w);
    Key(SDL_KEYUP, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    Frames(session, 10);
    Mouse(SDL_MOUSEBUTTONDOWN, 1000, 200);  // aim at the pointer: an unround stick value
    Frames(session, 30);
    Mouse(SDL_MOUSEBUTTONUP, 1000, 200);
    Key(SDL_KEYUP, SDL_SCANCODE_D, SDLK_d);
    Frames(session, 5);
    Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);  // pause, then resume by its button
    Frames(session, 1);
    Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    Frames(session, 20);
    Click(session, "BtnResume", /*finger=*/true);
    Frames(session, 60);
    ASSERT_EQ(session.Finish(), 0);
  }

  const std::string text = ReadText(script);
  for (const char* line : {"# scene 0\n", "press PlayButton\n", "move 0 1\n", "move 1 1\n", "aim 1 0\n",
                           "key Escape\n", "press BtnResume\n", "key W\n", "hold Fire1\n", "release Fire1\n"})
    EXPECT_NE(text.find(line), std::string::npos) << "no \"" << line << "\" in\n" << text;
  const nlohmann::json live = nlohmann::json::parse(ReadText(DumpPathFor(script.string())));
  EXPECT_EQ(live["scene"], 1);
  EXPECT_EQ(live["frames"], 232);

  nlohmann::json replayed;
  ASSERT_EQ(Replay(script, &replayed), 0) << ReadText(dir_ / "err");
  EXPECT_EQ(replayed, live) << nlohmann::json::diff(live, replayed).dump(1);
}

TEST_F(SessionRecordTest, F9RecordsFromAFreshStartOfTheSceneItIsPressedIn) {
  GameOptions options;  // no --record: F9 alone
  fs::path script;
  {
    GameSession session(window_, options, /*paced=*/false);
    ASSERT_TRUE(session.Start());
    Frames(session, 5);
    Click(session, "PlayButton");
    Frames(session, 40);  // some play before the recording: it must not count
    Key(SDL_KEYDOWN, SDL_SCANCODE_F9, SDLK_F9);
    Frames(session, 1);
    ASSERT_TRUE(session.recording());
    Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    Frames(session, 50);
    Key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
    Frames(session, 10);
    Key(SDL_KEYDOWN, SDL_SCANCODE_F9, SDLK_F9);
    Frames(session, 1);
    EXPECT_FALSE(session.recording());
    for (const auto& entry : fs::directory_iterator(PersistentDataPath()))
      if (entry.path().extension() == ".txt") script = entry.path();
    ASSERT_FALSE(script.empty()) << "no session-*.txt in " << PersistentDataPath();
    ASSERT_EQ(session.Finish(), 0);
  }
  const std::string text = ReadText(script);
  EXPECT_NE(text.find("# scene 1\n# seed "), std::string::npos) << text;
  EXPECT_NE(text.find("# frames 60\n"), std::string::npos) << text;
  EXPECT_NE(text.find("0.0000 move -1 0\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("F9"), std::string::npos) << text;
  nlohmann::json replayed;
  ASSERT_EQ(Replay(script, &replayed), 0) << ReadText(dir_ / "err");
  EXPECT_EQ(replayed, nlohmann::json::parse(ReadText(DumpPathFor(script.string()))));
  std::error_code ignored;
  fs::remove(script, ignored);
  fs::remove(DumpPathFor(script.string()), ignored);
}

TEST_F(SessionRecordTest, TheWindowReplaysAScriptAsTheRunnerDoes) {
  const fs::path script = dir_ / "played.txt";
  std::ofstream(script) << "# scene 1\n# seed 77\n# frames 150\n"
                           "0 move 1 0.5\n0.5 aim 0 -1\n1.2 key Escape\n1.6 press BtnResume\n2 aim 0 0\n";
  GameOptions options;
  options.replay = script.string();
  nlohmann::json window;
  {
    GameSession session(window_, options, /*paced=*/false);
    ASSERT_TRUE(session.Start());
    // The devices do not play: a key held meanwhile changes nothing.
    Key(SDL_KEYDOWN, SDL_SCANCODE_S, SDLK_s);
    int frames = 0;
    while (session.Frame()) ASSERT_LT(++frames, 1000) << "the replay does not end";
    EXPECT_EQ(frames, 150);
    window = DumpState(*session.world(), frames);
    EXPECT_EQ(session.Finish(), 0);
  }
  nlohmann::json replayed;
  ASSERT_EQ(Replay(script, &replayed), 0) << ReadText(dir_ / "err");
  EXPECT_EQ(replayed, window) << nlohmann::json::diff(window, replayed).dump(1);
}

// The runner takes a recorded script's scene, seed and length unless its own options give them.
TEST_F(SessionRecordTest, TheRunnerFollowsTheHeaderUnlessToldOtherwise) {
  const fs::path script = dir_ / "header.txt";
  std::ofstream(script)
      << "# emberfall session\n# scene 1 is not a header: a comment\n# scene 2\n# frames 30\n"
         "# seed 9\n0 move 1 0\n";
  struct Case {
    std::string args;
    int scene;
    int frames;
  };
  // clang-format off
  const Case cases[] = {
      {"", 2, 30},
      {"--scene 1", 1, 30},
      {"--frames 12", 2, 12},
      {"--seconds 0.5 --scene 0", 0, 30},
  };
  // clang-format on
  for (const Case& c : cases) {
    nlohmann::json dump;
    ASSERT_EQ(Replay(script, &dump, c.args), 0) << c.args << ": " << ReadText(dir_ / "err");
    EXPECT_EQ(dump["scene"], c.scene) << c.args;
    EXPECT_EQ(dump["frames"], c.frames) << c.args;
  }
  // The seed: the header's, unless --seed gives another (the arena's spawns differ).
  nlohmann::json header_seed, seed_9, seed_10;
  ASSERT_EQ(Replay(script, &header_seed, "--frames 600"), 0);
  ASSERT_EQ(Replay(script, &seed_9, "--frames 600 --seed 9"), 0);
  ASSERT_EQ(Replay(script, &seed_10, "--frames 600 --seed 10"), 0);
  EXPECT_EQ(header_seed, seed_9);
  EXPECT_NE(header_seed, seed_10);
}

TEST(GameOptionsTest, ParsesTheWindowsOptions) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    const char* record;
    const char* replay;
    const char* error;
  };
  // clang-format off
  const Case cases[] = {
      {{}, true, "", "", ""},
      {{"--record", "a.txt"}, true, "a.txt", "", ""},
      {{"--replay", "b.txt"}, true, "", "b.txt", ""},
      {{"--record"}, false, "", "", "--record needs a path"},
      {{"--replay", ""}, false, "", "", "--replay needs a path"},
      {{"--record", "a", "--replay", "b"}, false, "", "", "give --record or --replay, not both"},
      {{"--fast"}, false, "", "", "unknown option \"--fast\""},
  };
  // clang-format on
  for (const Case& c : cases) {
    GameOptions o;
    std::string error;
    EXPECT_EQ(ParseGameOptions(c.args, o, &error), c.ok) << error;
    EXPECT_EQ(error, c.error);
    if (c.ok) {
      EXPECT_EQ(o.record, c.record);
      EXPECT_EQ(o.replay, c.replay);
    }
  }
  GameOptions o;
  ASSERT_TRUE(ParseGameOptions({"--version", "--help"}, o, nullptr));
  EXPECT_TRUE(o.version && o.help);
  EXPECT_FALSE(o.startup_time);
  EXPECT_FALSE(o.bot || o.frame_times);
  ASSERT_TRUE(ParseGameOptions({"--scene", "4", "--startup-time"}, o, nullptr));
  EXPECT_TRUE(o.startup_time);
  EXPECT_EQ(o.scene, 4);
  ASSERT_TRUE(ParseGameOptions({"--bot", "--frame-times"}, o, nullptr));
  EXPECT_TRUE(o.bot && o.frame_times);
}

// A held fire button replays as held: down in its first frame, up in the frame after its release.
TEST(InputScriptHoldTest, HoldKeepsTheFireButtonDownUntilReleased) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("0.0166 hold Fire1\n0.05 release Fire1\n", "t", &error)) << error;
  Input input;
  // clang-format off
  struct Frame { bool down, held, up; };
  const Frame frames[] = {{false, false, false}, {true, true, false}, {false, true, false},
                          {false, false, true}, {false, false, false}};
  // clang-format on
  for (int k = 0; k < 5; ++k) {
    input.BeginFrame();
    script.Apply(k / 60.0, input);
    EXPECT_EQ(input.GetButtonDown("Fire1"), frames[k].down) << "frame " << k;
    EXPECT_EQ(input.GetButton("Fire1"), frames[k].held) << "frame " << k;
    EXPECT_EQ(input.GetButtonUp("Fire1"), frames[k].up) << "frame " << k;
  }
}

// The time written for a frame is reached by the runner's frame clock in that frame, not before.
TEST(FrameTimeTest, EachFrameTimeFallsDueInItsOwnFrame) {
  for (long frame : {0L, 1L, 2L, 3L, 59L, 60L, 61L, 599L, 3600L, 216000L + 7}) {
    InputScript script;
    ASSERT_TRUE(script.Parse(FrameTime(frame) + " key X\n", "t", nullptr)) << FrameTime(frame);
    Input input;
    if (frame > 0) {
      script.Apply((frame - 1) * (1.0 / 60.0), input);
      EXPECT_FALSE(input.GetKeyDown("X")) << "frame " << frame << " at " << FrameTime(frame) << " came early";
    }
    script.Apply(frame * (1.0 / 60.0), input);
    EXPECT_TRUE(input.GetKeyDown("X")) << "frame " << frame << " at " << FrameTime(frame);
  }
}

}  // namespace
}  // namespace emberfall
