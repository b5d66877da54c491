#pragma once
// The main menu's actions: start a run in the first play scene, or quit.

#include "platform/core/component.h"

namespace emberfall {

class MainMenu : public Behaviour {
 public:
  /// Loads scene 1, the first play scene.
  void PlayGame();
  /// Logs "Quit" and ends the application.
  void QuitGame();
};

}  // namespace emberfall
