#pragma once
// PlayerData: the plain record that the save file holds. Not a behaviour.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace emberfall {

/// Entries of `dquantityShop` when the game builds a PlayerData (slot 0 holds no item).
inline constexpr size_t kPlayerDataShopSlots = 4;
/// Entries of `dquantityUpdate` when the game builds a PlayerData (slot 0 holds no item).
inline constexpr size_t kPlayerDataUpdateSlots = 7;

/// The save record, fields in file order. A loaded record may carry arrays of any length (the
/// file decides); the game copies only the slots that exist.
struct PlayerData {
  int32_t dcoins = 0;
  int32_t dhighScoreKill = 0;
  std::vector<int32_t> dquantityShop;
  std::vector<int32_t> dquantityUpdate;

  bool operator==(const PlayerData&) const = default;
};

/// A record as the game builds it on first launch: the given coins and high score, 4 and 7 zeros.
PlayerData NewPlayerData(int32_t coins = 0, int32_t highScoreKill = 0);

/// One line for logs and test failures, e.g. "PlayerData{dcoins=5, dhighScoreKill=2, dquantityShop=[0,
/// 1]...}".
std::string ToString(const PlayerData& data);

}  // namespace emberfall
