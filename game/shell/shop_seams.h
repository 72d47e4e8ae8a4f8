// What the run-long state uses of the shop: the built-in product list it creates first, and the
// club pop-up it opens. The shop module provides both; until then there is no product list and
// the club pop-up does not open.
#pragma once

#include <functional>
#include <memory>

#include "engine/routine/routine.h"
#include "game/model/enums.h"

namespace game::shop {
class GameStoreProducts;
}  // namespace game::shop

namespace game::shell {

using GameStoreProductsFactory = std::function<std::shared_ptr<shop::GameStoreProducts>()>;
// PopupsWindowManager.OpenVipClubPopup as a routine.
using VipClubPopupOpener = std::function<engine::Routine()>;
// StorePopup.OpenDirectlyCredits and its siblings: the shop on the tab of a currency.
using StoreTabOpener = std::function<void(model::GameResourceType)>;

class ShopSeams {
 public:
  // Makes the product list when the run-long object starts (before any of its other objects).
  static void SetGameStoreProductsFactory(GameStoreProductsFactory factory);
  static std::shared_ptr<shop::GameStoreProducts> MakeGameStoreProducts();

  static void SetVipClubPopupOpener(VipClubPopupOpener opener);
  static const VipClubPopupOpener& vip_club_popup_opener();

  static void SetStoreTabOpener(StoreTabOpener opener);
  // Logs that the shop is not there yet when nothing provides it.
  static void OpenStoreTab(model::GameResourceType type);
};

}  // namespace game::shell
