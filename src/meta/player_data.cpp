/*
 * Builds the save record and prints it as text. NewPlayerData gives both arrays their full length
 * at once, so a caller can fill slots by index.
 */
#include "meta/player_data.h"

namespace emberfall {

PlayerData NewPlayerData(int32_t coins, int32_t highScoreKill) {
  PlayerData data;
  data.dcoins = coins;
  data.dhighScoreKill = highScoreKill;
  data.dquantityShop.assign(kPlayerDataShopSlots, 0);
  data.dquantityUpdate.assign(kPlayerDataUpdateSlots, 0);
  return data;
}

namespace {

// Appends to the caller's string, with the separator before every value but the first: 0 and 1
// give [0, 1], and an empty array gives [].
void AppendArray(std::string* out, const std::vector<int32_t>& values) {
  *out += '[';
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) *out += ", ";
    *out += std::to_string(values[i]);
  }
  *out += ']';
}

}  // namespace

std::string ToString(const PlayerData& data) {
  std::string out = "PlayerData{dcoins=" + std::to_string(data.dcoins) +
                    ", dhighScoreKill=" + std::to_string(data.dhighScoreKill) + ", dquantityShop=";
  AppendArray(&out, data.dquantityShop);
  out += ", dquantityUpdate=";
  AppendArray(&out, data.dquantityUpdate);
  out += '}';
  return out;
}

}  // namespace emberfall
