/*
 * Fills a window with a strip of daily-story banners and a row of day rewards, and claims those
 * rewards one at a time or together. InstallCalendar registers the opener, BuildCalendar makes the
 * empty window, and CalendarController::Open fills both lists from the game data. A day's look
 * comes from the user's streak and Claimed list, which the drawing code and both claim paths
 * share. A claim covers the screen with the overlay, sends its request, and on success copies the
 * returned counters into the user's stats and adds the days to Claimed. A tapped banner is routed
 * by its story type to a scene, a store tab or a message.
 */
#include "game/social/calendar/calendar_controller.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/selectable.h"
#include "game/net/auth.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/remote_image.h"
#include "game/shell/shop_seams.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/store_seams.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/social/common/social_common.h"
#include "game/store/home_store.h"
#include "game/store/store_openers.h"

namespace game::social {

namespace {

// The calendar built last. BuildCalendar sets it, and OnDestroy clears it only when it still
// points at the object being destroyed, so an old window going away cannot wipe out a newer one.
CalendarController* g_calendar = nullptr;

// Null while no GameManager exists. Rendering then counts the streak as 0, and both claim paths do
// nothing. The reply callbacks look the data up again instead of keeping a pointer across the
// request.
model::FiveDayGiftsData* FiveDays() {
  shell::GameManager* manager = shell::GameManager::Instance();
  return manager ? manager->User()->FiveDayGiftsData.get().get() : nullptr;
}

bool Contains(const std::vector<int32_t>& days, int32_t day) {
  return std::find(days.begin(), days.end(), day) != days.end();
}

// Needs a live GameManager. The reply carries new totals, not gains: each value is passed to its
// setter as it stands, with nothing added to the current one.
void ApplyCounters(const model::Stats& counters) {
  model::Stats& stats = *shell::GameManager::Instance()->User()->Stats;
  stats.SetCoins(counters.Coins);
  stats.SetCredits(counters.Credit);
  stats.SetSpins(counters.Spins);
  stats.SetExperience(counters.Experience);
  stats.SetEnergy(counters.Energy);
  stats.SetFiveDayRewardsTier(counters.FiveDayRewardsTier);
}

// Shown after either kind of claim, except when a claim of all days brings an item, whose name
// then goes into the message.
constexpr char kCollected[] =
    "You have successfully collected the reward. Get the next one tomorrow!";
// Also the first sentence of the text built by NotYetAvailableText.
constexpr char kAlreadyCollected[] = "You already collected your bonus today.";

}  // namespace

// The streak is tested before the claim, so a day beyond the streak is NotReady even if it is
// marked as claimed. With a streak of 3, day 4 is NotReady, while day 3 is Collected or Available
// depending on the claim.
DayLook DayLookFor(int32_t day, int32_t streak, bool claimed) {
  if (streak < day) return DayLook::NotReady;
  return claimed ? DayLook::Collected : DayLook::Available;
}

// Empty once the streak has reached the day. Day 5 with a streak of 3 gives "2 More Days", and
// with a streak of 4 it gives "1 More Day".
std::string DaysLeftText(int32_t day, int32_t streak) {
  if (streak >= day) return "";
  int32_t left = day - streak;
  return std::to_string(left) + (left > 1 ? " More Days" : " More Day");
}

// Takes the number of days still to wait, not the day's number. 2 gives "in 2 days!", while 1 or
// less gives "tomorrow!".
std::string NotYetAvailableText(int32_t days_left) {
  if (days_left > 1) {
    return std::string(kAlreadyCollected) + " This one will be available in " +
           std::to_string(days_left) + " days!";
  }
  return std::string(kAlreadyCollected) + " This one will be available tomorrow!";
}

// ---- DayCell ----------------------------------------------------------------------------------

void DayCell::OnEnable() {
  // The token is kept so that OnDisable can remove this very listener; otherwise each new enabling
  // would add another one and a single tap would run OnClick several times.
  if (cellButton) token_ = cellButton->on_click().AddListener([this] { OnClick(); });
}

void DayCell::OnDisable() {
  if (cellButton) cellButton->on_click().RemoveListener(token_);
}

// Works out the day's state and writes it into the reward record itself, which is shared with the
// game's reward list, not a copy. A null reward leaves the cell as it was built, and ClaimAll
// refuses a row that holds such a cell.
void DayCell::Render(int32_t dayNumber, std::shared_ptr<model::JsonFiveDayReward> reward) {
  FiveDayReward = std::move(reward);
  if (!FiveDayReward) return;
  model::FiveDayGiftsData* data = FiveDays();
  int32_t streak = data ? data->Streak : 0;
  FiveDayReward->Day = dayNumber;
  // Zero or negative once the day is reached: day 2 with a streak of 4 gives -2. FillText uses it
  // only for days that are not yet available.
  FiveDayReward->DaysLeft = dayNumber - streak;
  FiveDayReward->Available = streak >= FiveDayReward->Day;
  FiveDayReward->Collected = data && Contains(*data->Claimed, FiveDayReward->Day);
  if (DayNumberText) DayNumberText->SetText(std::to_string(FiveDayReward->Day));
  // FillText reads the fields set just above, so it has to come after them.
  FillText();
  switch (DayLookFor(dayNumber, streak, FiveDayReward->Collected)) {
    case DayLook::NotReady:
      return DrawAsNotReady();
    case DayLook::Collected:
      return DrawAsCollected();
    case DayLook::Available:
      return DrawAsAvailable();
  }
}

void DayCell::FillText() {
  if (!FiveDayReward) return;
  if (DaysLeftText) {
    // Day minus DaysLeft gives the streak back: for day 5 with 2 days left, 5 - 2 = 3, and the
    // text is "2 More Days". The social:: prefix is needed because the label member of the same
    // name hides the free function.
    DaysLeftText->SetText(FiveDayReward->Available
                              ? ""
                              : social::DaysLeftText(FiveDayReward->Day,
                                                     FiveDayReward->Day - FiveDayReward->DaysLeft));
  }
  const std::string& type = FiveDayReward->type;
  std::shared_ptr<engine::Sprite> prize;
  std::string amount;
  if (type == "Coins") {
    prize = coinsSprite;
    amount = "x" + std::to_string(FiveDayReward->value);
  } else if (type == "Credit") {
    prize = creditsSprite;
    amount = "x" + std::to_string(FiveDayReward->value);
  } else if (type == "RewardList") {
    // A list of rewards has no single amount, so it appears as one gift box and its value is not
    // shown.
    prize = giftSprite;
    amount = "x1";
  } else {
    return;  // as the template has it
  }
  if (PrizeImage) PrizeImage->SetSprite(prize);
  if (PrizeAmountText) PrizeAmountText->SetText(amount);
}

void DayCell::DrawAsAvailable() { DrawUncollected(DayLook::Available); }

void DayCell::DrawAsNotReady() { DrawUncollected(DayLook::NotReady); }

// Available and not-ready days differ only in the grey filter on background and prize. The
// days-left group stays active for both; on an available day FillText has already emptied its
// text.
void DayCell::DrawUncollected(DayLook look) {
  look_ = look;
  bool grey = look == DayLook::NotReady;
  if (prizeGroup) prizeGroup->SetActive(true);
  if (daysLeftGroup) daysLeftGroup->SetActive(true);
  // Zero alpha hides the mark while its object stays active; DrawAsCollected brings it back with
  // full alpha.
  if (CompleteImage) CompleteImage->SetColor({1, 1, 1, 0});
  if (BackgroundImage) {
    BackgroundImage->SetSprite(_availableBackgroundSprite);
    BackgroundImage->SetGreyscale(grey);
  }
  if (PrizeImage) PrizeImage->SetGreyscale(grey);
}

// Changes only the picture. The Claimed list and the reward's Collected flag are left alone, so a
// caller reporting a claim has to update Claimed itself.
void DayCell::DrawAsCollected() {
  look_ = DayLook::Collected;
  if (prizeGroup) prizeGroup->SetActive(true);
  if (daysLeftGroup) daysLeftGroup->SetActive(false);
  if (BackgroundImage) {
    BackgroundImage->SetSprite(_completeBackgroundSprite);
    BackgroundImage->SetGreyscale(false);
  }
  if (PrizeImage) PrizeImage->SetGreyscale(false);
  if (CompleteImage) CompleteImage->SetColor({1, 1, 1, 1});
  if (CompleteImageAnimator) CompleteImageAnimator->SetBool("Did", true);
}

// Claims this one day. A day already claimed or beyond the streak gets a message and sends no
// request.
void DayCell::OnClick() {
  PlayClick();
  if (!FiveDayReward) return;
  model::FiveDayGiftsData* data = FiveDays();
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!data || !manager) return;
  int32_t day = FiveDayReward->Day;
  // Reads the live list, not the reward's Collected flag: that flag is written only by Render and
  // stays false after a claim made since then.
  if (Contains(*data->Claimed, day)) {
    ShowMessage(kAlreadyCollected, model::SystemMessageType::Alert);
    return;
  }
  if (data->Streak < day) {
    ShowMessage(NotYetAvailableText(FiveDayReward->DaysLeft), model::SystemMessageType::Alert);
    return;
  }
  ShowOverlay();
  // The reply tests this handle before drawing. The counters and the Claimed list are updated
  // whether or not the cell is still there.
  engine::Ref<DayCell> self(this);
  auto success = [self, day](std::shared_ptr<model::Stats> counters) {
    if (counters) ApplyCounters(*counters);
    // The day is looked for again when the reply arrives, so that it is not entered twice if
    // something else added it during the request.
    if (model::FiveDayGiftsData* five = FiveDays(); five && !Contains(*five->Claimed, day)) {
      five->Claimed->push_back(day);
    }
    if (self) self->DrawAsCollected();
    HideOverlay();
    ShowMessage(kCollected, model::SystemMessageType::Success);
  };
  engine::HttpForm form;
  // A single claim sends the field "day"; ClaimAll sends "days" with a comma-separated list
  // through the same request.
  form.AddField("day", std::to_string(day));
  StartRoutine(manager->Net()->RequestClaimFiveDayReward(form, success, [] { HideOverlay(); }));
}

// ---- BannerCell -------------------------------------------------------------------------------

void BannerCell::OnEnable() {
  if (_actionButton) click_token_ = _actionButton->on_click().AddListener([this] { OnClick(); });
  if (previewImage) {
    ready_token_ = previewImage->SpriteReady.Subscribe(
        [this](shell::RemoteImage*, std::shared_ptr<engine::Sprite>) {
          // The picture sits inside the mask object, which ScrollCellIndex switched off, so the
          // mask has to be active for the fade to be seen.
          if (mask) mask->SetActive(true);
          StartRoutine(FadeIn());
        });
  }
}

void BannerCell::OnDisable() {
  if (_actionButton) _actionButton->on_click().RemoveListener(click_token_);
  if (previewImage) previewImage->SpriteReady.Unsubscribe(ready_token_);
}

// Ties the banner to the story at this index. An index out of range or an empty entry leaves it
// without story or picture, and a tap then only makes the click sound.
void BannerCell::ScrollCellIndex(int index) {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  // A recycled banner forgets the story and the picture it showed before.
  _dailyStory.reset();
  if (mask) mask->SetActive(false);
  const auto& stories = *manager->Game()->dailyStories;
  if (index < 0 || static_cast<size_t>(index) >= stories.size() || !stories[index]) return;
  // Stored before the picture address is checked, so a banner whose picture has no address still
  // reacts to a tap.
  _dailyStory = stories[index];
  std::string address = net::UrlManager::Instance().BuildCdnUrl(_dailyStory->Image);
  if (address.empty() || !previewImage) return;
  // The picture already shown is not fetched again, and raises no ready event.
  if (previewImage->url() == address && previewImage->image && previewImage->image->sprite()) {
    // The mask was hidden above and no ready event will come to show it, so it is switched on
    // here.
    if (mask) mask->SetActive(true);
    return;
  }
  StartRoutine(previewImage->DownloadImage(address, true));
}

// Makes the picture transparent, waits one frame, then fades it to full alpha. The references are
// read again after the wait, because the picture may have gone during that frame and the earlier
// raw pointer could be stale.
engine::Routine BannerCell::FadeIn() {
  engine::Image* image = previewImage ? previewImage->image.get() : nullptr;
  if (!image) co_return;
  image->SetAlphaMultiplier(0);
  co_await engine::NextFrame();
  if (previewImage && previewImage->image) previewImage->image->CrossFadeAlpha(1, 0.3f, true);
}

void BannerCell::OnClick() {
  PlayClick();
  if (_dailyStory) Act(*_dailyStory);
}

// Sends the player to the story's destination. An unknown type only logs an error.
void BannerCell::Act(const model::JsonDailyStory& story) {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  auto& open_scene = store::StoreOpeners::Get().OpenSideGameScene;
  // The opener is a replaceable slot that may be empty; in that case the tap is logged and nothing
  // opens.
  auto go = [&open_scene](std::string_view scene) {
    if (open_scene) {
      open_scene(scene);
    } else {
      engine::Log(std::string(scene) + ": not available yet");
    }
  };
  const std::string& type = story.Type;
  if (type == "WheelOfFashion" || type == "MysteryBox") {
    go(type);
  } else if (type == "Store" || type == "VipStore") {
    // Store, floor and overlay flag are set before the scene is requested, so that they are in
    // place when it loads. Both store types use the same scene and differ only in the overlay
    // flag.
    net::Auth::SetStoreId(story.Id);
    net::Auth::SetStoreFloor(1);
    shell::MallStoreOverlay::Set(type == "VipStore");
    go("MallStore");
  } else if (type == "Collection") {
    manager->collectionDefaultActiveFilter = model::CollectionFilter::Highest;
    // Story ids run opposite to the category values: id 0 selects category 2, id 1 selects 1 and
    // id 2 selects 0. Any other id logs an error and leaves the category as it was, but the
    // collection still opens with the Highest filter.
    if (story.Id >= 0 && story.Id <= 2) {
      manager->collectionDefaultActiveCategory =
          static_cast<model::CollectionSceneCategory>(2 - story.Id);
    } else {
      engine::LogError("Wrong daily story id!");
    }
    go("Collection");
  } else if (type == "NavSelect") {
    if (story.Id == model::JsonDailyStory::NavSelectIdPayCredit) {
      shell::ShopSeams::OpenStoreTab(model::GameResourceType::Credit);
    } else if (story.Id == model::JsonDailyStory::NavSelectIdPaySubscription) {
      ShowMessage("VIP Club on mobile is coming soon", model::SystemMessageType::Info);
    } else {
      engine::LogError("Unknown tab destination in navSelect!");
    }
  } else {
    engine::LogError("Wrong daily story type!");
  }
}

// ---- CalendarController -----------------------------------------------------------------------

CalendarController* CalendarController::Instance() { return g_calendar; }

void CalendarController::OnDestroy() {
  if (g_calendar == this) g_calendar = nullptr;
}

void CalendarController::OnEnable() {
  listeners_.AddClose(closeButton.get(), blockRaycastButton.get(), [this] { Close(); });
  auto add = [this](engine::Button* button, std::function<void()> action) {
    listeners_.Add(button, std::move(action));
  };
  add(claimFiveDayGiftsButton.get(), [this] { ClaimAll(); });
}

void CalendarController::OnDisable() { listeners_.Clear(); }

// Opens the window first, then fills it; without a GameManager it stays open with its contents
// untouched. The day cells are made anew each time, so they show the current streak and claims.
void CalendarController::Open() {
  shell::ui::OpenWindow(window);
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  if (bannerList) {
    bannerList->SetCount(static_cast<int>(manager->Game()->dailyStories->size()));
    bannerList->Refill();
  }
  if (!fiveDayRow) return;
  for (engine::Transform* child : fiveDayRow->transform().children()) {
    engine::GameObject::Destroy(&child->game_object());
  }
  if (!dayCellTemplate) return;
  int32_t day = 0;
  for (const auto& reward : *manager->Game()->fiveDayRewards) {
    // The day is the reward's place in the list, counted from 1. It advances before the cell is
    // made, so a cell that cannot be created does not shift the numbers of those after it.
    ++day;
    engine::GameObject* made = engine::Instantiate(dayCellTemplate, &fiveDayRow->transform(), true);
    if (!made) continue;
    made->SetName("DayCell " + std::to_string(day));
    made->transform().SetLocalScale({1, 1, 1});
    if (auto* cell = made->GetComponent<DayCell>()) cell->Render(day, reward);
  }
}

// Empties the banners and tells the home store, if there is one, before the window closes. Open
// fills the banner list again.
void CalendarController::Close() {
  if (bannerList) bannerList->Clear();
  if (store::HomeStore* home = store::HomeStore::Instance()) home->OnCalendarClose();
  shell::ui::CloseWindow(window);
}

// In row order. A child without a DayCell gives a null entry instead of being skipped, and
// ClaimAll relies on that to notice a row it cannot read.
std::vector<DayCell*> CalendarController::day_cells() const {
  std::vector<DayCell*> cells;
  if (!fiveDayRow) return cells;
  for (engine::Transform* child : fiveDayRow->transform().children()) {
    cells.push_back(child->game_object().GetComponent<DayCell>());
  }
  return cells;
}

// Claims each day that the streak has reached and that is not yet in Claimed. With a streak of 3
// and day 1 claimed, it collects days 2 and 3.
void CalendarController::ClaimAll() {
  PlayClick();
  _daysToClaim.clear();
  model::FiveDayGiftsData* data = FiveDays();
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!data || !manager) return;
  // Every cell is checked before any is redrawn: a row that cannot be read claims nothing.
  std::vector<DayCell*> to_draw;
  for (DayCell* cell : day_cells()) {
    if (!cell || !cell->FiveDayReward) return;
    int32_t day = cell->FiveDayReward->Day;
    if (data->Streak >= day && !Contains(*data->Claimed, day)) {
      to_draw.push_back(cell);
      _daysToClaim.push_back(day);
    }
  }
  if (_daysToClaim.empty()) {
    ShowMessage(kAlreadyCollected, model::SystemMessageType::Alert);
    return;
  }
  for (DayCell* cell : to_draw) cell->DrawAsCollected();
  ShowOverlay();
  std::string days;
  // The comma goes in front of every day but the first, so days 2 and 3 become "2,3".
  for (int32_t day : _daysToClaim) days += (days.empty() ? "" : ",") + std::to_string(day);
  // The callback takes its own copy because the member is cleared by the next ClaimAll. It
  // captures nothing of the controller, so the reply can be handled without it.
  std::vector<int32_t> claiming = _daysToClaim;
  auto success = [claiming](std::shared_ptr<model::Stats> counters) {
    shell::GameManager* gm = shell::GameManager::Instance();
    std::string message = kCollected;
    if (counters && gm) {
      ApplyCounters(*counters);
      // An item id of 0 means the reply brought no item, and the general success message stays.
      if (counters->FiveDayRewardItemId != 0) {
        std::shared_ptr<model::Item> item =
            gm->CatalogueController()->GetItem(counters->FiveDayRewardItemId);
        auto& closet = *gm->User()->Wardrobe->Closet;
        // The closet lists an item id once, so an item the player already owns is not added again,
        // though the message still names it.
        if (std::find(closet.begin(), closet.end(), item->Id) == closet.end()) {
          closet.push_back(item->Id);
        }
        message = "Success! Your 5 day gift was " + item->Name.value_or("") + ".";
      }
    }
    if (model::FiveDayGiftsData* five = FiveDays()) {
      for (int32_t day : claiming) five->Claimed->push_back(day);
    }
    HideOverlay();
    ShowMessage(message, model::SystemMessageType::Success);
  };
  StartRoutine(manager->Net()->RequestClaimFiveDayReward(engine::HttpForm{{"days", days}}, success,
                                                         [] { HideOverlay(); }));
}

// ---- the window -------------------------------------------------------------------------------

namespace {

using shell::ui::Anchor;
using shell::ui::Theme;

std::shared_ptr<engine::Sprite> ResourceSprite(std::string_view path) {
  return engine::Resources::Load<engine::Sprite>(path);
}

// A plain card face: the cell's two backgrounds are colours, not pictures.
std::shared_ptr<engine::Sprite> SolidSprite(engine::Color colour) {
  // Every pixel has the same colour, so a tiny texture is enough. The sprite's rectangle covers
  // all 4 by 4 pixels and has to follow if the size changes.
  auto texture = engine::Texture2D::Create(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, colour);
  }
  return engine::Sprite::Create(texture, {0, 0, 4, 4}, {0.5f, 0.5f}, 100);
}

// Makes one cell with empty texts and no prize picture; DayCell::Render fills it in. It serves as
// the calendar's cell template, so it runs for each reward whenever the row is rebuilt.
engine::GameObject* BuildDayCell(engine::Transform* parent) {
  engine::RectTransform* root = engine::RectTransform::Create("DayCell", parent);
  root->SetSizeDelta({180, 250});
  engine::GameObject& object = root->game_object();
  auto* cell = object.AddComponent<DayCell>();
  engine::Image* background = object.AddComponent<engine::Image>();
  background->SetColor({1, 1, 1, 1});
  cell->BackgroundImage = background;
  cell->cellButton = object.AddComponent<engine::Button>();
  cell->cellButton->SetTargetGraphic(background);
  cell->DayNumberText =
      shell::ui::Label(&root->transform(), "DayNumber", "", {Theme::kHeadingSize, Theme::Ink()},
                       Anchor::kTop, {0, -8}, {160, 40});
  engine::RectTransform* prize =
      shell::ui::Node(&root->transform(), "Prize", Anchor::kCenter, {0, 4}, {160, 130});
  cell->prizeGroup = &prize->game_object();
  cell->PrizeImage =
      shell::ui::Icon(&prize->transform(), "PrizeImage", nullptr, Anchor::kTop, {0, 0}, {88, 88});
  cell->PrizeImage->SetPreserveAspect(true);
  // The prize picture and the completion mark take no raycasts, leaving those hits to the
  // background that the button uses as its target.
  cell->PrizeImage->SetRaycastTarget(false);
  cell->PrizeAmountText =
      shell::ui::Label(&prize->transform(), "PrizeAmount", "", {Theme::kHeadingSize, Theme::Ink()},
                       Anchor::kBottom, {0, 0}, {160, 40});
  engine::RectTransform* left =
      shell::ui::Node(&root->transform(), "DaysLeft", Anchor::kBottom, {0, 8}, {170, 36});
  cell->daysLeftGroup = &left->game_object();
  cell->DaysLeftText =
      shell::ui::Label(&left->transform(), "Text", "", {Theme::kSmallSize, Theme::Muted()});
  engine::Image* complete = shell::ui::Panel(&root->transform(), "CompleteImage", {1, 1, 1, 0},
                                             Anchor::kTopRight, {-6, -6}, {44, 44});
  complete->SetSprite(ResourceSprite("Sprites/Store/Trophy"));
  complete->SetRaycastTarget(false);
  cell->CompleteImage = complete;
  auto* animator = complete->game_object().AddComponent<engine::Animator>();
  animator->SetController("Animators/CalendarDay");
  cell->CompleteImageAnimator = animator;
  cell->coinsSprite = ResourceSprite("Sprites/Resources/Coins");
  cell->creditsSprite = ResourceSprite("Sprites/Resources/Credit");
  cell->giftSprite = ResourceSprite("Sprites/Store/GiftBox");
  // Green for a day not yet collected, which DrawUncollected turns grey while the day is not
  // ready, and pink for a collected one.
  cell->_availableBackgroundSprite = SolidSprite(engine::Color::FromBytes(150, 210, 120));
  cell->_completeBackgroundSprite = SolidSprite(engine::Color::FromBytes(240, 160, 200));
  return &object;
}

// The frame and button sit on the root and the picture inside the mask, so hiding the mask blanks
// the picture while the banner keeps its edge and can still be tapped.
engine::GameObject* BuildBanner(engine::Transform* parent) {
  engine::RectTransform* root = engine::RectTransform::Create("Banner", parent);
  engine::GameObject& object = root->game_object();
  auto* frame = object.AddComponent<engine::Image>();
  frame->SetColor(Theme::PanelEdge());
  auto* cell = object.AddComponent<BannerCell>();
  cell->_actionButton = object.AddComponent<engine::Button>();
  cell->_actionButton->SetTargetGraphic(frame);
  engine::RectTransform* mask = shell::ui::FullNode(&root->transform(), "Mask");
  shell::ui::Stretch(mask, 4);
  cell->mask = &mask->game_object();
  engine::Image* picture =
      shell::ui::FullPanel(&mask->transform(), "Picture", engine::Color::White());
  picture->SetPreserveAspect(true);
  picture->SetRaycastTarget(false);
  auto* remote = picture->game_object().AddComponent<shell::RemoteImage>();
  remote->image = picture;
  cell->previewImage = remote;
  return &object;
}

}  // namespace

// Builds and wires the window but puts no banners or days in it; that is left to
// CalendarController::Open. The new calendar also becomes the one returned by Instance.
CalendarController* BuildCalendar(engine::Transform* canvas) {
  shell::ui::WindowParts parts = BuildPanelWindow(canvas, "Calendar", "Calendar", {1120, 660});
  auto* calendar = parts.root->AddComponent<CalendarController>();
  g_calendar = calendar;
  calendar->window = parts;
  calendar->closeButton = parts.close_button;
  calendar->blockRaycastButton = parts.blocker_button;

  engine::Image* viewport =
      shell::ui::Panel(parts.content, "Banners", Theme::Panel(), Anchor::kTop, {0, 0}, {1060, 210});
  // Clips the banners to the viewport, since the strip can be wider than the window.
  viewport->game_object().AddComponent<engine::RectMask>();
  engine::RectTransform* content = engine::RectTransform::Create("Content", &viewport->transform());
  auto* list = viewport->game_object().AddComponent<engine::RecyclingList>();
  list->axis = engine::RecyclingList::Axis::kHorizontal;
  list->SetContent(content);
  // Along the horizontal axis this is the banner's width. With the spacing, banners start every
  // 676 units, so the 1060-wide viewport shows one whole banner and 384 units of the next.
  list->row_size = 660;
  list->row_spacing = 16;
  list->AddTemplate(BuildBanner);
  // The binder only names the view for its index; the story and picture are set by
  // BannerCell::ScrollCellIndex.
  list->SetCellBinder(
      [](engine::GameObject& view, int index) { view.SetName("Banner " + std::to_string(index)); });
  calendar->bannerList = list;

  shell::ui::Label(parts.content, "FiveDayTitle", "Five-day gifts",
                   {Theme::kBodySize, Theme::Muted()}, Anchor::kTop, {0, -218}, {600, 32});
  // The offset of -90 moves the row left of centre, leaving room for the claim button at the right
  // edge.
  engine::RectTransform* row =
      shell::ui::Node(parts.content, "FiveDayRow", Anchor::kTop, {-90, -256}, {940, 250});
  auto* layout = row->game_object().AddComponent<engine::HorizontalLayoutGroup>();
  // Five cells of 180 and four gaps of 10 make 940, exactly the row's width. A sixth reward, a
  // wider cell or a larger gap would need a wider row.
  layout->spacing = 10;
  calendar->fiveDayRow = &row->game_object();
  calendar->dayCellTemplate = BuildDayCell;
  shell::ui::ButtonStyle claim_style = shell::ui::PrimaryButton();
  claim_style.click_sound = false;  // the claim clicks itself
  engine::Button* claim =
      shell::ui::CaptionedButton(parts.content, "ClaimButton", "Claim all", claim_style,
                                 Anchor::kTopRight, {0, -340}, {150, 80});
  calendar->claimFiveDayGiftsButton = claim;
  return calendar;
}

// OpenCalendar is replaced on each call, but a scene opener that is already set is kept, so one
// installed earlier takes precedence over this default.
void InstallCalendar() {
  store::StoreOpeners& openers = store::StoreOpeners::Get();
  openers.OpenCalendar = [] { OpenHomePanel(BuildCalendar, "CalendarController.Open"); };
  if (!openers.OpenSideGameScene) {
    openers.OpenSideGameScene = [](std::string_view scene) {
      shell::GameManager* manager = shell::GameManager::Instance();
      // A scene that is not registered is logged and not loaded. A registered one loads with a
      // fade, or nothing happens if there is no GameManager or scene controls manager.
      if (!engine::Engine::Current().scenes().IsRegistered(scene)) {
        engine::Log(std::string(scene) + ": not available yet");
      } else if (manager && manager->sceneControlsManager()) {
        manager->sceneControlsManager()->FadeAndLoadScene(scene, {});
      }
    };
  }
}

}  // namespace game::social
