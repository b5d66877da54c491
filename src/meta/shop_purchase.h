#pragma once
// What both shops do alike: read the save data afresh, find the item button just pressed, and buy
// one level of an item with the player's coins.

#include <string>
#include <vector>

namespace emberfall {

class GameManagers;
class GameObject;
class Text;
class World;

/// The live save data, reloaded from the file first; nullptr when there is none.
GameManagers* ReloadedSaveData();
/// `levels[id]`, or 0 outside the list (a short list in a damaged save).
int SavedLevel(const std::vector<int>& levels, int id);
/// The button the event system last pressed, or nullptr.
GameObject* PressedButton(World& world);
/// The level text of a shop item: " Lv: N  ", or " Lv: Max  " from `max` on.
std::string ShopLevelText(int level, int max);

/// One level of item `id` at `price`. `level` is the shop's copy of the item's level and `coins`
/// its copy of the balance; `levels` is the save data's list the item lives in. Below `max_level`
/// and with coins enough, pays, raises the level in both, saves the player and writes the balance
/// ("Coins: N") and the level into the texts; at the maximum only shows " Lv: Max  ". True when a
/// level was bought.
bool BuyLevel(GameManagers& gm, std::vector<int>& levels, int id, int price, int max_level, int& level,
              int& coins, Text* coins_text, Text* level_text);

}  // namespace emberfall
