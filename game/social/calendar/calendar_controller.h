// The calendar of the "Home" screen: a strip of daily-story banners that take the player where
// each story points, and one cell per five-day gift, claimed one by one or all together.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "engine/ui/recycling_list.h"
#include "game/model/json_game.h"
#include "game/shell/ui/window.h"
#include "game/social/common/social_common.h"

namespace engine {
class Animator;
class Button;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace game::shell {
class RemoteImage;
}

namespace game::social {

enum class DayLook { Available, NotReady, Collected };

// The look a day takes and its days-left text, from the player's streak and claimed days.
DayLook DayLookFor(int32_t day, int32_t streak, bool claimed);
std::string DaysLeftText(int32_t day, int32_t streak);
// The alert for a tap on a day that cannot be claimed now.
std::string NotYetAvailableText(int32_t days_left);

class DayCell : public engine::Component {
 public:
  // Set in the scene.
  engine::Ref<engine::GameObject> prizeGroup;
  engine::Ref<engine::GameObject> daysLeftGroup;
  engine::Ref<engine::Text> DayNumberText;
  engine::Ref<engine::Text> PrizeAmountText;
  engine::Ref<engine::Text> DaysLeftText;
  engine::Ref<engine::Image> PrizeImage;
  engine::Ref<engine::Image> CompleteImage;
  engine::Ref<engine::Image> BackgroundImage;
  engine::Ref<engine::Animator> CompleteImageAnimator;
  engine::Ref<engine::Button> cellButton;
  std::shared_ptr<engine::Sprite> giftSprite, coinsSprite, creditsSprite;
  std::shared_ptr<engine::Sprite> _completeBackgroundSprite, _availableBackgroundSprite;

  std::shared_ptr<model::JsonFiveDayReward> FiveDayReward;

  void OnEnable() override;
  void OnDisable() override;
  void Render(int32_t dayNumber, std::shared_ptr<model::JsonFiveDayReward> reward);
  void DrawAsAvailable();
  void DrawAsNotReady();
  void DrawAsCollected();
  void FillText();
  void OnClick();
  DayLook look() const { return look_; }

 private:
  void DrawUncollected(DayLook look);
  DayLook look_ = DayLook::NotReady;
  engine::EventToken token_;
};

class BannerCell : public engine::Component, public engine::RecyclingListCell {
 public:
  engine::Ref<engine::GameObject> mask;
  engine::Ref<shell::RemoteImage> previewImage;
  engine::Ref<engine::Button> _actionButton;

  void OnEnable() override;
  void OnDisable() override;
  void ScrollCellIndex(int index) override;
  void OnClick();
  const std::shared_ptr<model::JsonDailyStory>& story() const { return _dailyStory; }

  // What a tap on a story does.
  static void Act(const model::JsonDailyStory& story);

 private:
  engine::Routine FadeIn();
  std::shared_ptr<model::JsonDailyStory> _dailyStory;
  engine::EventToken click_token_;
  engine::EventToken ready_token_;
};

class CalendarController : public engine::Component {
 public:
  static CalendarController* Instance();

  // Set in the scene.
  engine::Ref<engine::RecyclingList> bannerList;
  engine::Ref<engine::GameObject> fiveDayRow;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> blockRaycastButton;
  engine::Ref<engine::Button> claimFiveDayGiftsButton;
  engine::Prefab dayCellTemplate;
  shell::ui::WindowParts window;

  std::vector<int32_t> _daysToClaim;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Open();
  void Close();
  void ClaimAll();
  std::vector<DayCell*> day_cells() const;

 private:
  ButtonListeners listeners_;
};

// Builds the calendar into the home screen's canvas, hidden.
CalendarController* BuildCalendar(engine::Transform* canvas);
// Makes the home screen's calendar button (and its start) open the calendar, built on first use.
void InstallCalendar();

}  // namespace game::social
