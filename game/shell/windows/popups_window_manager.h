// The one entry point through which every scene opens the shared pop-ups of the boot scene. Each
// Open operation returns a routine for the caller to start on a component of its own: it waits
// until that pop-up is free, activates it, hands it its data and fires "Opened". The pop-ups of
// later subsystems (the shopper, the friend selectors, clearance, the club) register here when
// they are built; until then their routines log that the window is not there and end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "game/model/avatar.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/json_game.h"
#include "game/model/json_records.h"
#include "game/model/json_social.h"

namespace engine {
class GameObject;
}

namespace game::shell {

class BundleOfferQuilloraPopup;
class ItemPreviewQuilloraPopup;
class PersonalizedAds;
class QuilloraPopupWindow;

using ItemList = std::vector<std::shared_ptr<model::Item>>;
using ItemAction = std::function<void(std::shared_ptr<model::Item>)>;
enum class ItemPreviewPopupMode : int32_t { None = 0, CanGift = 1, CanDonate = 2 };

// What each later window is handed when it opens.
struct ShopperForStoreData {
  ItemList items;
  int32_t selected_item_id = 0;
  std::string title;
};
struct ShopperForFashionShowAvatarData {
  ItemList items;
  std::string title;
  std::shared_ptr<model::UserAvatar> user_avatar;
  int32_t fashion_show_id = 0;
  int64_t fashion_show_participant_id = 0;
};
struct ShopperForLookBookEntryData {
  ItemList items;
  std::string title;
  std::shared_ptr<model::UserAvatar> avatar;
  std::shared_ptr<model::JsonLookBook> look_book;
};
struct SingleFriendsSelectorData {
  std::shared_ptr<model::Item> item;
  std::string title;
  std::string message;
  std::string item_call_to_action;
  std::vector<std::string> excluded_friends;
  std::function<void(std::shared_ptr<model::FbUser>)> on_user_selected;
  std::function<void()> on_close;
};
struct MultiFriendsSelectorData {
  std::string title;
  std::vector<std::string> excluded_friends;
  int32_t selectable_max = 0;
  bool close_on_send = false;
  std::function<void(std::vector<std::string>)> on_users_selected;
  std::function<void()> on_close;
};

// A pop-up of a later subsystem: its window and the hand-over it takes.
template <class Data>
struct LaterPopup {
  engine::Ref<QuilloraPopupWindow> window;
  std::function<void(const Data&)> init_with_data;
};

class PopupsWindowManager : public engine::Component {
 public:
  static PopupsWindowManager* Instance();

  // Set in the scene.
  engine::Ref<engine::GameObject> vipClubPopup;  // the club screen, not a pop-up of this kind
  engine::Ref<ItemPreviewQuilloraPopup> itemPreviewQuilloraPopupWindow;
  engine::Ref<BundleOfferQuilloraPopup> bundleOfferQuilloraPopup;
  engine::Ref<PersonalizedAds> personalizedAds;
  // Registered by the subsystems that build them.
  struct Shopper {
    engine::Ref<QuilloraPopupWindow> window;
    std::function<void(const ShopperForStoreData&)> init_with_store_data;
    std::function<void(const ShopperForFashionShowAvatarData&)> init_with_fashion_show_avatar_data;
    std::function<void(const ShopperForLookBookEntryData&)> init_with_look_book_avatar_data;
  } tryItemQuilloraPopupWindow;
  LaterPopup<SingleFriendsSelectorData> singleFriendsSelectorQuilloraPopup;
  LaterPopup<MultiFriendsSelectorData> multiFriendSelectorQuilloraPopup;
  engine::Ref<QuilloraPopupWindow> clearancePopup;

  // Also offers the club opener to the run-long object.
  void Awake() override;
  void OnDestroy() override;

  engine::Routine OpenMultipleShopperPopupForStore(ItemList items, int32_t selected_item,
                                                   std::string title);
  engine::Routine OpenMultipleShopperPopupForFashionShowAvatar(
      ItemList items, std::string title, std::shared_ptr<model::UserAvatar> user_avatar,
      int32_t fashion_show_id, int64_t fashion_show_participant_id);
  engine::Routine OpenMultipleShopperPopupForLookBookEntry(
      ItemList items, std::string title, std::shared_ptr<model::UserAvatar> avatar,
      std::shared_ptr<model::JsonLookBook> look_book);
  engine::Routine OpenItemPreviewPopup(std::shared_ptr<model::Item> item, ItemPreviewPopupMode mode,
                                       ItemAction on_action = {});
  engine::Routine OpenBundleOfferPopup(std::shared_ptr<model::JsonBundleCampaign> campaign);
  engine::Routine OpenSingleFriendsSelectorPopup(SingleFriendsSelectorData data);
  engine::Routine OpenMultiFriendsSelectorPopup(MultiFriendsSelectorData data);
  engine::Routine OpenClearancePopup();
  engine::Routine OpenPersonalizedAdsPopup(bool request);
  engine::Routine OpenVipClubPopup();

 private:
  // Waits until `window` is free, activates it, runs `hand_over` and fires "Opened". Without a
  // window it logs that `what` is not there and ends.
  static engine::Routine OpenPopup(engine::Ref<QuilloraPopupWindow> window,
                                   std::function<void()> hand_over, std::string what);
  static engine::PredicateWait WhileActive(engine::Ref<engine::GameObject> object);
  static void Activate(QuilloraPopupWindow* window, const std::function<void()>& hand_over);
};

}  // namespace game::shell
