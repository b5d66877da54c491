#pragma once
// Where the program finds its authored data and keeps the player's files, and quitting it.

#include <string>

namespace emberfall {

/// The folder holding scenes/, templates/, records/, sprites/ and sounds/.
const std::string& GameDataPath();
void SetGameDataPath(std::string path);

/// The environment variable that names the data folder, before any other place.
inline constexpr const char* kDataFolderVariable = "EMBERFALL_DATA";

/// Finds the data folder for a program: $EMBERFALL_DATA when set; else, beside the executable,
/// the installed share/emberfall (../share/emberfall from bin/), or the source tree's data/ when the
/// executable lives in the build tree it was built in. A folder counts when its scenes/index.json
/// can be read. Returns false with one line naming every place looked in when none does.
bool FindGameDataPath(std::string* found, std::string* error);

/// The game's version ("0.1.0").
const char* GameVersion();

/// The persistent data folder (the per-user preference folder, or the runner's --data-dir),
/// without a trailing slash.
const std::string& PersistentDataPath();
void SetPersistentDataPath(std::string path);

/// Asks the program to end after the current frame (the window's loop and the runner stop).
void QuitApplication();
bool QuitRequested();

}  // namespace emberfall
