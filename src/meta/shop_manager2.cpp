/*
 * Runs a shop of three one-time purchases by treating ownership as a level with a maximum of 1, so
 * that BuyLevel can serve it. OnStart fills in the ids and prices, and the frame tick copies
 * ownership from the reloaded save data and shows or hides the matching objects. Buy2 finds the
 * item through the pressed button's ShopButtonInfo2, whose own frame tick reads prices back from
 * the manager's table.
 */
#include "meta/shop_manager2.h"

#include <string>

#include "meta/game_managers.h"
#include "meta/shop_purchase.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"

namespace emberfall {
namespace {

constexpr int kPrices[4] = {0, 12500, 15500, 30000};
constexpr int kOwned = 1;

}  // namespace

void ShopManager2::OnStart() {
  for (int id = 1; id <= 3; ++id) {
    shopItem[1][id] = id;
    shopItem[2][id] = kPrices[id];
  }
}

GameObject* ShopManager2::Shown(int id) const {
  switch (id) {
    case 1:
      return SenjataApi.get();
    case 2:
      return SenjataPink.get();
    case 3:
      return SkillDuar.get();
    default:
      return nullptr;
  }
}

void ShopManager2::OnFrame() {
  GameManagers* gm = ReloadedSaveData();
  if (!gm) return;
  for (int id = 1; id <= 3; ++id) {
    shopItem[3][id] = SavedLevel(gm->quantityShop, id);
    if (GameObject* o = Shown(id)) o->SetActive(shopItem[3][id] > 0);
  }
}

void ShopManager2::Buy2() {
  GameManagers* gm = ReloadedSaveData();
  if (!gm) return;
  coins = gm->coins;
  GameObject* pressed = PressedButton(world());
  ShopButtonInfo2* info = pressed ? pressed->Get<ShopButtonInfo2>() : nullptr;
  if (!info) return;
  const int id = info->itemID;
  // Ids index `shopItem` directly, whose columns end at 3, so this check must come before the
  // price is read.
  if (id < 1 || id > 3) return;
  if (!BuyLevel(*gm, gm->quantityShop, id, shopItem[2][id], kOwned, shopItem[3][id], coins, CoinsTxt.get(),
                info->QuantityTxt.get()))
    return;
  // Shows the item at once; OnFrame reaches the same state from the saved level on its next tick.
  if (GameObject* o = Shown(id)) o->SetActive(true);
}

void ShopButtonInfo2::OnFrame() {
  GameManagers* gm = ReloadedSaveData();
  if (!gm) return;
  auto* manager = ShopManager ? ShopManager->Get<ShopManager2>() : nullptr;
  if (!manager || itemID < 1 || itemID > 3) return;
  if (manager->CoinsTxt) manager->CoinsTxt->text = "Coins: " + std::to_string(gm->coins);
  if (PriceTxt) PriceTxt->text = "  Price: " + std::to_string(manager->shopItem[2][itemID]);
  if (QuantityTxt) QuantityTxt->text = ShopLevelText(SavedLevel(gm->quantityShop, itemID), kOwned);
}

}  // namespace emberfall
