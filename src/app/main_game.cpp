// emberfall: the game in a window. Scene 0 is loaded at start, or the build index given with
// --scene N; the loop (game_loop.h) runs at up to 60 frames a second with the real frame time, or
// on the fixed clock while it records or replays a session. Exit status 0, 1 when there is no
// display (or no window), or 2 when an option or a data file is bad or the data folder cannot be
// found.

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/game_loop.h"
#include "platform/audio/sound_bank.h"
#include "platform/io/app_paths.h"

namespace emberfall {
namespace {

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

using StartClock = std::chrono::steady_clock;
// Taken while the program's statics are made, before main: as near the process's start as the
// program itself can see.
const StartClock::time_point g_started = StartClock::now();

double MsSinceStart() {
  return std::chrono::duration<double, std::milli>(StartClock::now() - g_started).count();
}

int RunGame(const GameOptions& options) {
  std::string data, error;
  if (!FindGameDataPath(&data, &error)) {
    std::fprintf(stderr, "emberfall: %s\n", error.c_str());
    return 2;
  }
  SetGameDataPath(data);
  // The sounds render on a worker while SDL, the window and the first scene start.
  SoundBank::Get().Preload(data + "/sounds");
  // Game controllers start after the first frame (below): their scan is no part of the start.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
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
  int status = 0;
  {
    const double window_ms = MsSinceStart();
    GameSession session(window, options);
    if (session.Start()) {
      const double loaded_ms = MsSinceStart();
      bool more = session.Frame();  // the first frame, drawn and presented
      if (options.startup_time && session.status() == 0) {
        const double presented_ms = MsSinceStart();
        timespec wall{};
        clock_gettime(CLOCK_REALTIME, &wall);
        std::string renderer = session.renderer_name();
        if (renderer.empty()) renderer = "no";
        std::printf(
            "emberfall: first frame of scene %d presented %.1f ms after start (SDL and the window %.1f ms, "
            "scene load %.1f ms, first frame %.1f ms; %s renderer, video driver %s); wall clock %lld.%09ld\n",
            options.scene, presented_ms, window_ms, loaded_ms - window_ms, presented_ms - loaded_ms,
            renderer.c_str(), SDL_GetCurrentVideoDriver(), static_cast<long long>(wall.tv_sec), wall.tv_nsec);
        std::fflush(stdout);
        more = false;
      }
      // Controllers already plugged in arrive as SDL_CONTROLLERDEVICEADDED events of the next
      // frame, as those plugged in later do.
      if (more && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "emberfall: no game controllers: %s\n", SDL_GetError());
      while (more) more = session.Frame();
    }
    status = session.Finish();
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}

}  // namespace

int GameMain(int argc, char** argv) {
  GameOptions options;
  std::string error;
  if (!ParseGameOptions(std::vector<std::string>(argv + 1, argv + argc), options, &error)) {
    std::fprintf(stderr, "emberfall: %s\n%s", error.c_str(), kGameUsage);
    return 2;
  }
  if (options.version) {
    std::printf("emberfall %s\n", GameVersion());
    return 0;
  }
  if (options.help) {
    std::fputs(kGameUsage, stdout);
    return 0;
  }
  if (const char* renderer = SDL_getenv("EMBERFALL_RENDERER")) options.renderer = renderer;
  return RunGame(options);
}

}  // namespace emberfall

int main(int argc, char** argv) { return emberfall::GameMain(argc, argv); }
