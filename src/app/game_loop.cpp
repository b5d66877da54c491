#include "app/game_loop.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>

#include "app/bot.h"
#include "app/input_script.h"
#include "app/session_recorder.h"
#include "app/state_dump.h"
#include "app/type_setup.h"
#include "meta/settings.h"
#include "platform/core/engine_systems.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/input/input_devices.h"
#include "platform/io/app_paths.h"
#include "platform/io/file_store.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"

namespace emberfall {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

bool IsFullscreenToggle(const SDL_KeyboardEvent& key) {
  if (key.type != SDL_KEYDOWN || key.repeat) return false;
  const SDL_Keycode k = key.keysym.sym;
  return k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT));
}

/// Fullscreen on the window's display, or back to the window it was. The window is also sized
/// to the display itself: without a window manager nothing else resizes it, and SDL would draw
/// a display-sized picture into the old window (a cropped HUD until the window was resized).
void SetFullscreen(SDL_Window* window, bool on) {
  static SDL_Rect windowed{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720};
  const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (on == full) return;
  if (on) {
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.w, &windowed.h);
    SDL_Rect display;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display) == 0) {
      SDL_SetWindowPosition(window, display.x, display.y);
      SDL_SetWindowSize(window, display.w, display.h);
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, windowed.w, windowed.h);
    SDL_SetWindowPosition(window, windowed.x, windowed.y);
  }
}

void ToggleFullscreen(SDL_Window* window) {
  SetFullscreen(window, !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP));
}

/// The drawable's size in pixels (larger than the window's on high-density screens).
Vec2 DrawableSize(SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  return {static_cast<float>(w > 0 ? w : 1), static_cast<float>(h > 0 ? h : 1)};
}

bool WriteText(const std::string& path, const std::string& text, std::string* error) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  return WriteFileAtomically(path, std::span<const uint8_t>(bytes, text.size()), error);
}

/// A fresh folder for a recorded or replayed session's save, removed with it: the session must
/// start from the same save as its replay does.
std::string MakeSessionFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "emberfall-session-XXXXXX").string();
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace

const char* const kGameUsage =
    "usage: emberfall [--scene N] [--record PATH | --replay PATH] [--bot] [--startup-time] [--frame-times]\n"
    "                 [--version] [--help]\n"
    "  --scene N      start in build index N instead of the main menu\n"
    "  --record PATH  write the session to PATH as an input script (its state dump beside it,\n"
    "                 PATH.dump.json); emberfall-sim --input PATH replays it. F9 starts and stops a\n"
    "                 recording while playing.\n"
    "  --replay PATH  play a recorded script back in the window\n"
    "  --bot          start with the built-in bot playing (F2 hands the sticks to it and back)\n"
    "  --startup-time print how long the start took, up to the first frame presented, and quit\n"
    "  --frame-times  print at the end how long the frames took to make and present (their work,\n"
    "                 not the wait for the next) and how many ran a second\n"
    "  --version      print the version\n"
    "Environment: EMBERFALL_DATA names the data folder. EMBERFALL_RENDERER=software draws the window\n"
    "with the game's own rasteriser, =gpu on SDL's GPU renderer (OpenGL, ...); unset or auto: software\n"
    "where GL could only rasterise in software too (on Linux, no GPU render node in /dev/dri, or\n"
    "LIBGL_ALWAYS_SOFTWARE=1).\n";

bool ParseGameOptions(const std::vector<std::string>& args, GameOptions& o, std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto path = [&](std::string& out, const char* what) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        if (error) *error = std::string(what) + " needs a path";
        return false;
      }
      out = args[++i];
      return true;
    };
    if (a == "--scene") {
      const std::string n = i + 1 < args.size() ? args[++i] : "";
      const bool digits =
          !n.empty() && n.size() <= 6 && n.find_first_not_of("0123456789") == std::string::npos;
      if (!digits) {
        if (error) *error = "--scene needs a build index (0, 1, ...)";
        return false;
      }
      o.scene = std::stoi(n);
    } else if (a == "--record") {
      if (!path(o.record, "--record")) return false;
    } else if (a == "--replay") {
      if (!path(o.replay, "--replay")) return false;
    } else if (a == "--startup-time") {
      o.startup_time = true;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--frame-times") {
      o.frame_times = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else {
      if (error) *error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  if (!o.record.empty() && !o.replay.empty()) {
    if (error) *error = "give --record or --replay, not both";
    return false;
  }
  return true;
}

std::string DumpPathFor(const std::string& script_path) { return script_path + ".dump.json"; }

struct GameSession::State {
  SDL_Window* window = nullptr;
  GameOptions options;
  bool paced = true;
  std::string own_save;  // the player's persistent folder
  std::unique_ptr<DataLoader> loader;
  std::unique_ptr<World> world;
  InputDevices devices;
  Bot bot;
  bool bot_playing = false;
  SessionRecorder recorder;
  std::string record_path;
  std::optional<InputScript> replay;
  long replay_frames = -1;  // -1: until the window closes
  std::string session_folder;
  bool fixed_clock = false;
  WindowDrawing drawing = WindowDrawing::kGpu;  // chosen at the start, kept for the session
  bool fullscreen = false;                      // as last set from the settings (F11 toggles without them)
  long frame = 0;
  Uint64 last = 0;
  Uint64 next_due = 0;          // when the next paced frame is to start
  std::vector<double> work_ms;  // --frame-times: each frame's own time, the first left out
  Uint64 timed_from = 0, timed_to = 0;

  ~State() { RemoveSessionFolder(); }

  void RemoveSessionFolder() {
    std::error_code ignored;
    if (!session_folder.empty()) std::filesystem::remove_all(session_folder, ignored);
    session_folder.clear();
  }

  /// A new world playing build index `scene`; false with the status in `*status`.
  bool LoadWorld(int scene, int* status) {
    world.reset();
    loader = std::make_unique<DataLoader>(GameDataPath());
    world = std::make_unique<World>();
    world->set_data(loader.get());
    if (!InstallSystems(*world, WorldSetup{false})) {
      *status = 2;
      return false;
    }
    Renderer* renderer = world->system<Renderer>();
    world->input().screen_size = DrawableSize(window);
    // The scene first: its sprites are rasterised on other threads while the window's
    // renderer starts, which is most of the start-up with software GL.
    if (!renderer) {
      *status = 1;
      return false;
    }
    if (!world->LoadSceneNow(scene)) {
      *status = 2;
      return false;
    }
    renderer->set_window_drawing(drawing);
    renderer->PrepareForWindow(*world, world->input().screen_size);
    if (!renderer->AttachWindow(window, true)) {
      *status = 1;
      return false;
    }
    drawing = renderer->window_drawing();  // the GPU from now on when software could not start
    frame = 0;
    last = SDL_GetPerformanceCounter();
    return true;
  }

  /// Starts a session on the fixed clock from a fresh save: what a recording and a replay need.
  bool UseSessionFolder() {
    RemoveSessionFolder();
    session_folder = MakeSessionFolder();
    if (session_folder.empty()) {
      std::fprintf(stderr, "emberfall: cannot create a temporary folder for the session's save\n");
      return false;
    }
    SetPersistentDataPath(session_folder);
    fixed_clock = true;
    return true;
  }

  /// Writes the recording so far; false after printing why.
  bool WriteRecording() {
    recorder.Stop();
    std::string error;
    if (!WriteText(record_path, recorder.Script(frame), &error) ||
        !WriteText(DumpPathFor(record_path), DumpState(*world, frame).dump(2) + "\n", &error)) {
      std::fprintf(stderr, "emberfall: %s\n", error.c_str());
      return false;
    }
    std::printf("emberfall: recorded %ld frames to %s\n", frame, record_path.c_str());
    std::fflush(stdout);
    return true;
  }
};

GameSession::GameSession(SDL_Window* window, GameOptions options, bool paced)
    : s_(std::make_unique<State>()) {
  s_->window = window;
  s_->options = std::move(options);
  s_->paced = paced;
  s_->own_save = PersistentDataPath();
  // The mouse aims from the player, except while it holds a press on the UI (a button click
  // must not fire the gun).
  State* s = s_.get();
  // With the drag stick chosen, a mouse drag walks instead.
  s_->devices.set_aim_origin([s]() -> std::optional<Vec2> {
    if (CurrentSettings().dragStick) return std::nullopt;
    World& world = *s->world;
    UiSystem* ui = world.system<UiSystem>();
    Input& input = world.input();
    if (ui && ui->mouse_captured()) return std::nullopt;
    if (ui && input.GetMouseButtonDown()) {
      bool over_ui = false;
      ui->Pick(world, input.mouse_position, &over_ui);
      if (over_ui) return std::nullopt;
    }
    GameObject* player = world.FindWithTag("Player");
    Camera* camera = Camera::Main(world);
    if (!player || !camera) return std::nullopt;
    const Vec3 p = camera->WorldToScreenPoint(player->transform().position());
    return Vec2(p.x, p.y);
  });
}

GameSession::~GameSession() {
  s_->world.reset();
  SetPersistentDataPath(s_->own_save);
}

World* GameSession::world() const { return s_->world.get(); }

bool GameSession::recording() const { return s_->recorder.recording(); }

std::string GameSession::renderer_name() const {
  Renderer* renderer = s_->world ? s_->world->system<Renderer>() : nullptr;
  return renderer ? renderer->backend_name() : "";
}

bool GameSession::Start() {
  State& s = *s_;
  std::optional<WindowDrawing> asked;
  if (!ParseWindowDrawing(s.options.renderer.c_str(), &asked)) {
    std::fprintf(stderr, "emberfall: EMBERFALL_RENDERER must be software, gpu or auto, not \"%s\"\n",
                 s.options.renderer.c_str());
    status_ = 2;
    return false;
  }
  s.drawing = ChooseWindowDrawing(asked, "/dev/dri", SDL_getenv("LIBGL_ALWAYS_SOFTWARE"));
  s.bot_playing = s.options.bot;
  RegisterAllTypes();
  if (!s.options.replay.empty()) {
    InputScript script;
    std::string error;
    if (!script.Load(s.options.replay, &error)) {
      std::fprintf(stderr, "emberfall: %s\n", error.c_str());
      status_ = 2;
      return false;
    }
    if (!s.UseSessionFolder()) {
      status_ = 2;
      return false;
    }
    GameRandom().Seed(script.seed().value_or(1));
    s.replay_frames = script.frames().value_or(-1);
    const int scene = script.scene().value_or(0);
    s.replay = std::move(script);
    return s.LoadWorld(scene, &status_);
  }
  if (!s.options.record.empty()) {
    s.record_path = s.options.record;
    if (!s.UseSessionFolder()) {
      status_ = 2;
      return false;
    }
    const auto seed =
        static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count());
    GameRandom().Seed(seed);
    s.recorder.Begin(s.options.scene, seed);
    return s.LoadWorld(s.options.scene, &status_);
  }
  GameRandom().Seed(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return s.LoadWorld(s.options.scene, &status_);
}

void GameSession::ToggleRecording() {
  State& s = *s_;
  if (s.replay) return;
  if (s.recorder.recording()) {
    if (!s.WriteRecording()) status_ = 1;
    // Play goes on in the same scene, loaded again with the player's own save.
    const int scene = std::max(0, s.world->scene_index());
    s.RemoveSessionFolder();
    s.fixed_clock = false;
    SetPersistentDataPath(s.own_save);
    s.world.reset();
    s.LoadWorld(scene, &status_);
    return;
  }
  if (s.record_path.empty()) {
    // Without --record, recordings go to the player's folder, one file each.
    const std::time_t now = std::time(nullptr);
    char name[64];
    std::strftime(name, sizeof name, "session-%Y%m%d-%H%M%S.txt", std::localtime(&now));
    s.record_path = s.own_save + "/" + name;
  }
  const int scene = std::max(0, s.world->scene_index());
  if (!s.UseSessionFolder()) return;
  const auto seed =
      static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count());
  GameRandom().Seed(seed);
  s.world.reset();
  s.recorder.Begin(scene, seed);
  if (!s.LoadWorld(scene, &status_)) s.recorder.Stop();
  std::printf("emberfall: recording to %s (F9 stops)\n", s.record_path.c_str());
  std::fflush(stdout);
}

bool GameSession::Frame() {
  State& s = *s_;
  if (!s.world || status_ != 0) return false;
  const Uint64 ticks_per_second = SDL_GetPerformanceFrequency();
  const Uint64 frame_start = SDL_GetPerformanceCounter();
  Input& input = s.world->input();
  input.BeginFrame();
  input.screen_size = DrawableSize(s.window);
  bool toggle_recording = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) return false;
    if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && IsFullscreenToggle(e.key)) {
      ToggleFullscreen(s.window);
      continue;
    }
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F9) {
      toggle_recording = true;
      continue;
    }
    // A replay plays the script, not the devices.
    if (!s.replay) s.devices.HandleEvent(e, input);
  }
  if (toggle_recording) {
    ToggleRecording();
    if (status_ != 0 || !s.world) return false;
    return true;
  }
  if (s.replay) {
    if (s.replay_frames >= 0 && s.frame >= s.replay_frames) {
      std::printf("emberfall: replay ended after %ld frames\n", s.frame);
      return false;
    }
    s.replay->Apply(s.frame * kFrameSeconds, input);
  } else {
    s.devices.Update(input);
    // F2 hands the sticks to the built-in bot and back.
    if (input.GetKeyDown("F2")) s.bot_playing = !s.bot_playing;
    if (s.bot_playing) s.bot.Drive(*s.world, input);
  }
  s.recorder.BeforeFrame(s.frame, input);

  const Uint64 now = SDL_GetPerformanceCounter();
  const auto real_delta = static_cast<float>(static_cast<double>(now - s.last) / ticks_per_second);
  s.last = now;
  // A recording or a replay runs on the fixed clock, as the runner does, so that it replays exactly.
  s.world->Frame(s.fixed_clock ? static_cast<float>(kFrameSeconds) : real_delta);
  s.recorder.AfterFrame(s.frame, s.world->system<UiSystem>(), input.screen_size);
  ++s.frame;
  if (QuitRequested()) return false;
  if (CurrentSettings().fullscreen != s.fullscreen) {
    s.fullscreen = CurrentSettings().fullscreen;
    SetFullscreen(s.window, s.fullscreen);
  }
  if (s.world->scene_load_failed()) {
    status_ = 2;
    return false;
  }
  const Uint64 frame_end = SDL_GetPerformanceCounter();
  if (s.options.frame_times && s.frame > 1) {
    if (s.timed_from == 0) s.timed_from = frame_start;
    s.timed_to = frame_start;  // the rate counts the periods between the timed frames' starts
    s.work_ms.push_back(static_cast<double>(frame_end - frame_start) * 1e3 / ticks_per_second);
  }
  if (s.paced) {
    // Up to 60 frames a second, also where nothing waits for the display (no vertical sync, or
    // the software window): each frame is due a period after the one before was, so that the
    // rate holds on average; one more than a period late starts the count again.
    const auto period = static_cast<Uint64>(ticks_per_second * kFrameSeconds);
    s.next_due =
        s.next_due != 0 && frame_start < s.next_due + period ? s.next_due + period : frame_start + period;
    if (frame_end < s.next_due)
      SDL_Delay(static_cast<Uint32>((s.next_due - frame_end) * 1000 / ticks_per_second));
  }
  return true;
}

int GameSession::Finish() {
  State& s = *s_;
  if (s.options.frame_times && !s.work_ms.empty()) {
    std::vector<double> ms = s.work_ms;
    std::sort(ms.begin(), ms.end());
    const double seconds = static_cast<double>(s.timed_to - s.timed_from) / SDL_GetPerformanceFrequency();
    std::printf(
        "emberfall: %zu frames in %.1f s, %.1f a second; each made and presented in %.2f ms (median; 95th "
        "percentile %.2f, worst %.2f); %s renderer\n",
        ms.size(), seconds, seconds > 0 ? (ms.size() - 1) / seconds : 0.0, ms[ms.size() / 2],
        ms[ms.size() * 95 / 100], ms.back(), renderer_name().c_str());
    std::fflush(stdout);
  }
  if (s.recorder.recording() && s.world && !s.WriteRecording() && status_ == 0) status_ = 1;
  s.world.reset();
  s.RemoveSessionFolder();
  SetPersistentDataPath(s.own_save);
  return status_;
}

}  // namespace emberfall
