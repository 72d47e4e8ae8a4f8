/*
 * Turns a mystery box's text fields into typed rewards and supplies defaults for the closet's
 * arguments. The box's value readers first ask RewardType which kind applies, then decode Value
 * afresh on each call.
 */
#include "game/model/side_game.h"

namespace game::model {

// The match is exact and case-sensitive. Other text, an empty Type included, gives Undefined, for
// which ValueInt returns 1 and both item lists are null.
MBRewardType MysteryBox::RewardType() const {
  if (Type == "MallDollars") return MBRewardType::MallDollars;
  if (Type == "MallCredits") return MBRewardType::MallCredits;
  if (Type == "StockroomItem") return MBRewardType::StockroomItem;
  if (Type == "CollectionItem") return MBRewardType::CollectionItem;
  return MBRewardType::Undefined;
}

int32_t MysteryBox::ValueInt() const {
  MBRewardType type = RewardType();
  if (type != MBRewardType::MallDollars && type != MBRewardType::MallCredits) return 1;
  int32_t value = 0;
  if (!engine::json::ReadStrict(Value, value)) return 0;
  return value;
}

namespace {

Shared<List<int32_t>> ItemIds(const std::string& value) {
  auto ids = std::make_shared<List<int32_t>>();
  // Clearing on failure keeps elements decoded before a bad one from reaching the caller.
  if (!engine::json::ReadStrict(value, *ids)) ids->clear();
  return ids;
}

}  // namespace

Shared<List<int32_t>> MysteryBox::ValueStockItem() const {
  if (RewardType() != MBRewardType::StockroomItem) return nullptr;
  return ItemIds(Value);
}

Shared<List<int32_t>> MysteryBox::ValueCollectionItem() const {
  if (RewardType() != MBRewardType::CollectionItem) return nullptr;
  return ItemIds(Value);
}

void ColorPicker::SetSelected(bool value) {
  if (value == selected_) return;
  // Stored before the call, so a listener that reads Selected sees the new value, and one that
  // sets the same value again returns at once.
  selected_ = value;
  if (SelectedChanged) SelectedChanged(value);
}

const std::string& ClosetArgumentHandler::ActionButtonText() {
  if (action_button_text_.empty()) action_button_text_ = "Save";
  return action_button_text_;
}

const std::string& ClosetArgumentHandler::CancelButtonText() {
  if (cancel_button_text_.empty()) cancel_button_text_ = "Exit";
  return cancel_button_text_;
}

namespace {
// Takes the member by reference so that the default stays in it and the returned reference
// outlives the call.
const Shared<ClosetArgumentHandler::Action>& OrNothing(
    Shared<ClosetArgumentHandler::Action>& slot) {
  if (!slot) slot = std::make_shared<ClosetArgumentHandler::Action>([] {});
  return slot;
}
}  // namespace

const Shared<ClosetArgumentHandler::Action>& ClosetArgumentHandler::OpenCallback() {
  return OrNothing(open_callback_);
}

const Shared<ClosetArgumentHandler::Action>& ClosetArgumentHandler::CancelCallback() {
  return OrNothing(cancel_callback_);
}

}  // namespace game::model
