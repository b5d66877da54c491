#pragma once
// The main menu's actions: start a run in the first level or in the open arena, or quit.

#include "platform/core/component.h"

namespace emberfall {

class MainMenu : public Behaviour {
 public:
  /// Loads scene 1, the first level.
  void PlayGame();
  /// Loads the open arena (ENDLESS ARENA).
  void PlayArena();
  /// Logs "Quit" and ends the application.
  void QuitGame();
};

}  // namespace emberfall
