// The upgrade shop: prices, levels, refusals, the texts, the weapon records it writes and the
// items revealed by the unlock shop.

#include "meta/shop_manager_script.h"

#include <gtest/gtest.h>

#include "combat/weapon.h"
#include "support/shop_world.h"

namespace emberfall {
namespace {

using test::SaveWith;

// Item ids 1 to 6 index the arrays directly, and slot 0 stays null. The three weapon records are
// kept at hand because a purchase shows up in them as well as in the save.
class UpgradeShop : public test::ShopWorld {
 public:
  // Wires each button to Buy by name, with an item info that holds its id and its two labels. The
  // weapon records are assigned before the first tick, which fills them from the saved levels.
  explicit UpgradeShop(const PlayerData& data) : ShopWorld(data) {
    GameObject* m = world->CreateObject("Shop Manager");
    shop = world->AddComponent<ShopManagerScript>(*m);
    biru = Record("SenjataBiru"), pink = Record("SenjataPink"), api = Record("SenjataApi");
    shop->weaponBiru = biru, shop->weaponPink = pink, shop->weaponApi = api;
    coins = NewText("Coins");
    shop->CoinsTxt = coins;
    for (int id = 1; id <= 6; ++id) {
      GameObject* b = NewButton("Item " + std::to_string(id), m, "ShopManagerScript.Buy");
      auto* info = world->AddComponent<ShopButtonInfo>(*b);
      info->itemID = id;
      info->PriceTxt = NewText("Price", b);
      info->QuantityTxt = NewText("Level", b);
      info->ShopManager = m;
      buttons[id] = b;
      infos[id] = info;
    }
    // Pink gun items 3 and 4, flame thrower items 5 and 6, hidden until owned.
    for (int id : {3, 4, 5, 6}) {
      buttons[id]->SetActive(false);
      // The order of these entries matters, as the manager goes by position: the first two appear
      // with the pink gun, the next two with the flame thrower.
      shop->itemItemAktif.push_back(buttons[id]);
    }
  }
  /// Presses item `id` and runs no frame, so the texts are those the press set.
  void Buy(int id) { Press(buttons[id]); }
  const std::string& Level(int id) const { return infos[id]->QuantityTxt->text; }

  ShopManagerScript* shop = nullptr;
  Weapon *biru = nullptr, *pink = nullptr, *api = nullptr;
  Text* coins = nullptr;
  GameObject* buttons[7] = {};
  ShopButtonInfo* infos[7] = {};
};

// Item 1 costs 2000, so the balance exactly meets the price and must be accepted. The one press
// changes the save, the weapon record and both texts.
TEST(UpgradeShopTest, CoinsEqualToThePriceBuyTheLevelAndLeaveZero) {
  UpgradeShop s(SaveWith(2000));
  s.Frames(1);
  s.Buy(1);
  PlayerData saved = s.Saved();
  EXPECT_EQ(saved.dcoins, 0);
  EXPECT_EQ(saved.dquantityUpdate[1], 1);
  EXPECT_FLOAT_EQ(s.biru->fireRateShop, 1);
  EXPECT_EQ(s.coins->text, "Coins: 0");
  EXPECT_EQ(s.Level(1), " Lv: 1  ");
}

TEST(UpgradeShopTest, OneCoinShortBuysNothingAndShowsNothing) {
  UpgradeShop s(SaveWith(1999));
  s.Frames(1);
  const PlayerData before = s.Saved();
  // Copies, because Level returns a reference to the live text: a reference would be compared with
  // itself after the press and could not show a change.
  const std::string level = s.Level(1), balance = s.coins->text;
  s.Buy(1);
  EXPECT_EQ(s.Saved(), before);
  EXPECT_FLOAT_EQ(s.biru->fireRateShop, 0);
  EXPECT_EQ(s.Level(1), level);
  EXPECT_EQ(s.coins->text, balance);
  EXPECT_EQ(balance, "Coins: 1999");
}

// The price does not rise with the level: three times 1500 leaves 500 of 5000. Each level adds 2
// to the bullet speed, giving 6. No frame runs between the presses, so each must build on the
// level the previous one reached.
TEST(UpgradeShopTest, ThreeBulletSpeedLevelsCost4500AndAddThreeSteps) {
  UpgradeShop s(SaveWith(5000));
  s.Frames(1);
  for (int i = 0; i < 3; ++i) s.Buy(2);
  EXPECT_EQ(s.Saved().dcoins, 500);
  EXPECT_EQ(s.Saved().dquantityUpdate[2], 3);
  EXPECT_FLOAT_EQ(s.biru->kecepatanPeluruShop, 6);
  EXPECT_EQ(s.Level(2), " Lv: 3  ");
  s.Frames(1);  // the button's own tick shows the same
  EXPECT_EQ(s.Level(2), " Lv: 3  ");
  EXPECT_EQ(s.infos[2]->PriceTxt->text, "  Price: 1500");
}

// The third argument of SaveWith holds the upgrade levels from item 1 on. Five is the highest, so
// item 1 is full and item 2 has one level left.
TEST(UpgradeShopTest, AtTheHighestLevelAPressShowsMaxAndKeepsTheCoins) {
  UpgradeShop s(SaveWith(9000, {0, 0, 0}, {5, 4, 0, 0, 0, 0}));
  s.Frames(1);
  EXPECT_EQ(s.Level(1), " Lv: Max  ");
  EXPECT_EQ(s.Level(2), " Lv: 4  ");
  // The tick has already written Max; clearing it makes sure that the refused press writes it too.
  s.infos[1]->QuantityTxt->text = "";
  s.Buy(1);
  EXPECT_EQ(s.Level(1), " Lv: Max  ");
  EXPECT_EQ(s.Saved().dcoins, 9000);
  EXPECT_FLOAT_EQ(s.biru->fireRateShop, 5);  // set from level 5 on the first tick, not raised
  s.Buy(2);                                  // the last level of item 2
  EXPECT_EQ(s.Level(2), " Lv: 5  ");
  EXPECT_EQ(s.Saved().dcoins, 7500);
  // The press that reaches level 5 shows the number, and only the following tick turns it into
  // Max.
  s.Frames(1);
  EXPECT_EQ(s.Level(2), " Lv: Max  ");
}

// Level 7 lies beyond the highest level, 5. The record keeps the 0.5 it had instead of being
// cleared or extrapolated, while the label treats anything from 5 up as Max.
TEST(UpgradeShopTest, ALevelAboveTheHighestLeavesTheWeaponFieldAndShowsMax) {
  UpgradeShop s(SaveWith(0, {0, 0, 0}, {7, 0, 0, 0, 0, 0}));
  s.biru->fireRateShop = 0.5f;
  s.Frames(1);
  EXPECT_FLOAT_EQ(s.biru->fireRateShop, 0.5f);
  EXPECT_EQ(s.Level(1), " Lv: Max  ");
}

// Each level is turned into its weapon's value: item 1 at level 2 gives 2, item 3 at level 3 gives
// 0.9, item 5 at level 1 gives 2.6. The odd values placed in the records beforehand show that the
// tick overwrites them, and that ult goes back to 0.
TEST(UpgradeShopTest, TheFirstFrameTickSetsEveryWeaponFieldFromTheSavedLevelsOnce) {
  UpgradeShop s(SaveWith(0, {1, 1, 0}, {2, 1, 3, 5, 1, 4}));
  s.biru->ult = 2;
  s.api->damageShop = 99;
  s.Frames(1);
  EXPECT_EQ(s.biru->ult, 0);
  EXPECT_FLOAT_EQ(s.biru->fireRateShop, 2);
  EXPECT_FLOAT_EQ(s.biru->kecepatanPeluruShop, 2);
  EXPECT_FLOAT_EQ(s.pink->fireRateShop, 0.9f);
  EXPECT_FLOAT_EQ(s.pink->kecepatanPeluruShop, 12);
  EXPECT_FLOAT_EQ(s.api->fireRateShop, 2.6f);
  EXPECT_EQ(s.api->damageShop, 4);
  // The first tick clears this flag, which goes with the records being written once and then left
  // alone.
  EXPECT_FALSE(s.shop->cekWeapon);
  s.biru->fireRateShop = 0;  // later ticks leave the records alone
  s.Frames(2);
  EXPECT_FLOAT_EQ(s.biru->fireRateShop, 0);
}

TEST(UpgradeShopTest, EachVisitOfTheScreenSetsTheRecordsFromTheSavedLevelsAgain) {
  UpgradeShop s(SaveWith(0, {0, 0, 0}, {3, 0, 0, 0, 0, 0}));
  s.Frames(1);
  EXPECT_FLOAT_EQ(s.biru->fireRateShop, 3);
  // Switching the object off and on stands for leaving and reopening the screen. The record is
  // zeroed in between, so the 3 at the end must have been written anew on return.
  s.shop->game_object().SetActive(false);
  s.biru->fireRateShop = 0;
  s.Frames(1);
  s.shop->game_object().SetActive(true);
  s.Frames(1);
  EXPECT_FLOAT_EQ(s.biru->fireRateShop, 3);
}

// Unlike a level that is too high, zero and negative levels do write to the record: the 4 in both
// fields must become 0.
TEST(UpgradeShopTest, ALevelOfZeroOrLessClearsTheWeaponField) {
  UpgradeShop s(SaveWith(0, {0, 0, 0}, {0, -3, 0, 0, 0, 0}));
  s.biru->fireRateShop = 4;
  s.biru->kecepatanPeluruShop = 4;
  s.Frames(1);
  EXPECT_FLOAT_EQ(s.biru->fireRateShop, 0);
  EXPECT_FLOAT_EQ(s.biru->kecepatanPeluruShop, 0);
}

TEST(UpgradeShopTest, ThePinkItemsAppearOnlyOnceThePinkGunIsOwned) {
  UpgradeShop s(SaveWith(0));
  s.Frames(3);
  for (int id : {3, 4, 5, 6}) EXPECT_FALSE(s.buttons[id]->active_self()) << id;
  for (int id : {1, 2}) EXPECT_TRUE(s.buttons[id]->active_self()) << id;
  // The save is replaced while the shop is running, so the tick has to read ownership again and
  // not rely on what it found at the start.
  ASSERT_TRUE(SavePlayerData(PersistentDataPath(), SaveWith(0, {0, 1, 0}), nullptr));
  s.Frames(1);
  EXPECT_TRUE(s.buttons[3]->active_self());
  EXPECT_TRUE(s.buttons[4]->active_self());
  EXPECT_FALSE(s.buttons[5]->active_self());
  // Owning item 1 of the unlock shop reveals entries 5 and 6. This save no longer holds the pink
  // gun, which sets up the last check.
  ASSERT_TRUE(SavePlayerData(PersistentDataPath(), SaveWith(0, {1, 0, 0}), nullptr));
  s.Frames(1);
  EXPECT_TRUE(s.buttons[5]->active_self());
  EXPECT_TRUE(s.buttons[6]->active_self());
  EXPECT_TRUE(s.buttons[3]->active_self());  // nothing hides them again
}

TEST(UpgradeShopTest, APressFromAnObjectWithoutItemInfoBuysNothing) {
  UpgradeShop s(SaveWith(100000));
  // This button reaches the same Buy handler but has no item info. Coins are plentiful, so only
  // the missing info can stop the purchase, and the press must pass without effect.
  GameObject* other = s.NewButton("Back", &s.shop->game_object(), "ShopManagerScript.Buy");
  s.Frames(1);
  s.Press(other);
  EXPECT_EQ(s.Saved().dcoins, 100000);
  EXPECT_FLOAT_EQ(s.biru->fireRateShop, 0);
}

}  // namespace
}  // namespace emberfall
