#pragma once
// The main menu's screens (the front screen, the tutorial, the two shops, the settings): one is
// shown at a time, chosen by the menu's buttons; and the coin balance of the front screen.

#include <vector>

#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace emberfall {

class MenuScreens : public Behaviour {
 public:
  Handle<GameObject> main, tutorial, upgradeShop, unlockShop, settings;

  void Fields(FieldList& f) override {
    f.Add("main", main);
    f.Add("tutorial", tutorial);
    f.Add("upgradeShop", upgradeShop);
    f.Add("unlockShop", unlockShop);
    f.Add("settings", settings);
  }
  void OnStart() override { ShowMain(); }

  void ShowMain() { Show(main); }
  void ShowTutorial() { Show(tutorial); }
  void ShowUpgradeShop() { Show(upgradeShop); }
  void ShowUnlockShop() { Show(unlockShop); }
  void ShowSettings() { Show(settings); }

 private:
  void Show(const Handle<GameObject>& screen);
};

/// Shows the saved coin balance as "Coins: " + coins, reloaded from the save file every frame.
class MenuCoins : public Behaviour {
 public:
  Handle<Text> CoinsTxt;

  void Fields(FieldList& f) override { f.Add("CoinsTxt", CoinsTxt); }
  void OnFrame() override;
};

}  // namespace emberfall
