#pragma once
// Where the open arena is, for tests that load it: its build index (the game's own constant) and
// its scene file.

#include "meta/scenes.h"

namespace emberfall::test {

using emberfall::kArenaScene;
inline constexpr const char* kArenaSceneFile = "scenes/arena.json";

}  // namespace emberfall::test
