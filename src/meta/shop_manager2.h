#pragma once
// The unlock shop: coins buy three one-time items (the flame thrower, the pink gun, the explosion
// skill). Ownership lives in the save data; while an item is owned its own scene object on this
// screen is shown, and the upgrade shop offers the owned weapon's upgrades.

#include <array>

#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace emberfall {

class ShopManager2 : public Behaviour {
 public:
  /// [row][id]: row 1 the id, row 2 the price, row 3 the ownership level. Row 0 and column 0 unused.
  std::array<std::array<int, 4>, 4> shopItem{};
  int coins = 0;
  Handle<Text> CoinsTxt;
  Handle<GameObject> SenjataApi;
  Handle<GameObject> SenjataPink;
  Handle<GameObject> SkillDuar;

  void Fields(FieldList& f) override {
    f.Add("coins", coins);
    f.Add("CoinsTxt", CoinsTxt);
    f.Add("SenjataApi", SenjataApi);
    f.Add("SenjataPink", SenjataPink);
    f.Add("SkillDuar", SkillDuar);
  }
  void OnStart() override;
  void OnFrame() override;

  /// Buys the item of the button just pressed (the event system's selected object).
  void Buy2();

 private:
  GameObject* Shown(int id) const;
};

/// On each unlock item button: keeps its price and ownership texts current.
class ShopButtonInfo2 : public Behaviour {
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
