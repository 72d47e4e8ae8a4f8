/*
 * Gives the shell a factory that makes a new product list on each call.
 */
#include "game/shop/shop_seams_install.h"

#include <memory>

#include "game/shell/shop_seams.h"
#include "game/shop/game_store_products.h"

namespace game::shop {

void InstallShopSeams() {
  shell::ShopSeams::SetGameStoreProductsFactory(
      [] { return std::make_shared<GameStoreProducts>(); });
}

}  // namespace game::shop
