/*
 * Connects the game to the platform store. Start brings up the store's services, whose callback
 * registers the products of GameStoreProducts, and OnInitialized then delivers the controller and
 * extensions that the buying and subscription methods depend on. BuyProduct only begins a
 * purchase; the result comes back through ProcessPurchase, which reports it to the server before
 * completing it, or through OnPurchaseFailed. Listeners learn the outcome from the
 * ProductPurchased and PurchaseFailed events.
 */
#include "game/shop/in_app_purchase_service.h"

#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/settings.h"
#include "game/shell/game_manager.h"
#include "game/shop/game_store_products.h"

namespace game::shop {
namespace {

// Set by Awake and cleared by OnDestroy; not an owning pointer, and null outside that span.
InAppPurchaseService* instance = nullptr;

bool IsWebBuild() { return net::Settings::RuntimePlatform() == net::Settings::WebGLPlatform; }

}  // namespace

InAppPurchaseService* InAppPurchaseService::Instance() { return instance; }

void InAppPurchaseService::Awake() {
  instance = this;
  game_manager_ = shell::GameManager::Instance();
}

void InAppPurchaseService::OnDestroy() {
  // Clears the pointer only if it is still this object, so destroying an older service does not
  // unset a newer one that has since run Awake.
  if (instance == this) instance = nullptr;
}

void InAppPurchaseService::Start() {
  platform::PurchaseStore::Current().StartServices(environment,
                                                   [this](std::optional<std::string> error) {
                                                     if (error) {
                                                       // Not retried in this run: purchases stay
                                                       // unavailable.
                                                       engine::LogError(*error);
                                                       return;
                                                     }
                                                     // Products are registered only after the services
                                                     // have started without an error.
                                                     InitializePurchasing();
                                                   });
}

void InAppPurchaseService::Update() { platform::PurchaseStore::Current().Update(); }

void InAppPurchaseService::InitializePurchasing() {
  // True only once OnInitialized has delivered both pointers, so a finished setup is not repeated.
  if (IsPurchasingInitialized()) return;
  if (IsWebBuild()) return;
  std::vector<platform::ProductDefinition> products;
  // Looks the manager up again in case there was none yet when Awake ran.
  shell::GameManager* manager = game_manager_ ? game_manager_ : shell::GameManager::Instance();
  std::shared_ptr<GameStoreProducts> list =
      manager ? manager->GameStoreProducts() : std::make_shared<GameStoreProducts>();
  // A manager may exist without having its list; a fresh one is built then, so the store still
  // gets the products.
  if (!list) list = std::make_shared<GameStoreProducts>();
  for (const std::string& id : list->AllConsumableProductIds) {
    products.push_back({id, platform::ProductType::Consumable});
  }
  for (const std::string& id : list->AllSubscriptionProductIds) {
    products.push_back({id, platform::ProductType::Subscription});
  }
  platform::PurchaseStore::Current().Initialize(this, std::move(products));
}

// Both pointers are needed for IsPurchasingInitialized. With a null extensions the service keeps
// counting as uninitialized, and BuyProduct and UpdateSubscription return early.
void InAppPurchaseService::OnInitialized(platform::StoreController* controller,
                                         platform::ExtensionProvider* extensions) {
  controller_ = controller;
  extensions_ = extensions;
  if (extensions) {
    apple_extensions_ = extensions->Apple();
    google_play_store_extensions_ = extensions->GooglePlayStore();
  }
}

// Logs the reason, followed by a space and the message if there is one. The pointers stay null, so
// later purchases are ignored.
void InAppPurchaseService::OnInitializeFailed(platform::InitializationFailureReason reason,
                                              std::optional<std::string> message) {
  std::string line(platform::InitializationFailureReasonName(reason));
  if (message) line += " " + *message;
  engine::Log(line);
}

void InAppPurchaseService::BuyProduct(const std::string& product_id) {
  if (IsWebBuild()) {
    engine::Log("BuyProduct method isn't available for Webgl games");
    return;
  }
  if (!IsPurchasingInitialized()) return;
  const platform::StoreProduct* product = controller_->FindProduct(product_id);
  // Covers both an identifier the store does not know and one it knows but cannot sell at present.
  if (!product || !product->available_to_purchase) {
    engine::Log("Product look-up failure for: " + product_id);
    return;
  }
  // The payload carries the player's id as text: user 42 gives "uid=42".
  controller_->InitiatePurchase(*product, "uid=" + std::to_string(net::Auth::UserId()));
}

platform::PurchaseProcessingResult InAppPurchaseService::ProcessPurchase(
    const platform::StoreProduct& product) {
  const std::string& transaction_id = product.transaction_id;
  // A deferred Android purchase is left pending before any report, so the server does not hear of
  // it at this point.
  if (net::Settings::RuntimePlatform() == net::Settings::AndroidPlatform &&
      google_play_store_extensions_ &&
      google_play_store_extensions_->IsPurchasedProductDeferred(product)) {
    engine::Log("purchase is deferred for transaction id: " + transaction_id);
    return platform::PurchaseProcessingResult::Pending;
  }
  // Holds the frame loop until the server has answered, at most the report's time limit.
  bool accepted =
      report ? report(transaction_id, product.id, product.receipt)
             : net::Net::SynchronousRequestPurchase(transaction_id, product.id, product.receipt);
  // Without the server's acceptance the purchase must not be completed, and neither the refresh
  // nor the event below takes place.
  if (!accepted) return platform::PurchaseProcessingResult::Pending;
  // A refresh_user that is set replaces the manager's refresh. With neither available the refresh
  // is skipped, but the purchase still completes and the event is raised.
  if (refresh_user) {
    refresh_user();
  } else if (shell::GameManager* manager = shell::GameManager::Instance()) {
    manager->RefreshUserStatsWithCloset([] {}, false);
  }
  InvokeProductPurchased();
  return platform::PurchaseProcessingResult::Complete;
}

void InAppPurchaseService::OnPurchaseFailed(const platform::StoreProduct&,
                                            platform::PurchaseFailureReason reason) {
  engine::Log("Purchase failed. Reason: " +
              std::string(platform::PurchaseFailureReasonName(reason)));
  PurchaseFailed.Raise();
}

// Android switches in two steps, the second started from the first one's callback; iOS needs a
// single call. On other platforms nothing happens.
void InAppPurchaseService::UpdateSubscription(const std::string& old_product_id,
                                              const std::string& new_product_id) {
  if (!IsPurchasingInitialized()) return;
  const platform::StoreProduct* old_product = controller_->FindProduct(old_product_id);
  const platform::StoreProduct* new_product = controller_->FindProduct(new_product_id);
  if (!new_product || !new_product->available_to_purchase) return;
  auto platform_name = net::Settings::RuntimePlatform();
  if (platform_name == net::Settings::AndroidPlatform) {
    // Only Android needs the old product, so a missing one does not stop the iOS path.
    if (!old_product || !google_play_store_extensions_) return;
    // Copies, because the callback keeps both products and should not depend on the controller's
    // pointers staying valid until it runs.
    platform::StoreProduct old_copy = *old_product;
    platform::StoreProduct new_copy = *new_product;
    google_play_store_extensions_->UpdateSubscription(
        old_copy, new_copy, [this, old_copy, new_copy](std::string first, std::string second) {
          engine::Log("update param1: " + first);
          engine::Log("update param2: " + second);
          // A dearer new product gives 2, a cheaper or equally priced one 3: going from 4.99 to
          // 9.99 gives 2, from 9.99 to 4.99 gives 3.
          int proration_mode = new_copy.localized_price > old_copy.localized_price ? 2 : 3;
          if (google_play_store_extensions_) {
            google_play_store_extensions_->UpgradeDowngradeSubscription(old_copy.id, new_copy.id,
                                                                        proration_mode);
          }
        });
  } else if (platform_name == net::Settings::IosPlatform) {
    if (!apple_extensions_) return;
    apple_extensions_->UpdateSubscription(
        *new_product, "", [this](std::string product_id, std::string) {
          engine::Log("subscription update for product: " + product_id);
          // Raises the same event as a completed purchase, so listeners need no separate case for
          // a subscription change.
          InvokeProductPurchased();
        });
  }
}

void InAppPurchaseService::RestoreAppleTransactions(std::function<void(bool)> on_done) {
  // The Apple extensions are null until OnInitialized supplies them. The caller then gets false at
  // once, within this call, so on_done must be ready to run before the method returns.
  if (!apple_extensions_) {
    if (on_done) on_done(false);
    return;
  }
  apple_extensions_->RestoreTransactions(
      [on_done = std::move(on_done)](bool success, std::string message) {
        if (success) {
          engine::Log("Restoration process succeeded");
        } else {
          engine::LogWarning("Restoration failed, reason: " + message);
        }
        // Passes the result on for success and failure alike, so a waiting caller is released
        // either way; the failure message goes only to the log.
        if (on_done) on_done(success);
      });
}

void InAppPurchaseService::InvokeProductPurchased() { ProductPurchased.Raise(); }

}  // namespace game::shop
