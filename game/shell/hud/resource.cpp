/*
 * One component serves every resource type, with Type choosing the drawing. While enabled it
 * listens to the Change event of a Stats record; a change of its own type leads through
 * UserStatsChange to UpdateText, which sets the texts, bar and end caps, and for the currencies
 * starts the Refilling routine. Awake has to find the managers before OnEnable picks the record.
 * The scene references are checked before use, so a counter may lack some of its parts.
 */
#include "game/shell/hud/resource.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/shell/format/number_formatting.h"
#include "game/shell/game_manager.h"
#include "game/shell/shop_seams.h"
#include "game/shell/sound/sound_manager.h"

namespace game::shell {

using model::GameResourceType;

std::string Resource::ChangeTextFormat(int64_t value) {
  return NumberFormatting::ToDecimal(value, " ");
}

int64_t Resource::ValueOf(const model::Stats& stats, GameResourceType type) {
  switch (type) {
    case GameResourceType::Credit:
      return stats.Credit;
    case GameResourceType::Coins:
      return stats.Coins;
    case GameResourceType::Spins:
      return stats.Spins;
    case GameResourceType::Experience:
      return stats.Experience;
    case GameResourceType::Energy:
      return stats.Energy;
    case GameResourceType::Tokens:
      return stats.Tokens;
    default:
      return 0;
  }
}

void Resource::Awake() {
  _gameManager = GameManager::Instance();
  _soundManager = SoundManager::Instance();
}

void Resource::Start() {
  if (ActionButton) ActionButton->game_object().SetActive(HasActionButton);
}

void Resource::OnEnable() {
  if (ActionButton) ActionButton->on_click().AddListener([this] { OnAction(); });
  // Without a GameManager an empty record stands in, so the counter still draws and the
  // subscription code needs no special case.
  std::shared_ptr<model::Stats> stats =
      _gameManager ? _gameManager->User()->Stats.get() : std::make_shared<model::Stats>();
  // Keeps the very record subscribed to, so that OnDisable unsubscribes from it even if the user
  // has another Stats record by then.
  listened_ = stats;
  listening_ = stats->Change.Subscribe(
      [this](GameResourceType type, int64_t difference) { UserStatsChange(type, difference); });
  // A difference of 0 draws the present value with no sound, pulse or roll.
  UpdateText(Type, ValueOf(*stats, Type), 0);
}

void Resource::OnDisable() {
  // OnEnable adds its listener each time; if it stayed here, one tap after a second enable would
  // act twice.
  if (ActionButton) ActionButton->on_click().RemoveAllListeners();
  if (listened_) listened_->Change.Unsubscribe(listening_);
  listened_.reset();
  listening_ = {};
}

void Resource::UserStatsChange(GameResourceType type, int64_t difference) {
  if (type != Type || !listened_) return;
  UpdateText(type, ValueOf(*listened_, type), difference);
}

void Resource::SetProgress(float fill) {
  if (BarFiller) BarFiller->SetFillAmount(fill);
}

void Resource::Show(const engine::Ref<engine::Image>& image, bool shown) {
  if (image) image->SetEnabled(shown);
}
void Resource::Show(const engine::Ref<engine::Text>& text, bool shown) {
  if (text) text->SetEnabled(shown);
}

void Resource::SetText(const engine::Ref<engine::Text>& text, std::string value) {
  if (text && text->text() != value) text->SetText(std::move(value));
}

void Resource::PlayChange() {
  if (_soundManager) _soundManager->PlaySingle(_soundManager->resourceValueChangeSound);
  if (IconAnimationController) IconAnimationController->SetTrigger(Changed);
}

// Draws one counter from scratch. A difference other than 0 marks a real change and brings the
// sound and the pulse. Experience ignores new_value and reads level and experience from the user's
// record, while the other types draw the value passed in.
void Resource::UpdateText(GameResourceType type, int64_t new_value, int64_t difference) {
  Show(BarFillerLeftEndCap, true);
  Show(BarFillerRightEndCap, false);
  std::shared_ptr<model::Stats> stats =
      _gameManager ? _gameManager->User()->Stats.get() : std::make_shared<model::Stats>();
  switch (type) {
    case GameResourceType::Experience: {
      int32_t level = stats->Level();
      Show(IconText, true);
      SetText(IconText, std::to_string(level));
      Show(BarText, false);
      if (difference != 0) PlayChange();
      auto table = model::Stats::ExperienceToLevelTable();
      auto size = static_cast<int32_t>(table.size());
      float fill = 1.0f;
      // Level L runs from table[L - 1] to table[L], so a level equal to the table size has no
      // upper bound. Its bar stays full, with the right end cap hidden.
      bool last = level >= size;
      // A level of 0 (a negative experience, a cached level from the wire) has no lower bound in
      // the table: an empty bar.
      if (level < 1) {
        fill = 0.0f;
      } else if (!last) {
        int64_t low = table[static_cast<size_t>(level - 1)];
        int64_t high = table[static_cast<size_t>(level)];
        // With bounds 100 and 300, an experience of 150 fills 50 / 200 = 0.25. Equal bounds would
        // divide by zero and give an empty bar instead.
        fill = high == 0 || high == low
                   ? 0.0f
                   : static_cast<float>(static_cast<double>(stats->Experience - low) /
                                        static_cast<double>(high - low));
      }
      SetProgress(std::clamp(fill, 0.0f, 1.0f));
      Show(BarFillerRightEndCap, !last && fill >= 1.0f);
      return;
    }
    case GameResourceType::Energy: {
      Show(IconText, false);
      Show(BarText, true);
      if (difference != 0) PlayChange();
      // Only the bar is limited to 0..100; the text keeps the real value, so 120 reads "120/100"
      // over a full bar.
      float fill = static_cast<float>(std::clamp<int64_t>(new_value, 0, 100)) / 100.0f;
      SetProgress(fill);
      SetText(BarText, std::to_string(new_value) + "/100");
      Show(BarFillerRightEndCap, fill >= 1.0f);
      return;
    }
    case GameResourceType::Credit:
    case GameResourceType::Coins:
    case GameResourceType::Spins:
    case GameResourceType::Tokens:
      Show(IconText, false);
      Show(BarText, true);
      SetProgress(0);
      if (difference != 0) {
        // Plays the sound alone, not PlayChange, because Refilling sets the icon's trigger itself
        // and leaves it out when it does not roll.
        if (_soundManager) _soundManager->PlaySingle(_soundManager->resourceValueChangeSound);
        StartRoutine(Refilling(new_value, difference));
      } else {
        SetText(BarText, ChangeTextFormat(new_value));
      }
      return;
    default:
      return;
  }
}

// Rolls the text from the old value to current in equal steps with a pause before each. Both
// values are fixed at the start; the routine does not read the record again.
engine::Routine Resource::Refilling(int64_t current, int64_t income) {
  // The magnitude is taken in unsigned arithmetic, since negating the lowest int64_t would
  // overflow.
  uint64_t n =
      income < 0 ? uint64_t{0} - static_cast<uint64_t>(income) : static_cast<uint64_t>(income);
  // A drop greater than what is left is written at once: from 150 to 50 the income is -100 and 50
  // < 100, so there is no pulse and no roll.
  if (income < 0 && current >= 0 && static_cast<uint64_t>(current) < n) {
    SetText(BarText, ChangeTextFormat(current));
    co_return;
  }
  if (IconAnimationController) IconAnimationController->SetTrigger(Changed);
  bool up = income > 0;
  int64_t shown = current - income;
  float pause = n <= 50 ? 0.1f : 0.001f;
  // The step grows with the amount so that changes up to 1000000 take at most 100 steps; beyond
  // that the number of steps grows with the amount.
  uint64_t step = n <= 100       ? 1
                  : n <= 1000    ? 10
                  : n <= 10000   ? 100
                  : n <= 100000  ? 1000
                  : n <= 1000000 ? 10000
                                 : 100000;
  // A change of 255 has step 10 and ceil(25.5) = 26 moves: 25 of 10 and a last one of 5.
  auto count = static_cast<uint64_t>(std::ceil(static_cast<float>(n) / static_cast<float>(step)));
  uint64_t moved = 0;
  for (uint64_t i = 0; i < count; ++i) {
    co_await engine::WaitForSeconds(pause);
    // The last step is what remains, so the counter ends on the new value (also when single
    // precision rounded the count up).
    uint64_t move = i + 1 < count ? std::min(step, n - moved) : n - moved;
    moved += move;
    shown = up ? shown + static_cast<int64_t>(move) : shown - static_cast<int64_t>(move);
    SetText(BarText, ChangeTextFormat(shown));
  }
}

void Resource::OnAction() {
  if (_soundManager) _soundManager->PlayClickSound();
  switch (Type) {
    case GameResourceType::Credit:
    case GameResourceType::Coins:
    case GameResourceType::Spins:
    case GameResourceType::Energy:
    case GameResourceType::Tokens:
      ShopSeams::OpenStoreTab(Type);
      return;
    default:
      return;
  }
}

}  // namespace game::shell
