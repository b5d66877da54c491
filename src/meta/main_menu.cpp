#include "meta/main_menu.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/app_paths.h"

namespace emberfall {

void MainMenu::PlayGame() { world().LoadScene(1); }

void MainMenu::QuitGame() {
  LogInfo("Quit");
  QuitApplication();
}

}  // namespace emberfall
