// The mystery-box game's decisions that draw nothing: the shuffle's derangement, the prize
// messages and the prize item, the shuffle timings and the slot area's size.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/time/random.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/model/side_game.h"

namespace game::mystery_boxes {

inline constexpr int kCollectionItemsCount = 6;
inline constexpr int kBoxShuffleCount = 8;
inline constexpr float kBoxShuffleInitialAnimationDuration = 0.3f;
inline constexpr float kBoxShuffleAnimationDurationStepMultiplier = 0.9f;
inline constexpr float kBoxShuffleBoxesCenteringInDuration = 0.3f;
inline constexpr float kBoxShuffleSpreadDelay = 0.5f;
inline constexpr float kBoxOpenCloseDelay = 1.0f;
inline constexpr float kBoxOpenCloseDelayStep = 0.08f;
inline constexpr int32_t kGuessCredits = 4;

// j drawn from [index, n) for every index: a uniform permutation of the list.
std::vector<int> ShuffledList(const std::vector<int>& list, engine::Random& random);
// True when no place of `shuffled` holds the value `indices` holds there.
bool NoUnShuffledValues(const std::vector<int>& shuffled, const std::vector<int>& indices);
// The positions in an order that moves every one of them. Fewer than two have no such order:
// they come back as they are.
std::vector<engine::Vector3> ShuffleList(const std::vector<engine::Vector3>& positions,
                                         engine::Random& random);
// The seven pass durations of a shuffle: 0.3, then each 0.9 of the one before.
std::vector<float> ShufflePassDurations();

// The Success message of a prize, none for a kind without one. `item` names the prize item.
std::optional<std::string> PrizeMessage(const model::MysteryBox& prize, const model::Item* item);
// The first id of the list whose catalogue item is a good; none when no id is.
std::shared_ptr<model::Item> GetRewardItem(const std::vector<int32_t>& ids,
                                           model::CatalogueController& catalogue);

// The slot area's width and the grid's cell size at a screen aspect ratio.
struct SlotsFit {
  float width = 0;
  engine::Vector2 cell;
};
SlotsFit FitSlots(float aspect);

}  // namespace game::mystery_boxes
