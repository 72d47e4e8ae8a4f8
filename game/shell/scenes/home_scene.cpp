// A plain home scene with the player's counters, until the store screens bring the real one.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/net/auth.h"
#include "game/shell/closet_link.h"
#include "game/shell/game_manager.h"
#include "game/shell/hud/resource_counters.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shop/shop_scene.h"

namespace game::shell {

using ui::Anchor;
using ui::Theme;

namespace {

// Writes the held player's counters into the labels each frame: answers replace the record.
class HomeCounters : public engine::Component {
 public:
  engine::Text* player = nullptr;
  engine::Text* id = nullptr;
  std::vector<std::pair<std::string, engine::Text*>> rows;

  void Update() override {
    // With no run-long object the labels keep whatever text they last had; the rest of the method
    // assumes a user record with its stats and info in place.
    GameManager* manager = GameManager::Instance();
    if (!manager) return;
    const model::User& user = *manager->User();
    const model::Stats& stats = *user.Stats;
    std::string name = user.Info->user_name.empty() ? "Guest" : user.Info->user_name;
    Set(player, name);
    Set(id, "Player id " + std::to_string(net::Auth::UserId()));
    // Values are matched to rows by position, not by name, so this order must be the same as that
    // of the captions in BuildHomeScene. Adding a counter means adding it at the same place in
    // both arrays.
    const std::string values[] = {std::to_string(stats.Credit), std::to_string(stats.Coins),
                                  std::to_string(stats.Tokens), std::to_string(stats.Spins),
                                  std::to_string(stats.Energy), std::to_string(stats.Experience)};
    // Bounded by both lengths, so a row without a value keeps its caption and a value without a
    // row is dropped. With 120 coins, the second row reads "Coins: 120".
    for (size_t i = 0; i < rows.size() && i < std::size(values); ++i) {
      Set(rows[i].second, rows[i].first + ": " + values[i]);
    }
  }

 private:
  // Compares before writing, so calling this every frame touches a label only when its text really
  // changes. A label that was never set is skipped.
  static void Set(engine::Text* text, std::string value) {
    if (text && text->text() != value) text->SetText(std::move(value));
  }
};

}  // namespace

void BuildHomeScene() {
  ui::EnsureEventSystem();
  engine::Canvas* canvas = ui::ScreenCanvas("HomeCanvas", 0);
  engine::Transform* top = &canvas->transform();
  ui::FullPanel(top, "Background", Theme::Backdrop());
  BuildResourceCounters(top);
  ui::Label(top, "Title", "Home", {Theme::kTitleSize, Theme::InkOnDark()}, Anchor::kTop, {0, -96},
            {900, 64});
  // The component can be added before its labels exist: its pointers start null and its rows
  // empty, and Update accepts both.
  auto* counters = canvas->game_object().AddComponent<HomeCounters>();
  engine::Image* card =
      ui::Panel(top, "Counters", Theme::Panel(), Anchor::kCenter, {0, -30}, {640, 480});
  engine::Transform* inside = &card->transform();
  counters->player = ui::Label(inside, "Player", "", {Theme::kHeadingSize, Theme::Ink()},
                               Anchor::kTop, {0, -Theme::kPadding}, {600, 44});
  counters->id = ui::Label(inside, "Id", "", {Theme::kSmallSize, Theme::Muted()}, Anchor::kTop,
                           {0, -Theme::kPadding - 44}, {600, 28});
  const char* names[] = {"Credits", "Coins", "Tokens", "Spins", "Energy", "Experience"};
  // Rows start 88 below the padding and step down by 52, so the six offsets run from 88 to 348
  // below it.
  float y = -Theme::kPadding - 88;
  for (const char* name : names) {
    engine::Text* row = ui::Label(inside, name, name, {Theme::kBodySize, Theme::Ink()},
                                  Anchor::kTop, {0, y}, {520, 40});
    counters->rows.emplace_back(name, row);
    y -= 52;
  }
  engine::Button* closet =
      ui::CaptionedButton(top, "ClosetButton", "Closet", ui::PrimaryButton(), Anchor::kBottomLeft,
                          {Theme::kPadding, Theme::kPadding}, {200, 64});
  closet->on_click().AddListener([] { ClosetIconButton::Open(); });
  shop::AddHomeShopButtons(top);
  // Back to the log-in choices, where another way of logging in is offered.
  engine::Button* log_out =
      ui::CaptionedButton(top, "LogOutButton", "Log out", ui::SecondaryButton(),
                          Anchor::kBottomRight, {-Theme::kPadding, Theme::kPadding}, {200, 64});
  // The manager is looked up at the click instead of being captured, so the listener holds no
  // pointer that could outlive it.
  log_out->on_click().AddListener([] {
    if (GameManager* manager = GameManager::Instance()) manager->LogOut();
  });
}

}  // namespace game::shell
