#include "game/shell/shop_seams.h"

#include <utility>

namespace game::shell {
namespace {
GameStoreProductsFactory& Factory() {
  static GameStoreProductsFactory factory;
  return factory;
}
VipClubPopupOpener& Opener() {
  static VipClubPopupOpener opener;
  return opener;
}
}  // namespace

void ShopSeams::SetGameStoreProductsFactory(GameStoreProductsFactory factory) {
  Factory() = std::move(factory);
}

std::shared_ptr<shop::GameStoreProducts> ShopSeams::MakeGameStoreProducts() {
  return Factory() ? Factory()() : nullptr;
}

void ShopSeams::SetVipClubPopupOpener(VipClubPopupOpener opener) { Opener() = std::move(opener); }
const VipClubPopupOpener& ShopSeams::vip_club_popup_opener() { return Opener(); }

}  // namespace game::shell
