/*
 * Sells levels of six weapon upgrades and turns the saved levels into bonus fields on three weapon
 * records. OnStart must set the step sizes before the first frame tick, which multiplies them by
 * the levels while `cekWeapon` is set. After that a purchase adds one step to the field instead of
 * recomputing it. The buttons' own component reads prices from the manager's table and levels from
 * the reloaded save data.
 */
#include "meta/shop_manager_script.h"

#include <string>

#include "combat/weapon.h"
#include "meta/game_managers.h"
#include "meta/shop_purchase.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"

namespace emberfall {
namespace {

constexpr int kPrices[7] = {0, 2000, 1500, 2000, 1000, 1500, 2000};

}  // namespace

void ShopManagerScript::Fields(FieldList& f) {
  f.Add("itemItemAktif", itemItemAktif);
  f.Add("coins", coins);
  f.Add("CoinsTxt", CoinsTxt);
  f.Add("weaponBiru", weaponBiru);
  f.Add("weaponPink", weaponPink);
  f.Add("weaponApi", weaponApi);
  f.Add("wpBiruFireRate", wpBiruFireRate);
  f.Add("wpBiruKecepatan", wpBiruKecepatan);
  f.Add("wpPinkFireRate", wpPinkFireRate);
  f.Add("wpPinkKecepatan", wpPinkKecepatan);
  f.Add("wpApiFireRate", wpApiFireRate);
  f.Add("wpApiDamage", wpApiDamage);
  f.Add("cekWeapon", cekWeapon);
}

void ShopManagerScript::OnStart() {
  cekWeapon = true;
  for (Weapon* w : {weaponBiru, weaponApi, weaponPink})
    if (w) w->ult = 0;
  // What one level adds to a weapon field. These assignments replace whatever the members held
  // before the start.
  wpApiFireRate = 2.6f;
  wpApiDamage = 1;
  wpBiruFireRate = 1;
  wpBiruKecepatan = 2;
  wpPinkFireRate = 0.3f;
  wpPinkKecepatan = 2.4f;
  for (int id = 1; id <= 6; ++id) {
    shopItem[1][id] = id;
    shopItem[2][id] = kPrices[id];
  }
}

void ShopManagerScript::OnFrame() {
  GameManagers* gm = ReloadedSaveData();
  if (!gm) return;
  for (int id = 1; id <= 6; ++id) shopItem[3][id] = SavedLevel(gm->quantityUpdate, id);
  // Shows items but never hides them; an index past the end of the list or an empty handle is
  // skipped.
  auto show = [this](size_t i) {
    if (i < itemItemAktif.size() && itemItemAktif[i]) itemItemAktif[i]->SetActive(true);
  };
  if (SavedLevel(gm->quantityShop, 1) > 0) show(2), show(3);
  if (SavedLevel(gm->quantityShop, 2) > 0) show(0), show(1);
  // Once per visit is enough, because Buy moves the fields along afterwards. Row 3 must already
  // hold the saved levels here.
  if (cekWeapon) {
    for (int id = 1; id <= 6; ++id) ApplyLevel(id, shopItem[3][id]);
    cekWeapon = false;
  }
}

float ShopManagerScript::Step(int id) const {
  switch (id) {
    case 1:
      return wpBiruFireRate;
    case 2:
      return wpBiruKecepatan;
    case 3:
      return wpPinkFireRate;
    case 4:
      return wpPinkKecepatan;
    case 5:
      return wpApiFireRate;
    // Id 6 is not answered here: its step is the int `wpApiDamage`, which the callers multiply
    // directly.
    default:
      return 0;
  }
}

// Assigns an absolute value, so repeating it changes nothing: item 3 at level 4 gives 0.3 * 4 =
// 1.2 whatever the field held. A level above 5 is skipped rather than cut to 5, and a negative one
// counts as 0.
void ShopManagerScript::ApplyLevel(int id, int level) {
  if (level > kMaxLevel) return;
  int times = level <= 0 ? 0 : level;
  switch (id) {
    case 1:
      if (weaponBiru) weaponBiru->fireRateShop = Step(1) * times;
      break;
    case 2:
      if (weaponBiru) weaponBiru->kecepatanPeluruShop = Step(2) * times;
      break;
    case 3:
      if (weaponPink) weaponPink->fireRateShop = Step(3) * times;
      break;
    case 4:
      if (weaponPink) weaponPink->kecepatanPeluruShop = Step(4) * times;
      break;
    case 5:
      if (weaponApi) weaponApi->fireRateShop = Step(5) * times;
      break;
    case 6:
      if (weaponApi) weaponApi->damageShop = wpApiDamage * times;
      break;
    default:
      break;
  }
}

// Adds to the field, so it relies on ApplyLevel having set the base. Item 5 going from level 1 to
// 2 moves from 2.6 to 5.2, the same as ApplyLevel gives for level 2.
void ShopManagerScript::AddSteps(int id, int times) {
  switch (id) {
    case 1:
      if (weaponBiru) weaponBiru->fireRateShop += Step(1) * times;
      break;
    case 2:
      if (weaponBiru) weaponBiru->kecepatanPeluruShop += Step(2) * times;
      break;
    case 3:
      if (weaponPink) weaponPink->fireRateShop += Step(3) * times;
      break;
    case 4:
      if (weaponPink) weaponPink->kecepatanPeluruShop += Step(4) * times;
      break;
    case 5:
      if (weaponApi) weaponApi->fireRateShop += Step(5) * times;
      break;
    case 6:
      if (weaponApi) weaponApi->damageShop += wpApiDamage * times;
      break;
    default:
      break;
  }
}

void ShopManagerScript::Buy() {
  GameManagers* gm = ReloadedSaveData();
  if (!gm) return;
  coins = gm->coins;
  GameObject* pressed = PressedButton(world());
  ShopButtonInfo* info = pressed ? pressed->Get<ShopButtonInfo>() : nullptr;
  if (!info) return;
  const int id = info->itemID;
  if (id < 1 || id > 6) return;
  // BuyLevel updates row 3 and `coins` through references, and the weapon gets its step only when
  // a sale is reported.
  if (!BuyLevel(*gm, gm->quantityUpdate, id, shopItem[2][id], kMaxLevel, shopItem[3][id], coins,
                CoinsTxt.get(), info->QuantityTxt.get()))
    return;
  AddSteps(id, 1);
}

void ShopButtonInfo::OnFrame() {
  GameManagers* gm = ReloadedSaveData();
  if (!gm) return;
  auto* manager = ShopManager ? ShopManager->Get<ShopManagerScript>() : nullptr;
  if (!manager || itemID < 1 || itemID > 6) return;
  if (manager->CoinsTxt) manager->CoinsTxt->text = "Coins: " + std::to_string(gm->coins);
  if (PriceTxt) PriceTxt->text = "  Price: " + std::to_string(manager->shopItem[2][itemID]);
  if (QuantityTxt)
    QuantityTxt->text = ShopLevelText(SavedLevel(gm->quantityUpdate, itemID), ShopManagerScript::kMaxLevel);
}

}  // namespace emberfall
