#pragma once
// Where the open arena is: its build index and its scene file, for tests that load it.

namespace emberfall::test {

inline constexpr int kArenaScene = 1;
inline constexpr const char* kArenaSceneFile = "scenes/arena.json";

}  // namespace emberfall::test
