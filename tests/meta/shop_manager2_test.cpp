// The unlock shop: the exact price buys, a second purchase is refused, ownership shows the item's
// own object and reveals the weapon's upgrades in the upgrade shop.

#include "meta/shop_manager2.h"

#include <gtest/gtest.h>

#include "meta/shop_manager_script.h"
#include "support/shop_world.h"

namespace emberfall {
namespace {

using test::SaveWith;

// Item ids run from 1 to 3 and index the arrays directly, which is why these have four slots and
// slot 0 stays null.
class UnlockShop : public test::ShopWorld {
 public:
  // Each button calls Buy2 on the manager by name and carries its own item info, which tells the
  // purchases apart. Nothing is ticked here, so a test must run a frame before it reads texts or
  // visibility.
  explicit UnlockShop(const PlayerData& data) : ShopWorld(data) {
    GameObject* m = world->CreateObject("Shop Manager 2");
    shop = world->AddComponent<ShopManager2>(*m);
    coins = NewText("Coins");
    shop->CoinsTxt = coins;
    for (int id = 1; id <= 3; ++id) {
      shown[id] = world->CreateObject(id == 1 ? "SenjataApi" : id == 2 ? "SenjataPink" : "SkillDuar");
      GameObject* b = NewButton("Unlock " + std::to_string(id), m, "ShopManager2.Buy2");
      auto* info = world->AddComponent<ShopButtonInfo2>(*b);
      info->itemID = id;
      info->PriceTxt = NewText("Price", b);
      info->QuantityTxt = NewText("Level", b);
      info->ShopManager = m;
      buttons[id] = b;
      infos[id] = info;
    }
    // The order must match the ids given above: item 1 is SenjataApi, 2 is SenjataPink and 3 is
    // SkillDuar.
    shop->SenjataApi = shown[1], shop->SenjataPink = shown[2], shop->SkillDuar = shown[3];
  }
  const std::string& Level(int id) const { return infos[id]->QuantityTxt->text; }

  ShopManager2* shop = nullptr;
  Text* coins = nullptr;
  GameObject* shown[4] = {};
  GameObject* buttons[4] = {};
  ShopButtonInfo2* infos[4] = {};
};

// The balance equals the price, so the comparison must accept equality. The press alone saves the
// purchase, updates the texts and shows the object; no frame runs until those checks are done.
TEST(UnlockShopTest, TheExactPriceBuysTheItemAndShowsItsObject) {
  UnlockShop s(SaveWith(12500));
  s.Frames(1);
  EXPECT_EQ(s.Level(1), " Lv: 0  ");
  EXPECT_EQ(s.infos[1]->PriceTxt->text, "  Price: 12500");
  EXPECT_FALSE(s.shown[1]->active_self());
  s.Press(s.buttons[1]);
  EXPECT_EQ(s.Saved().dcoins, 0);
  EXPECT_EQ(s.Saved().dquantityShop[1], 1);
  EXPECT_EQ(s.coins->text, "Coins: 0");
  EXPECT_EQ(s.Level(1), " Lv: 1  ");
  EXPECT_TRUE(s.shown[1]->active_self());
  // One is the highest level here. The press writes the plain number, and the next tick replaces
  // it with Max.
  s.Frames(1);
  EXPECT_EQ(s.Level(1), " Lv: Max  ");
  EXPECT_TRUE(s.shown[1]->active_self());
}

// The list in SaveWith starts at item 1, while the saved array is indexed by id, so the middle
// entry is dquantityShop[2]. With 40000 coins the price is no obstacle: ownership alone causes the
// refusal.
TEST(UnlockShopTest, ASecondPurchaseIsRefusedWithMaxAndKeepsTheCoins) {
  UnlockShop s(SaveWith(40000, {0, 1, 0}));
  s.Frames(1);
  // Blanked after the tick has written Max, so that the text checked below can only come from the
  // press.
  s.infos[2]->QuantityTxt->text = "";
  s.Press(s.buttons[2]);
  EXPECT_EQ(s.Level(2), " Lv: Max  ");
  EXPECT_EQ(s.Saved().dcoins, 40000);
  EXPECT_EQ(s.Saved().dquantityShop[2], 1);
}

TEST(UnlockShopTest, TooFewCoinsBuyNothingAndTheObjectStaysHidden) {
  UnlockShop s(SaveWith(29999));
  s.Frames(1);
  s.Press(s.buttons[3]);
  s.Frames(1);
  EXPECT_EQ(s.Saved().dcoins, 29999);
  EXPECT_EQ(s.Level(3), " Lv: 0  ");
  EXPECT_FALSE(s.shown[3]->active_self());
}

// Visibility is derived from the save on the tick, not remembered. Item 2 is switched on by hand
// without being owned, and one frame must hide it again.
TEST(UnlockShopTest, OwnershipDecidesEveryFrameWhichObjectsAreShown) {
  UnlockShop s(SaveWith(0, {1, 0, 1}));
  s.shown[2]->SetActive(true);
  s.Frames(1);
  EXPECT_TRUE(s.shown[1]->active_self());
  EXPECT_FALSE(s.shown[2]->active_self());
  EXPECT_TRUE(s.shown[3]->active_self());
}

// The two managers are not linked to each other here; the purchase reaches the upgrade shop
// through the save.
TEST(UnlockShopTest, BuyingThePinkGunRevealsItsUpgradesInTheUpgradeShop) {
  UnlockShop s(SaveWith(15500));
  GameObject* m = s.world->CreateObject("Upgrade Shop");
  auto* upgrades = s.world->AddComponent<ShopManagerScript>(*m);
  GameObject* pinkRate = s.world->CreateObject("Pink Rate");
  GameObject* pinkSpeed = s.world->CreateObject("Pink Speed");
  pinkRate->SetActive(false), pinkSpeed->SetActive(false);
  // Position decides which weapon reveals an entry: the first two belong to the pink gun.
  upgrades->itemItemAktif = {pinkRate, pinkSpeed};
  s.Frames(1);
  EXPECT_FALSE(pinkRate->active_self());
  s.Press(s.buttons[2]);
  // The upgrade shop reveals items in its tick, so the press needs a frame before the objects
  // change.
  s.Frames(1);
  EXPECT_TRUE(pinkRate->active_self());
  EXPECT_TRUE(pinkSpeed->active_self());
}

}  // namespace
}  // namespace emberfall
