// What the run-long state uses of the shop: the built-in product list it creates first, and the
// club pop-up it opens. The shop module provides both; until then there is no product list and
// the club pop-up does not open.
#pragma once

#include <functional>
#include <memory>

#include "engine/routine/routine.h"

namespace game::shop {
class GameStoreProducts;
}  // namespace game::shop

namespace game::shell {

using GameStoreProductsFactory = std::function<std::shared_ptr<shop::GameStoreProducts>()>;
// PopupsWindowManager.OpenVipClubPopup as a routine.
using VipClubPopupOpener = std::function<engine::Routine()>;

class ShopSeams {
 public:
  // Makes the product list when the run-long object starts (before any of its other objects).
  static void SetGameStoreProductsFactory(GameStoreProductsFactory factory);
  static std::shared_ptr<shop::GameStoreProducts> MakeGameStoreProducts();

  static void SetVipClubPopupOpener(VipClubPopupOpener opener);
  static const VipClubPopupOpener& vip_club_popup_opener();
};

}  // namespace game::shell
