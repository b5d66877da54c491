#pragma once
// The scenes by build index (data/scenes/index.json): the main menu, the three levels chained by
// their loaders, and the open arena where a run goes on without end.

namespace emberfall {

inline constexpr int kMainMenuScene = 0;
inline constexpr int kFirstLevelScene = 1;
inline constexpr int kArenaScene = 4;

}  // namespace emberfall
