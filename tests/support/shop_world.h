#pragma once
// A game world for the shop tests: a fresh persistent data folder with a save file of the given
// contents, the live save data, the UI event system, and item buttons that press like real ones
// (the button becomes the selected object, then its operation runs).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "meta/game_managers.h"
#include "meta/player_data.h"
#include "meta/save_system.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "support/game_world.h"
#include "support/temp_folder.h"

namespace emberfall::test {

class ShopWorld : public GameWorld {
 public:
  /// `data` is the save file's content at the start.
  explicit ShopWorld(const PlayerData& data) {
    folder_ = test::FreshTempFolder("shop");
    SetPersistentDataPath(folder_.string());
    EXPECT_TRUE(SavePlayerData(folder_.string(), data, nullptr));
    GameObject* gm = world->CreateObject("Game Managers");
    world->AddComponent<GameManagers>(*gm);
    GameObject* events = world->CreateObject("EventSystem");
    events->set_tag("Event");
    world->AddComponent<EventSystem>(*events);
  }
  ~ShopWorld() override { std::filesystem::remove_all(folder_); }

  /// A text object under `parent` (or a root).
  Text* NewText(const std::string& name, GameObject* parent = nullptr) {
    return world->AddComponent<Text>(*world->CreateObject(name, parent));
  }
  /// An item button whose click calls `operation` ("Type.Operation") on `manager`.
  GameObject* NewButton(const std::string& name, GameObject* manager, const std::string& operation) {
    GameObject* b = world->CreateObject(name);
    auto* button = world->AddComponent<Button>(*b);
    button->onClick.push_back(ButtonCall{manager, operation});
    return b;
  }
  /// Clicks the button on `object` as the UI does.
  void Press(GameObject* object) { ASSERT_TRUE(object->Get<Button>()->Click()); }

  /// The save file as it is now.
  PlayerData Saved() const {
    LoadResult r = LoadPlayerData(folder_.string());
    EXPECT_EQ(r.status, LoadStatus::Ok) << r.message;
    return r.data;
  }

 private:
  std::filesystem::path folder_;
};

/// A save with `coins`, the unlocks `shop` (ids 1..3) and the upgrade levels `update` (ids 1..6).
inline PlayerData SaveWith(int coins, std::vector<int32_t> shop = {0, 0, 0},
                           std::vector<int32_t> update = {0, 0, 0, 0, 0, 0}) {
  PlayerData d = NewPlayerData(coins, 0);
  for (size_t i = 0; i < shop.size(); ++i) d.dquantityShop[i + 1] = shop[i];
  for (size_t i = 0; i < update.size(); ++i) d.dquantityUpdate[i + 1] = update[i];
  return d;
}

}  // namespace emberfall::test
