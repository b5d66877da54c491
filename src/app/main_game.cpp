// emberfall: the game in a window. Scene 0 is loaded at start; the loop runs at up to 60 frames
// a second with the real frame time. Exit status 0, 1 when there is no display (or no window), or 2
// when a data file is bad.

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "app/bot.h"
#include "app/type_setup.h"
#include "meta/settings.h"
#include "platform/core/engine_systems.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/input/input_devices.h"
#include "platform/io/app_paths.h"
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

/// Whether the video drivers asked for (SDL_VIDEODRIVER, a comma-separated list) name `driver`.
bool VideoDriverAsked(const char* driver) {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked == nullptr) asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked == nullptr) return false;
  const std::string list = std::string(",") + asked + ",";
  const std::string name = std::string(",") + driver + ",";
  for (size_t at = 0; at + name.size() <= list.size(); ++at)
    if (SDL_strncasecmp(list.c_str() + at, name.c_str(), name.size()) == 0) return true;
  return false;
}

int RunGame() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "emberfall: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  // Without a display SDL falls back to a driver that draws nowhere; a game nobody can see must
  // not run on quietly. Asked for by name (SDL_VIDEODRIVER=offscreen), it may.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr &&
      (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0) &&
      !VideoDriverAsked(driver)) {
    std::fprintf(stderr,
                 "emberfall: no display found (set SDL_VIDEODRIVER=offscreen to run without one, or use "
                 "emberfall-sim)\n");
    SDL_Quit();
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Emberfall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                        720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "emberfall: cannot open a window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  if (char* pref = SDL_GetPrefPath("Emberfall", "Emberfall")) {
    SetPersistentDataPath(pref);
    SDL_free(pref);
  }
  GameRandom().Seed(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  RegisterAllTypes();

  int status = 0;
  {
    World world;
    DataLoader loader(GameDataPath());
    world.set_data(&loader);
    if (!InstallSystems(world, WorldSetup{false})) status = 2;
    Renderer* renderer = world.system<Renderer>();
    UiSystem* ui = world.system<UiSystem>();
    Input& input = world.input();
    input.screen_size = DrawableSize(window);
    if (status == 0 && (!renderer || !renderer->AttachWindow(window, true))) status = 1;
    if (status == 0 && !world.LoadSceneNow(0)) status = 2;

    InputDevices devices;
    // The mouse aims from the player, except while it holds a press on the UI (a button click
    // must not fire the gun).
    // With the drag stick chosen, a mouse drag walks instead.
    devices.set_aim_origin([&]() -> std::optional<Vec2> {
      if (CurrentSettings().dragStick) return std::nullopt;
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

    const Uint64 ticks_per_second = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    bool running = status == 0;
    Bot bot;
    bool bot_playing = false;
    bool fullscreen = false;  // as last set from the settings (F11 toggles without them)
    while (running) {
      const Uint64 frame_start = SDL_GetPerformanceCounter();
      input.BeginFrame();
      input.screen_size = DrawableSize(window);
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) running = false;
        if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && IsFullscreenToggle(e.key)) {
          ToggleFullscreen(window);
          continue;
        }
        devices.HandleEvent(e, input);
      }
      if (!running) break;
      devices.Update(input);
      // F2 hands the sticks to the built-in bot and back.
      if (input.GetKeyDown("F2")) bot_playing = !bot_playing;
      if (bot_playing) bot.Drive(world, input);

      const Uint64 now = SDL_GetPerformanceCounter();
      const auto real_delta = static_cast<float>(static_cast<double>(now - last) / ticks_per_second);
      last = now;
      world.Frame(real_delta);
      if (QuitRequested()) break;
      if (CurrentSettings().fullscreen != fullscreen) {
        fullscreen = CurrentSettings().fullscreen;
        SetFullscreen(window, fullscreen);
      }
      if (world.scene_load_failed()) {
        status = 2;
        break;
      }

      // Up to 60 frames a second, also where the display has no vertical sync.
      const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frame_start) / ticks_per_second;
      if (spent < kFrameSeconds) SDL_Delay(static_cast<Uint32>((kFrameSeconds - spent) * 1000));
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}

}  // namespace
}  // namespace emberfall

int main(int, char**) { return emberfall::RunGame(); }
