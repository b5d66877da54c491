#include "meta/shop_manager2.h"

#include <string>

#include "meta/game_managers.h"
#include "meta/shop_manager_script.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"

namespace emberfall {
namespace {

constexpr int kPrices[4] = {0, 12500, 15500, 30000};
constexpr int kOwned = 1;

GameManagers* Reloaded() {
  GameManagers* gm = GameManagers::GMManagers.get();
  if (gm) gm->LoadPlayer();
  return gm;
}

int Slot(const std::vector<int>& v, int id) { return id >= 0 && id < static_cast<int>(v.size()) ? v[id] : 0; }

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
  GameManagers* gm = Reloaded();
  if (!gm) return;
  for (int id = 1; id <= 3; ++id) {
    shopItem[3][id] = Slot(gm->quantityShop, id);
    if (GameObject* o = Shown(id)) o->SetActive(shopItem[3][id] > 0);
  }
}

void ShopManager2::Buy2() {
  GameManagers* gm = Reloaded();
  if (!gm) return;
  coins = gm->coins;
  EventSystem* events = EventSystem::Current(world());
  GameObject* pressed = events ? events->currentSelectedGameObject.get() : nullptr;
  ShopButtonInfo2* info = pressed ? pressed->Get<ShopButtonInfo2>() : nullptr;
  if (!info) return;
  int id = info->itemID;
  if (id < 1 || id > 3) return;
  shopItem[3][id] = Slot(gm->quantityShop, id);
  if (shopItem[3][id] >= kOwned) {
    if (info->QuantityTxt) info->QuantityTxt->text = " Lv: Max  ";
    return;
  }
  if (coins < shopItem[2][id]) return;
  coins -= shopItem[2][id];
  gm->coins = coins;
  shopItem[3][id] += 1;
  gm->quantityShop[id] = shopItem[3][id];
  gm->SavePlayer();
  if (CoinsTxt) CoinsTxt->text = "Coins: " + std::to_string(coins);
  if (info->QuantityTxt) info->QuantityTxt->text = " Lv: " + std::to_string(shopItem[3][id]) + "  ";
  if (GameObject* o = Shown(id)) o->SetActive(true);
}

void ShopButtonInfo2::OnFrame() {
  GameManagers* gm = Reloaded();
  if (!gm) return;
  auto* manager = ShopManager ? ShopManager->Get<ShopManager2>() : nullptr;
  if (!manager || itemID < 1 || itemID > 3) return;
  if (manager->CoinsTxt) manager->CoinsTxt->text = "Coins: " + std::to_string(gm->coins);
  if (PriceTxt) PriceTxt->text = "  Price: " + std::to_string(manager->shopItem[2][itemID]);
  if (QuantityTxt) QuantityTxt->text = ShopLevelText(Slot(gm->quantityShop, itemID), kOwned);
}

}  // namespace emberfall
