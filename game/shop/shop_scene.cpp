/*
 * Adds the shop to two scenes. AddShop creates the purchase and ads services, hands the shell a
 * way to buy bundles, and builds the store and club windows on their own canvases.
 * AddHomeShopButtons places the three buttons, whose shop click reaches the store through a seam
 * that building the store fills.
 */
#include "game/shop/shop_scene.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "game/net/settings.h"
#include "game/shell/game_manager.h"
#include "game/shell/shop_seams.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/widgets/shared_widgets.h"
#include "game/shell/windows/bundle_offer_popup.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/shop/in_app_purchase_service.h"
#include "game/shop/rewarded_ads.h"
#include "game/shop/store_popup.h"
#include "game/shop/vip_club_popup.h"

namespace game::shop {

using shell::ui::Anchor;
using shell::ui::Theme;

void AddShop(shell::PopupsWindowManager* popups) {
  engine::GameObject::Create("InAppPurchaseService")->AddComponent<InAppPurchaseService>();
  engine::GameObject::Create("GoogleAdMob")->AddComponent<GoogleAdMob>();
  // The service is looked up at each purchase, so no pointer is held; without a service the call
  // does nothing.
  shell::BundlePurchaseService::SetBuyer([](const std::string& product_id) {
    if (InAppPurchaseService* service = InAppPurchaseService::Instance()) {
      service->BuyProduct(product_id);
    }
  });
  // Between the pop-ups and the dialogs, so "not enough" dialogs open over it.
  engine::Canvas* shop_canvas = shell::ui::ScreenCanvas("StoreCanvas", 650);
  BuildStorePopup(&shop_canvas->transform());
  engine::Canvas* club_canvas = shell::ui::ScreenCanvas("VipClubCanvas", 640);
  VipClubPopup* club = BuildVipClubPopup(&club_canvas->transform(),
                                         VipClubPopup::SubscriptionDataProvider::GraphApi);
  if (popups) popups->vipClubPopup = &club->game_object();
}

void AddHomeShopButtons(engine::Transform* canvas) {
  // Buttons start 216 apart: 200 of width and a gap of 16. The wider ad button comes last, so it
  // overlaps neither.
  engine::Button* shop = shell::ui::CaptionedButton(
      canvas, "ShopButton", "Shop", shell::ui::PrimaryButton(), Anchor::kBottomLeft,
      {Theme::kPadding + 216, Theme::kPadding}, {200, 64});
  shop->on_click().AddListener(
      [] { shell::ShopSeams::OpenStoreTab(model::GameResourceType::Credit); });
  engine::Button* club = shell::ui::CaptionedButton(
      canvas, "VipClubButton", "VIP Club", shell::ui::SecondaryButton(), Anchor::kBottomLeft,
      {Theme::kPadding + 432, Theme::kPadding}, {200, 64});
  // The component is added while the object is inactive, and the object is switched on once it is
  // complete.
  club->game_object().SetActive(false);
  club->game_object().AddComponent<shell::VipClubButton>();
  club->game_object().SetActive(true);
  engine::Button* ad = shell::ui::CaptionedButton(
      canvas, "RewardedAdButton", "Watch for spins", shell::ui::PrimaryButton(),
      Anchor::kBottomLeft, {Theme::kPadding + 648, Theme::kPadding}, {240, 64});
  engine::GameObject& object = ad->game_object();
  object.SetActive(false);
  // Neither branch sets rewardType, so both components keep their default of Spins, which matches
  // the caption.
  if (net::Settings::RuntimePlatform() == net::Settings::WebGLPlatform) {
    object.AddComponent<WebglRewardedButton>();
  } else {
    object.AddComponent<AdmobRewardedButton>();
  }
  object.SetActive(true);
}

}  // namespace game::shop
