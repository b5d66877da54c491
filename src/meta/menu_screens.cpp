#include "meta/menu_screens.h"

#include <string>

#include "meta/game_managers.h"
#include "platform/core/game_object.h"

namespace emberfall {

void MenuScreens::Show(const Handle<GameObject>& screen) {
  // Hide first, so that the shown screen's navigation is enabled last.
  for (const Handle<GameObject>* s : {&main, &tutorial, &upgradeShop, &unlockShop, &settings})
    if (*s && !(*s == screen)) (*s)->SetActive(false);
  if (screen) screen->SetActive(true);
}

void MenuCoins::OnFrame() {
  GameManagers* gm = GameManagers::GMManagers.get();
  if (!gm || !CoinsTxt) return;
  gm->LoadPlayer();
  CoinsTxt->text = "Coins: " + std::to_string(gm->coins);
}

}  // namespace emberfall
