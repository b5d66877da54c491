#pragma once
// Where the program finds its authored data and keeps the player's files.

#include <string>

namespace emberfall {

/// The folder holding scenes/, templates/, records/, sprites/ and sounds/.
const std::string& GameDataPath();
void SetGameDataPath(std::string path);

/// The persistent data folder (the per-user preference folder, or the runner's --data-dir),
/// without a trailing slash.
const std::string& PersistentDataPath();
void SetPersistentDataPath(std::string path);

}  // namespace emberfall
