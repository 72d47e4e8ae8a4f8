/*
 * Keeps three process-wide callbacks that the shop fills and the shell calls. Setting one replaces
 * the earlier one, and each use copes with an unset callback.
 */
#include "game/shell/shop_seams.h"

#include <string>
#include <utility>

#include "engine/core/log.h"

namespace game::shell {
namespace {
// A function-local static is made on first use, so a setter works even during the start-up of
// other static objects.
GameStoreProductsFactory& Factory() {
  static GameStoreProductsFactory factory;
  return factory;
}
VipClubPopupOpener& Opener() {
  static VipClubPopupOpener opener;
  return opener;
}
StoreTabOpener& TabOpener() {
  static StoreTabOpener opener;
  return opener;
}
}  // namespace

void ShopSeams::SetGameStoreProductsFactory(GameStoreProductsFactory factory) {
  Factory() = std::move(factory);
}

std::shared_ptr<shop::GameStoreProducts> ShopSeams::MakeGameStoreProducts() {
  // Null tells the caller that there is no product list.
  return Factory() ? Factory()() : nullptr;
}

void ShopSeams::SetVipClubPopupOpener(VipClubPopupOpener opener) { Opener() = std::move(opener); }
const VipClubPopupOpener& ShopSeams::vip_club_popup_opener() { return Opener(); }

void ShopSeams::SetStoreTabOpener(StoreTabOpener opener) { TabOpener() = std::move(opener); }

void ShopSeams::OpenStoreTab(model::GameResourceType type) {
  if (!TabOpener()) {
    engine::LogWarning("The shop is not available to open on " +
                       std::string(model::EnumName(type)));
    return;
  }
  TabOpener()(type);
}

}  // namespace game::shell
