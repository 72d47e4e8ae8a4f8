/*
 * Turns a reward's currency text into a resource type and looks up makeup values by key. A price
 * request passes from GetMakeupPrice through GetMakeupCatalogValue and GetMakeupCatalogValues to
 * MakeupCatalogKeyText, and a miss at one stage comes back as an empty or zero result.
 * ResourceType keeps its answer in resource_type_, so a later change of currency is not seen.
 */
#include "game/model/json_game.h"

#include <optional>

#include "engine/core/parse_decimal.h"

namespace game::model {

GameResourceType JsonFashionShowReward::ResourceType() const {
  if (resource_type_ != GameResourceType::None) return resource_type_;
  if (currency.empty()) return GameResourceType::None;
  std::string name = currency;
  // Raises the first letter only: "coins" becomes "Coins" and matches, while "COINS" matches no
  // name and goes on to the number parse.
  if (name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  GameResourceType type = GameResourceType::None;
  if (auto named = EnumFromName<GameResourceType>(name)) {
    type = *named;
  } else {
    // A number such as 7 gives CoinBalance; one without an entry is cast all the same.
    if (std::optional<int32_t> number = engine::ParseDecimal<int32_t>(name)) {
      type = static_cast<GameResourceType>(*number);
    }
  }
  resource_type_ = type;  // None stays uncached: it is the "not computed" state
  return type;
}

std::string_view JsonGame::MakeupCatalogKeyText(MakeupCatalogKey key) {
  static constexpr std::string_view kTexts[] = {
      "110-mc",       "110-md",        "110-hex-color",        "110-ST-URL",
      "110-name",     "110-grouping",  "110-status",           "110-AllowedPlatforms",
      "110-MA-URL",   "103-hex-color", "103-ST-URL",           "103-name",
      "103-grouping", "103-status",    "103-AllowedPlatforms", "103-MA-URL",
      "101-mc",       "101-md",        "101-hex-color",        "101-ST-URL",
      "101-name",     "101-grouping",  "101-status",           "101-AllowedPlatforms",
      "101-MA-URL",   "104-hex-color", "104-ST-URL",           "104-name",
      "104-grouping", "104-status",    "104-AllowedPlatforms", "104-MA-URL",
  };
  auto index = static_cast<int32_t>(key);
  if (index < 0 || index >= static_cast<int32_t>(std::size(kTexts))) return {};
  return kTexts[index];
}

Shared<List<std::string>> JsonGame::GetMakeupCatalogValues(MakeupCatalogKey key) const {
  std::string_view text = MakeupCatalogKeyText(key);
  if (text.empty() || !makeup) return std::make_shared<List<std::string>>();
  for (const auto& entry : *makeup) {
    if (entry && entry->key == text) {
      // Fills the gap inside the entry, so the caller shares the catalogue's own list, even from
      // this const method; without a match it gets a detached one.
      if (!entry->value) entry->value = std::make_shared<List<std::string>>();
      return entry->value;
    }
  }
  return std::make_shared<List<std::string>>();
}

std::string JsonGame::GetMakeupCatalogValue(MakeupCatalogKey key, int32_t index) const {
  auto values = GetMakeupCatalogValues(key);
  // Past the end (or before the start) reads as empty rather than past the list.
  if (index < 0 || static_cast<size_t>(index) >= values->size()) return {};
  return (*values)[static_cast<size_t>(index)];
}

int32_t JsonGame::GetMakeupPrice(MakeupCatalogKey key, int32_t index) const {
  std::string text = GetMakeupCatalogValue(key, index);
  // Missing or unparsable text gives 0, so the result cannot tell it from a listed price of 0.
  return engine::ParseDecimal<int32_t>(text).value_or(0);
}

}  // namespace game::model
