/*
 * Opens the shared pop-ups one at a time per window. The Open methods, apart from the club's,
 * bundle their arguments into a hand-over function and pass it to OpenPopup, which waits for the
 * window to become inactive and then lets Activate show it, give it the data and start its opening
 * animation. The club screen is a plain game object and follows its own shorter routine. Awake
 * publishes the manager for Instance, and OnDestroy withdraws it.
 */
#include "game/shell/windows/popups_window_manager.h"

#include <utility>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/shell/shop_seams.h"
#include "game/shell/windows/bundle_offer_popup.h"
#include "game/shell/windows/item_preview_popup.h"
#include "game/shell/windows/personalized_ads.h"
#include "game/shell/windows/quillora_popup_window.h"

namespace game::shell {

namespace {
PopupsWindowManager* popups_instance = nullptr;
}  // namespace

PopupsWindowManager* PopupsWindowManager::Instance() { return popups_instance; }

void PopupsWindowManager::Awake() {
  popups_instance = this;
  // An opener that is already set is kept. The lambda captures nothing and looks the manager up on
  // each call, so it stays usable after this manager is destroyed; with no manager it returns an
  // empty routine.
  if (!ShopSeams::vip_club_popup_opener()) {
    ShopSeams::SetVipClubPopupOpener([]() -> engine::Routine {
      if (PopupsWindowManager* manager = PopupsWindowManager::Instance()) {
        return manager->OpenVipClubPopup();
      }
      return engine::Routine();
    });
  }
}

void PopupsWindowManager::OnDestroy() {
  // Clears the pointer only if it still refers to this object, so destroying an old manager does
  // not unregister one that woke after it.
  if (popups_instance == this) popups_instance = nullptr;
}

// The parameters are taken by value because the routine can be suspended long after its caller has
// returned; references could dangle by then.
engine::Routine PopupsWindowManager::OpenPopup(engine::Ref<QuilloraPopupWindow> window,
                                               std::function<void()> hand_over, std::string what) {
  if (!window) {
    engine::LogWarning("The " + what + " is not built yet; it does not open");
    co_return;
  }
  co_await WhileActive(&window->game_object());
  // The window can be destroyed during the wait, which also ends the wait, so it is checked again
  // before use.
  if (!window) co_return;
  Activate(window.get(), hand_over);
}

// Kept out of the routines' bodies: GCC 12 mishandles lambdas that capture a routine's locals.
engine::PredicateWait PopupsWindowManager::WhileActive(engine::Ref<engine::GameObject> object) {
  return engine::WaitWhile([object] { return object && object->active_in_hierarchy(); });
}

// Activation comes first, so both the data and the trigger reach an active window. The trigger
// comes last, so the opening animation starts with the data already in place.
void PopupsWindowManager::Activate(QuilloraPopupWindow* window,
                                   const std::function<void()>& hand_over) {
  window->game_object().SetActive(true);
  if (hand_over) hand_over();
  if (window->animator) window->animator->SetTrigger(engine::Animator::StringToHash("Opened"));
}

engine::Routine PopupsWindowManager::OpenMultipleShopperPopupForStore(ItemList items,
                                                                      int32_t selected_item,
                                                                      std::string title) {
  // The hand-over function is copied now, so one registered after this call is not seen by this
  // routine.
  auto init = tryItemQuilloraPopupWindow.init_with_store_data;
  ShopperForStoreData data{std::move(items), selected_item, std::move(title)};
  // If no hand-over function is registered, a null window is passed even if one exists. OpenPopup
  // then logs "The multiple-item shopper is not built yet; it does not open" and ends without
  // calling the empty function.
  return OpenPopup(
      init ? tryItemQuilloraPopupWindow.window : nullptr, [init, data] { init(data); },
      "multiple-item shopper");
}

engine::Routine PopupsWindowManager::OpenMultipleShopperPopupForFashionShowAvatar(
    ItemList items, std::string title, std::shared_ptr<model::UserAvatar> user_avatar,
    int32_t fashion_show_id, int64_t fashion_show_participant_id) {
  auto init = tryItemQuilloraPopupWindow.init_with_fashion_show_avatar_data;
  ShopperForFashionShowAvatarData data{std::move(items), std::move(title), std::move(user_avatar),
                                       fashion_show_id, fashion_show_participant_id};
  return OpenPopup(
      init ? tryItemQuilloraPopupWindow.window : nullptr, [init, data] { init(data); },
      "multiple-item shopper");
}

engine::Routine PopupsWindowManager::OpenMultipleShopperPopupForLookBookEntry(
    ItemList items, std::string title, std::shared_ptr<model::UserAvatar> avatar,
    std::shared_ptr<model::JsonLookBook> look_book) {
  auto init = tryItemQuilloraPopupWindow.init_with_look_book_avatar_data;
  ShopperForLookBookEntryData data{std::move(items), std::move(title), std::move(avatar),
                                   std::move(look_book)};
  return OpenPopup(
      init ? tryItemQuilloraPopupWindow.window : nullptr, [init, data] { init(data); },
      "multiple-item shopper");
}

engine::Routine PopupsWindowManager::OpenItemPreviewPopup(std::shared_ptr<model::Item> item,
                                                          ItemPreviewPopupMode mode,
                                                          ItemAction on_action) {
  // The hand-over needs the concrete type for SetData, while OpenPopup takes the base window, so a
  // typed reference is captured beside it.
  engine::Ref<ItemPreviewQuilloraPopup> popup = itemPreviewQuilloraPopupWindow;
  return OpenPopup(
      popup,
      [popup, item = std::move(item), mode, on_action = std::move(on_action)] {
        if (popup) popup->SetData(item, mode, on_action);
      },
      "item preview");
}

engine::Routine PopupsWindowManager::OpenBundleOfferPopup(
    std::shared_ptr<model::JsonBundleCampaign> campaign) {
  engine::Ref<BundleOfferQuilloraPopup> popup = bundleOfferQuilloraPopup;
  return OpenPopup(
      popup,
      [popup, campaign = std::move(campaign)] {
        if (popup) popup->SetCampaign(campaign);
      },
      "bundle offer");
}

engine::Routine PopupsWindowManager::OpenSingleFriendsSelectorPopup(
    SingleFriendsSelectorData data) {
  auto init = singleFriendsSelectorQuilloraPopup.init_with_data;
  // Follows the shopper's rule: window and hand-over function must both be registered, or the
  // pop-up counts as not built.
  return OpenPopup(
      init ? singleFriendsSelectorQuilloraPopup.window : nullptr,
      [init, data = std::move(data)] { init(data); }, "single friend selector");
}

engine::Routine PopupsWindowManager::OpenMultiFriendsSelectorPopup(MultiFriendsSelectorData data) {
  auto init = multiFriendSelectorQuilloraPopup.init_with_data;
  return OpenPopup(
      init ? multiFriendSelectorQuilloraPopup.window : nullptr,
      [init, data = std::move(data)] { init(data); }, "multiple friend selector");
}

engine::Routine PopupsWindowManager::OpenClearancePopup() {
  // This window takes no data; Activate skips the empty hand-over.
  return OpenPopup(clearancePopup, {}, "clearance list");
}

engine::Routine PopupsWindowManager::OpenPersonalizedAdsPopup(bool request) {
  engine::Ref<PersonalizedAds> popup = personalizedAds;
  return OpenPopup(
      popup,
      [popup, request] {
        if (popup) popup->InitWithData(request);
      },
      "personalised-ads window");
}

// Unlike OpenPopup, a call made while the club is already showing does not queue a second opening:
// it waits one frame and ends.
engine::Routine PopupsWindowManager::OpenVipClubPopup() {
  engine::Ref<engine::GameObject> club = vipClubPopup;
  if (!club) {
    engine::LogWarning("The club pop-up is not built yet; it does not open");
    co_return;
  }
  if (club->active_in_hierarchy()) {
    co_await engine::NextFrame();
    co_return;
  }
  co_await WhileActive(club);
  co_await engine::NextFrame();
  // Checked again after the extra frame, as the club may have been destroyed or opened by another
  // routine meanwhile. A club that is active itself but under an inactive parent gets this far and
  // is left unchanged.
  if (club && !club->active_self()) club->SetActive(true);
}

}  // namespace game::shell
