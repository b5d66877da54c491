/*
 * Turns each menu action into a scene load or an application exit and keeps no state between
 * calls.
 */
#include "meta/main_menu.h"

#include "meta/scenes.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/app_paths.h"

namespace emberfall {

void MainMenu::PlayGame() { world().LoadScene(kFirstLevelScene); }

void MainMenu::PlayArena() { world().LoadScene(kArenaScene); }

void MainMenu::QuitGame() {
  LogInfo("Quit");
  QuitApplication();
}

}  // namespace emberfall
