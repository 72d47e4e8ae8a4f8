/*
 * Holds the game's rules for shuffling, prize wording, prize lookup and slot size, as functions
 * that keep no state between calls. Random order comes from the caller's generator, which each
 * draw advances. ShuffleList builds on ShuffledList and NoUnShuffledValues to move every place.
 */
#include "game/games/mystery_boxes/mystery_boxes_rules.h"

#include <numeric>
#include <utility>

#include "game/shell/format/number_formatting.h"

namespace game::mystery_boxes {

std::vector<int> ShuffledList(const std::vector<int>& list, engine::Random& random) {
  std::vector<int> out = list;
  int n = static_cast<int>(out.size());
  for (int index = 0; index < n; ++index) {
    // Draws from the places not yet settled, this one included, so a value may stay where it is.
    int j = random.Range(index, n);
    std::swap(out[static_cast<size_t>(index)], out[static_cast<size_t>(j)]);
  }
  return out;
}

// True when no position holds its old value. Lists of different length give false.
bool NoUnShuffledValues(const std::vector<int>& shuffled, const std::vector<int>& indices) {
  if (shuffled.size() != indices.size()) return false;
  for (size_t i = 0; i < shuffled.size(); ++i) {
    if (shuffled[i] == indices[i]) return false;
  }
  return true;
}

std::vector<engine::Vector3> ShuffleList(const std::vector<engine::Vector3>& positions,
                                         engine::Random& random) {
  // One place, or none, cannot move anywhere: searching would never end.
  if (positions.size() < 2) return positions;
  std::vector<int> indices(positions.size());
  std::iota(indices.begin(), indices.end(), 0);
  // Draws again until nothing stays put: of the six orders of three places, only 1,2,0 and 2,0,1
  // pass. The first turns A, B, C into B, C, A.
  std::vector<int> shuffled = ShuffledList(indices, random);
  while (!NoUnShuffledValues(shuffled, indices)) shuffled = ShuffledList(indices, random);
  std::vector<engine::Vector3> out;
  out.reserve(positions.size());
  for (int index : shuffled) out.push_back(positions[static_cast<size_t>(index)]);
  return out;
}

std::vector<float> ShufflePassDurations() {
  std::vector<float> out;
  float duration = kBoxShuffleInitialAnimationDuration;
  // Counting from 1 gives one duration fewer than kBoxShuffleCount, each the previous one times
  // the multiplier.
  for (int pass = 1; pass < kBoxShuffleCount; ++pass) {
    out.push_back(duration);
    duration *= kBoxShuffleAnimationDurationStepMultiplier;
  }
  return out;
}

std::optional<std::string> PrizeMessage(const model::MysteryBox& prize, const model::Item* item) {
  using model::MBRewardType;
  switch (prize.RewardType()) {
    case MBRewardType::MallDollars:
      return "+" + shell::NumberFormatting::ToPriceFormat(prize.ValueInt()) + " Dollars!";
    case MBRewardType::MallCredits:
      // One credit reads "+1 Credit!", five read "+5 Credits!".
      return "+" + std::to_string(prize.ValueInt()) +
             (prize.ValueInt() == 1 ? " Credit!" : " Credits!");
    case MBRewardType::StockroomItem:
      if (!item) return std::nullopt;
      return item->Name.value_or("") + " added to your inventory.";
    case MBRewardType::CollectionItem:
      if (!item) return std::nullopt;
      return item->Name.value_or("") + " added to your closet.";
    case MBRewardType::Undefined:
      return std::nullopt;
  }
  return std::nullopt;
}

// The first id that names player goods wins; unknown ids are passed over.
std::shared_ptr<model::Item> GetRewardItem(const std::vector<int32_t>& ids,
                                           model::CatalogueController& catalogue) {
  for (int32_t id : ids) {
    auto item = catalogue.GetItem(id);
    if (item && item->Type == model::Item::ItemType::PlayerGoods) return item;
  }
  return nullptr;
}

SlotsFit FitSlots(float aspect) {
  SlotsFit fit;
  // An aspect of 1.5 gives a width of 1114 and, for three columns, cells of about 371 by 433.
  fit.width = aspect * 600.0f + 214.0f;
  fit.cell = {fit.width / 3.0f, fit.width / 3.0f * 1.167f};
  return fit;
}

}  // namespace game::mystery_boxes
