/*
 * Supplies the steps both shops share, working on the coins and levels held by GameManagers. The
 * shops reload first and then copy the balance, so a purchase starts from the saved state.
 */
#include "meta/shop_purchase.h"

#include "meta/game_managers.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"

namespace emberfall {

GameManagers* ReloadedSaveData() {
  GameManagers* gm = GameManagers::GMManagers.get();
  if (gm) gm->LoadPlayer();
  return gm;
}

int SavedLevel(const std::vector<int>& levels, int id) {
  return id >= 0 && id < static_cast<int>(levels.size()) ? levels[id] : 0;
}

GameObject* PressedButton(World& world) {
  EventSystem* events = EventSystem::Current(world);
  return events ? events->currentSelectedGameObject.get() : nullptr;
}

std::string ShopLevelText(int level, int max) {
  return level < max ? " Lv: " + std::to_string(level) + "  " : " Lv: Max  ";
}

bool BuyLevel(GameManagers& gm, std::vector<int>& levels, int id, int price, int max_level, int& level,
              int& coins, Text* coins_text, Text* level_text) {
  if (id < 0 || id >= static_cast<int>(levels.size())) return false;
  // The shop's copy is refreshed even when the purchase is then refused.
  level = levels[id];
  if (level >= max_level) {
    if (level_text) level_text->text = " Lv: Max  ";
    return false;
  }
  if (coins < price) return false;
  coins -= price;
  gm.coins = coins;
  level += 1;
  levels[id] = level;
  // Saved after both the coins and the level have changed, so the two go out together: 2500 coins
  // at level 1 and price 2000 become 500 coins and level 2.
  gm.SavePlayer();
  if (coins_text) coins_text->text = "Coins: " + std::to_string(coins);
  if (level_text) level_text->text = " Lv: " + std::to_string(level) + "  ";
  return true;
}

}  // namespace emberfall
