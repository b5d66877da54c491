#pragma once
// Where the program finds its authored data and keeps the player's files, and quitting it.

#include <string>

namespace emberfall {

/// The folder holding scenes/, templates/, records/, sprites/ and sounds/.
const std::string& GameDataPath();
void SetGameDataPath(std::string path);

/// The persistent data folder (the per-user preference folder, or the runner's --data-dir),
/// without a trailing slash.
const std::string& PersistentDataPath();
void SetPersistentDataPath(std::string path);

/// Asks the program to end after the current frame (the window's loop and the runner stop).
void QuitApplication();
bool QuitRequested();

}  // namespace emberfall
