// The purchase service of the boot scene: starts the platform store after its services layer,
// registers the product list, starts purchases with the player's id as payload and reports each
// delivered purchase to the game server before the store may close it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "platform/purchases/purchase_store.h"

namespace game::shell {
class GameManager;
}

namespace game::shop {

class InAppPurchaseService : public engine::Component, public platform::StoreListener {
 public:
  // Reports a delivered purchase (transaction, product, receipt); true when the server accepted.
  using PurchaseReport =
      std::function<bool(const std::string&, const std::string&, const std::string&)>;

  static InAppPurchaseService* Instance();

  std::string environment = "production";
  // The server report; Net::SynchronousRequestPurchase unless a test sets another.
  PurchaseReport report;
  // Re-reads the player after an accepted report; GameManager's closet refresh unless set.
  std::function<void()> refresh_user;

  engine::Event<> ProductPurchased;
  // A purchase the store reported failed or cancelled, so a waiting window can become usable.
  engine::Event<> PurchaseFailed;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void BuyProduct(const std::string& product_id);
  void UpdateSubscription(const std::string& old_product_id, const std::string& new_product_id);
  void RestoreAppleTransactions(std::function<void(bool)> on_done);
  bool IsPurchasingInitialized() const { return controller_ && extensions_; }
  void InvokeProductPurchased();

  void OnInitialized(platform::StoreController* controller,
                     platform::ExtensionProvider* extensions) override;
  void OnInitializeFailed(platform::InitializationFailureReason reason,
                          std::optional<std::string> message) override;
  platform::PurchaseProcessingResult ProcessPurchase(
      const platform::StoreProduct& product) override;
  void OnPurchaseFailed(const platform::StoreProduct& product,
                        platform::PurchaseFailureReason reason) override;

 private:
  void InitializePurchasing();

  shell::GameManager* game_manager_ = nullptr;
  platform::StoreController* controller_ = nullptr;
  platform::ExtensionProvider* extensions_ = nullptr;
  platform::GooglePlayStoreExtensions* google_play_store_extensions_ = nullptr;
  platform::AppleExtensions* apple_extensions_ = nullptr;
};

}  // namespace game::shop
