#include "meta/main_menu.h"

#include "platform/app_paths.h"
#include "platform/log.h"
#include "platform/world.h"

namespace emberfall {

void MainMenu::PlayGame() { world().LoadScene(1); }

void MainMenu::QuitGame() {
  LogInfo("Quit");
  QuitApplication();
}

}  // namespace emberfall
