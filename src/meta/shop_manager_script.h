#pragma once
// The upgrade shop: coins buy levels 1..5 of six weapon upgrades (fire rate and bullet speed of
// the blue and the pink gun, fire rate and damage of the flame thrower), one level a press at a
// fixed price. The levels live in the save data; the upgrade amounts are written into the weapon
// records, whose firing reads them. The pink gun's and the flame thrower's items are shown only
// once the unlock shop has sold that weapon.

#include <array>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace emberfall {

class Weapon;

class ShopManagerScript : public Behaviour {
 public:
  /// Highest level of every item.
  static constexpr int kMaxLevel = 5;
  /// [row][id]: row 1 the id, row 2 the price, row 3 the saved level. Row 0 and column 0 unused.
  std::array<std::array<int, 7>, 4> shopItem{};
  /// Shown once owned: [0], [1] the pink gun's items, [2], [3] the flame thrower's.
  std::vector<Handle<GameObject>> itemItemAktif;
  int coins = 0;
  Handle<Text> CoinsTxt;
  Weapon* weaponBiru = nullptr;
  Weapon* weaponPink = nullptr;
  Weapon* weaponApi = nullptr;
  float wpBiruFireRate = 0, wpBiruKecepatan = 0, wpPinkFireRate = 0, wpPinkKecepatan = 0, wpApiFireRate = 0;
  int wpApiDamage = 0;
  /// The weapon records still have to be set from the saved levels (first frame tick).
  bool cekWeapon = false;

  void Fields(FieldList& f) override;
  void OnStart() override;
  /// Each visit of the screen sets the weapon records from the saved levels again.
  void OnEnable() override { cekWeapon = true; }
  void OnFrame() override;

  /// Buys one level of the item of the button just pressed (the event system's selected object).
  void Buy();

  /// Sets item `id`'s weapon field to its step times `level` (0 and below: 0; above the highest
  /// level: unchanged).
  void ApplyLevel(int id, int level);

 private:
  /// Adds `times` steps of item `id` to its weapon field.
  void AddSteps(int id, int times);
  float Step(int id) const;
};

/// On each upgrade item button: keeps its price and level texts current.
class ShopButtonInfo : public Behaviour {
 public:
  int itemID = 0;
  Handle<Text> PriceTxt;
  Handle<Text> QuantityTxt;
  Handle<GameObject> ShopManager;

  void Fields(FieldList& f) override {
    f.Add("itemID", itemID);
    f.Add("PriceTxt", PriceTxt);
    f.Add("QuantityTxt", QuantityTxt);
    f.Add("ShopManager", ShopManager);
  }
  void OnFrame() override;
};

}  // namespace emberfall
