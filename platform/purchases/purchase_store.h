// The platform's in-app purchase service as the game sees it (services layer, store controller,
// Play Store and Apple extensions), and a local stand-in. The stand-in delivers every answer from
// Update(), which the purchase service calls once a frame, never inside the call that asked.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ProductType { Consumable, Subscription };
enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class PurchaseFailureReason {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown,
};
enum class PurchaseProcessingResult { Complete, Pending };

std::string_view InitializationFailureReasonName(InitializationFailureReason reason);
std::string_view PurchaseFailureReasonName(PurchaseFailureReason reason);

// A product as the store knows it; a delivered purchase carries its transaction and receipt.
struct StoreProduct {
  std::string id;
  std::string store_specific_id;
  ProductType type = ProductType::Consumable;
  bool available_to_purchase = true;
  double localized_price = 0;
  std::string transaction_id;
  std::string receipt;
};

class StoreController {
 public:
  virtual ~StoreController() = default;
  // None when the store has no product with that store-specific id.
  virtual const StoreProduct* FindProduct(std::string_view store_specific_id) const = 0;
  virtual void InitiatePurchase(const StoreProduct& product, const std::string& payload) = 0;
};

class GooglePlayStoreExtensions {
 public:
  virtual ~GooglePlayStoreExtensions() = default;
  virtual bool IsPurchasedProductDeferred(const StoreProduct& product) const = 0;
  // The purchase package's subscription-update function: calls back with two texts.
  virtual void UpdateSubscription(const StoreProduct& old_product, const StoreProduct& new_product,
                                  std::function<void(std::string, std::string)> callback) = 0;
  // Proration mode 2: immediate with the prorated price; 3: immediate without proration.
  virtual void UpgradeDowngradeSubscription(const std::string& old_id, const std::string& new_id,
                                            int proration_mode) = 0;
};

class AppleExtensions {
 public:
  virtual ~AppleExtensions() = default;
  virtual void RestoreTransactions(std::function<void(bool, std::string)> callback) = 0;
  virtual void UpdateSubscription(const StoreProduct& new_product, const std::string& payload,
                                  std::function<void(std::string, std::string)> callback) = 0;
};

class ExtensionProvider {
 public:
  virtual ~ExtensionProvider() = default;
  // None on a device without that store.
  virtual GooglePlayStoreExtensions* GooglePlayStore() = 0;
  virtual AppleExtensions* Apple() = 0;
};

class StoreListener {
 public:
  virtual ~StoreListener() = default;
  virtual void OnInitialized(StoreController* controller, ExtensionProvider* extensions) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason,
                                  std::optional<std::string> message) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const StoreProduct& product) = 0;
  virtual void OnPurchaseFailed(const StoreProduct& product, PurchaseFailureReason reason) = 0;
};

struct ProductDefinition {
  std::string id;
  ProductType type;
};

class PurchaseStore {
 public:
  virtual ~PurchaseStore() = default;
  // Starts the services layer; `on_done` gets an error text when it failed.
  virtual void StartServices(const std::string& environment,
                             std::function<void(std::optional<std::string>)> on_done) = 0;
  virtual void Initialize(StoreListener* listener, std::vector<ProductDefinition> products) = 0;
  // Delivers what has arrived since the last call.
  virtual void Update() = 0;

  // The store of this run: the one set, else the process's local stand-in.
  static PurchaseStore& Current();
  static void SetCurrent(PurchaseStore* store);
};

// The receipt the stand-in server checks: hex HMAC-SHA256 of "<transaction>|<product>" under the
// shared key.
std::string SignReceipt(std::string_view key, std::string_view transaction_id,
                        std::string_view product_id);

// What the next purchase of a product does.
struct PurchaseOutcome {
  enum class Kind { Success, Failure, Deferred } kind = Kind::Success;
  PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
  static PurchaseOutcome Success() { return {}; }
  static PurchaseOutcome Deferred() { return {Kind::Deferred, PurchaseFailureReason::Unknown}; }
  static PurchaseOutcome Failure(PurchaseFailureReason reason) { return {Kind::Failure, reason}; }
};

struct LocalPurchaseStoreConfig {
  // "android" or "ios": which extensions the device has.
  std::string platform = "android";
  // Signs the receipts; QUILLORA_RECEIPT_KEY when empty. Never built in.
  std::string receipt_key;
  std::optional<std::string> services_error;
  std::optional<InitializationFailureReason> initialization_failure;
  std::optional<std::string> initialization_message;
  bool restore_succeeds = true;
  std::string restore_message;
  // Localised prices by product id; every product is known and available unless listed below.
  std::map<std::string, double> prices;
  std::vector<std::string> unknown_products;
  std::vector<std::string> unavailable_products;
};

class LocalPurchaseStore : public PurchaseStore,
                           public StoreController,
                           public GooglePlayStoreExtensions,
                           public AppleExtensions,
                           public ExtensionProvider {
 public:
  LocalPurchaseStore();
  explicit LocalPurchaseStore(LocalPurchaseStoreConfig config);

  void StartServices(const std::string& environment,
                     std::function<void(std::optional<std::string>)> on_done) override;
  void Initialize(StoreListener* listener, std::vector<ProductDefinition> products) override;
  void Update() override;

  const StoreProduct* FindProduct(std::string_view store_specific_id) const override;
  void InitiatePurchase(const StoreProduct& product, const std::string& payload) override;

  bool IsPurchasedProductDeferred(const StoreProduct& product) const override;
  void UpdateSubscription(const StoreProduct& old_product, const StoreProduct& new_product,
                          std::function<void(std::string, std::string)> callback) override;
  void UpgradeDowngradeSubscription(const std::string& old_id, const std::string& new_id,
                                    int proration_mode) override;

  void RestoreTransactions(std::function<void(bool, std::string)> callback) override;
  void UpdateSubscription(const StoreProduct& new_product, const std::string& payload,
                          std::function<void(std::string, std::string)> callback) override;

  GooglePlayStoreExtensions* GooglePlayStore() override;
  AppleExtensions* Apple() override;

  // Test controls.
  LocalPurchaseStoreConfig& config() { return config_; }
  void ScriptNext(const std::string& product_id, PurchaseOutcome outcome);
  // Delivers every purchase left pending again.
  void RedeliverPending();
  // The payment of a deferred purchase was made: it is delivered again, not deferred.
  void CompleteDeferred(const std::string& transaction_id);

  struct Purchase {
    std::string product_id;
    std::string payload;
  };
  struct Change {
    std::string old_id;
    std::string new_id;
    int proration_mode;
  };
  const std::string& environment() const { return environment_; }
  const std::vector<ProductDefinition>& registered() const { return registered_; }
  const std::vector<Purchase>& purchases() const { return purchases_; }
  const std::vector<Change>& changes() const { return changes_; }
  const std::vector<std::string>& apple_updates() const { return apple_updates_; }
  // Transactions answered pending and not yet completed.
  std::vector<std::string> pending() const;
  std::vector<std::string> completed() const { return completed_; }
  int deliveries() const { return deliveries_; }

 private:
  struct Transaction {
    StoreProduct product;
    bool deferred = false;
  };
  void Deliver(Transaction transaction);
  StoreProduct MakeProduct(const ProductDefinition& definition) const;

  LocalPurchaseStoreConfig config_;
  StoreListener* listener_ = nullptr;
  std::string environment_;
  std::vector<ProductDefinition> registered_;
  std::vector<StoreProduct> products_;
  std::map<std::string, std::deque<PurchaseOutcome>> script_;
  std::deque<std::function<void()>> queue_;
  std::vector<Transaction> pending_;
  std::vector<std::string> completed_;
  std::optional<StoreProduct> restorable_;
  std::vector<Purchase> purchases_;
  std::vector<Change> changes_;
  std::vector<std::string> apple_updates_;
  int next_transaction_ = 1;
  int deliveries_ = 0;
};

// Makes a store current for its lifetime and restores the previous one after.
class ScopedPurchaseStore {
 public:
  explicit ScopedPurchaseStore(PurchaseStore* store);
  ~ScopedPurchaseStore();
  ScopedPurchaseStore(const ScopedPurchaseStore&) = delete;
  ScopedPurchaseStore& operator=(const ScopedPurchaseStore&) = delete;

 private:
  PurchaseStore* previous_;
};

}  // namespace platform
