/*
 * Finds the game's data folder by trying candidate places in order, and holds the data path, the
 * persistent path and the quit flag as process-wide values behind accessors. The search only hands
 * its result back through `found`, so a caller must pass it to SetGameDataPath before GameDataPath
 * returns it. Until a setter runs, the getters give built-in defaults. Quitting raises a flag that
 * QuitRequested polls; no function here lowers it again.
 */
#include "platform/io/app_paths.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace emberfall {
namespace {

// Function-local statics are built on first use, so these values are ready even when another
// file's static initialiser asks for them.
std::string& DataPath() {
  static std::string path = EMBERFALL_DATA_DIR;
  return path;
}

std::string& Persistent() {
  static std::string path = ".";
  return path;
}

bool& Quit() {
  static bool quit = false;
  return quit;
}

/// Whether `folder` holds a readable scenes/index.json (not a folder of that name).
bool HoldsGameData(const std::string& folder) {
  const std::string index = folder + "/scenes/index.json";
  std::error_code ec;
  return std::filesystem::is_regular_file(index, ec) && ::access(index.c_str(), R_OK) == 0;
}

/// The folder of the running executable with a trailing slash, or "" when it cannot be told.
std::string ExecutableFolder() {
  char* base = SDL_GetBasePath();
  if (base == nullptr) return "";
  std::string folder = base;
  SDL_free(base);
  return folder;
}

/// Whether `path` lies inside `folder` (both made absolute and normal first).
bool IsInside(const std::string& path, const std::string& folder) {
  std::error_code ec;
  const auto p = std::filesystem::weakly_canonical(path, ec);
  const auto f = std::filesystem::weakly_canonical(folder, ec);
  if (ec || f.empty()) return false;
  // Compares whole path components, not characters: /a/build2 is not inside /a/build. A trailing
  // slash on the folder can leave one empty last component, which the return accepts as a match.
  auto [fi, pi] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
  return fi == f.end() || (std::next(fi) == f.end() && fi->empty());
}

}  // namespace

bool FindGameDataPath(std::string* found, std::string* error) {
  std::vector<std::string> places;
  std::string why;
  // A variable that is set becomes the only place tried, so a wrong value fails instead of falling
  // back; an empty one counts as unset.
  if (const char* env = std::getenv(kDataFolderVariable); env != nullptr && *env != '\0') {
    places.push_back(env);
    why = std::string(" (from $") + kDataFolderVariable + ")";
  } else {
    const std::string exe = ExecutableFolder();
    if (exe.empty()) {
      if (error)
        *error = std::string("cannot tell where the program is (") + SDL_GetError() + "); set $" +
                 kDataFolderVariable + " to the data folder";
      return false;
    }
    places.push_back(exe + EMBERFALL_INSTALLED_DATA);
    if (IsInside(exe, EMBERFALL_BUILD_DIR)) places.push_back(EMBERFALL_DATA_DIR);
  }
  for (const std::string& place : places) {
    if (!HoldsGameData(place)) continue;
    std::error_code ec;
    const auto normal = std::filesystem::weakly_canonical(place, ec);
    *found = ec ? place : normal.string();
    return true;
  }
  if (error) {
    std::string list;
    for (const std::string& place : places) list += (list.empty() ? "" : ", ") + place;
    *error = "no game data found: looked for scenes/index.json in " + list + why;
  }
  return false;
}

const char* GameVersion() { return EMBERFALL_VERSION; }

void QuitApplication() { Quit() = true; }
bool QuitRequested() { return Quit(); }

const std::string& GameDataPath() { return DataPath(); }
void SetGameDataPath(std::string path) { DataPath() = std::move(path); }

const std::string& PersistentDataPath() { return Persistent(); }
void SetPersistentDataPath(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // One character always stays, so "/" survives while "/save//" becomes "/save".
  Persistent() = std::move(path);
}

}  // namespace emberfall
