/*
 * Turns catalog and wardrobe data into the choices the colour lists show, checks whether a colour
 * can be paid for, and fills in the purchase forms. Hair versions come from the item itself, while
 * eye colours and makeup come from catalog columns read row by row. For those, the version is the
 * row plus one, and the purchase check subtracts that one again to find the price. Nothing here
 * keeps state: the results depend on the arguments, and the choices are new objects owned by the
 * caller.
 */
#include "game/closet/closet_colors.h"

#include <algorithm>
#include <cctype>

#include "game/shell/format/string_formatting.h"

namespace game::closet {

namespace {

using Key = model::MakeupCatalogKey;

// The catalog columns of one makeup category, with the asset id its owned versions are stored
// under.
struct MakeupColumns {
  Key name, credits, coins, url, hex;
  const char* asset;
};

// Returns nullptr for categories other than lipstick and eyeshadow; callers treat that as no
// colours or nothing to buy. The tables are static, so the pointer stays valid.
const MakeupColumns* ColumnsOf(int32_t category) {
  static constexpr MakeupColumns kLipstick{Key::NAME_101,      Key::MC_101,
                                           Key::MD_101,        Key::MOBILE_ASSET_URL_101,
                                           Key::HEX_COLOR_101, "101"};
  static constexpr MakeupColumns kEyeshadow{Key::NAME_110,      Key::MC_110,
                                            Key::MD_110,        Key::MOBILE_ASSET_URL_110,
                                            Key::HEX_COLOR_110, "110"};
  if (category == kLipstickCategory) return &kLipstick;
  if (category == kEyeshadowCategory) return &kEyeshadow;
  return nullptr;
}

// Searches from the start after each removal, so a word formed when the two sides close up is
// removed too. `word` must not be empty, or the loop would never end.
void RemoveAll(std::string& text, std::string_view word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word))
    text.erase(at, word.size());
}

// Ownership is stored per asset id, then by version as text: lipstick version 5 is looked up as
// "5" under "101". An asset without an entry means nothing is owned.
bool OwnsMakeup(const model::Wardrobe& wardrobe, const char* asset, int32_t version) {
  const auto* owned = wardrobe.Makeup->Makeup->get(asset);
  return owned && *owned && (*owned)->contains(std::to_string(version));
}

}  // namespace

std::string CleanUpName(std::string_view value) {
  std::string text(value);
  // Lower case comes first because the words removed next are matched in lower case.
  // "Lipstick_Ruby_Red" becomes "lipstick_ruby_red", then "_ruby_red", then " ruby red", and is
  // trimmed to "ruby red" before its words are capitalised.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view word : {"makeup", "eyeshadow", "lipstick"}) RemoveAll(text, word);
  std::replace(text.begin(), text.end(), '_', ' ');
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  // A name made up only of removed words and underscores ends up empty.
  text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
  return shell::StringFormatting::UppercaseWords(text);
}

std::vector<model::ColorPicker> HairColors(int32_t category, const model::Item& hair,
                                           int64_t worn_version, const model::Wardrobe& wardrobe) {
  std::vector<model::ColorPicker> choices;
  if (!hair.HairVersionInfo) return choices;
  const auto* owned = wardrobe.Makeup->ItemMakeup->get(std::to_string(hair.Id));
  for (const auto& entry : *hair.HairVersionInfo) {
    if (!entry) continue;
    // A free version counts as owned without being listed in the wardrobe. With a cost of 300,
    // version 4 is owned only if the list for this hair's id contains 4.
    bool is_owned = entry->Cost == 0 || (owned && *owned &&
                                         std::find((*owned)->begin(), (*owned)->end(),
                                                   entry->Version) != (*owned)->end());
    model::ColorPicker choice;
    choice.Name = entry->Name.value_or("");
    choice.Version = entry->Version;
    choice.Category = category;
    // Owned versions get cost 0, which keeps the price and the buy button off their cells.
    choice.Cost = is_owned ? 0 : entry->Cost;
    choice.Currency = entry->Type.value_or("") == "Credit" ? model::GameResourceType::Credit
                                                           : model::GameResourceType::Coins;
    choice.SetSelected(worn_version == entry->Version);
    choices.push_back(std::move(choice));
  }
  return choices;
}

std::vector<model::ColorPicker> EyesColors(int32_t category, int64_t worn_version,
                                           const model::JsonGame& game) {
  std::vector<model::ColorPicker> choices;
  auto names = game.GetMakeupCatalogValues(Key::NAME_103);
  if (!names) return choices;
  for (size_t row = 0; row < names->size(); ++row) {
    const std::string& name = (*names)[row];
    // Skipping a blank row doesn't renumber the rest: if row 1 is blank, rows 0 and 2 still give
    // versions 1 and 3.
    if (name.empty()) continue;
    auto r = static_cast<int32_t>(row);
    model::ColorPicker choice;
    choice.Name = name;
    choice.Version = r + 1;
    choice.Url = game.GetMakeupCatalogValue(Key::MOBILE_ASSET_URL_103, r);
    choice.Hex = game.GetMakeupCatalogValue(Key::HEX_COLOR_103, r);
    choice.Category = category;
    choice.SetSelected(worn_version == r + 1);
    choices.push_back(std::move(choice));
  }
  return choices;
}

// Returns either the owned colours or the ones still to buy, never a mix; `return_owned` picks the
// half. None is marked as selected here.
std::vector<model::ColorPicker> MakeupColors(int32_t category, bool return_owned,
                                             const model::JsonGame& game,
                                             const model::Wardrobe& wardrobe) {
  std::vector<model::ColorPicker> choices;
  const MakeupColumns* columns = ColumnsOf(category);
  if (!columns) return choices;
  auto names = game.GetMakeupCatalogValues(columns->name);
  if (!names || names->size() <= 1) return choices;
  // Row 0 is left out, so the lowest version this can return is 2.
  for (size_t row = 1; row < names->size(); ++row) {
    const std::string& name = (*names)[row];
    if (name.empty()) continue;
    auto r = static_cast<int32_t>(row);
    int32_t version = r + 1;
    bool owned = OwnsMakeup(wardrobe, columns->asset, version);
    if (owned != return_owned) continue;
    model::ColorPicker choice;
    // Any text in the credits column makes it a credits price; only when that cell is empty is the
    // coins column read.
    bool in_credits = !game.GetMakeupCatalogValue(columns->credits, r).empty();
    choice.Currency = in_credits ? model::GameResourceType::Credit : model::GameResourceType::Coins;
    int32_t price = game.GetMakeupPrice(in_credits ? columns->credits : columns->coins, r);
    choice.Name = name;
    choice.Version = version;
    choice.Url = game.GetMakeupCatalogValue(columns->url, r);
    choice.Hex = game.GetMakeupCatalogValue(columns->hex, r);
    choice.Category = category;
    choice.Cost = owned ? 0 : price;
    choices.push_back(std::move(choice));
  }
  return choices;
}

// Takes the cost from the hair item, and the first entry with this version decides. A balance
// equal to the cost is enough: 50 coins pay for a cost of 50.
BuyCheck CheckHairPurchase(const model::Item& hair, int32_t version, const model::Stats& stats) {
  if (!hair.HairVersionInfo) return BuyCheck::kNothing;
  for (const auto& entry : *hair.HairVersionInfo) {
    if (!entry || entry->Version != version) continue;
    if (entry->Cost <= 0) return BuyCheck::kNothing;
    if (entry->Type.value_or("") == "Dollar")
      return stats.Coins < entry->Cost ? BuyCheck::kNotEnoughCoins : BuyCheck::kSend;
    return stats.Credit < entry->Cost ? BuyCheck::kNotEnoughCredits : BuyCheck::kSend;
  }
  return BuyCheck::kNothing;
}

BuyCheck CheckMakeupPurchase(int32_t category, int32_t version, const model::JsonGame& game,
                             const model::Stats& stats) {
  const MakeupColumns* columns = ColumnsOf(category);
  if (!columns) return BuyCheck::kNothing;
  // Back from version to catalog row: version 5 has its prices in row 4.
  int32_t credits = game.GetMakeupPrice(columns->credits, version - 1);
  int32_t coins = game.GetMakeupPrice(columns->coins, version - 1);
  if (credits > 0 && stats.Credit < credits) return BuyCheck::kNotEnoughCredits;
  // With neither price above 0 there is nothing to buy. A colour priced at 20 credits and no coins
  // gets past this and the coins check, and is sent if the balance is at least 20.
  if (credits <= 0 && coins <= 0) return BuyCheck::kNothing;
  if (coins > 0 && stats.Coins < coins) return BuyCheck::kNotEnoughCoins;
  return BuyCheck::kSend;
}

engine::HttpForm HairVersionForm(int32_t item_id, int32_t version) {
  return {{"itemId", std::to_string(item_id)}, {"version", std::to_string(version)}};
}

// Every category other than eyeshadow is sent as "101", so callers must pass one of the two makeup
// categories.
engine::HttpForm MakeupPurchaseForm(int32_t category, int32_t version) {
  return {{"assetId", category == kEyeshadowCategory ? "110" : "101"},
          {"version", std::to_string(version)}};
}

// Falls back to 1 when the category has no amounts or the version has no entry; a stored amount is
// returned as it is.
int32_t OwnedAmount(const model::ColorPicker& choice, const model::Wardrobe& wardrobe) {
  const char* asset = choice.Category == kLipstickCategory    ? "101"
                      : choice.Category == kEyeshadowCategory ? "110"
                                                              : nullptr;
  if (!asset) return 1;
  const auto* owned = wardrobe.Makeup->Makeup->get(asset);
  if (!owned || !*owned) return 1;
  const int32_t* amount = (*owned)->get(std::to_string(choice.Version));
  return amount ? *amount : 1;
}

}  // namespace game::closet
