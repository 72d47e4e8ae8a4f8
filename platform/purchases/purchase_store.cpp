/*
 * Simulates an in-app purchase store by turning requests into closures on queue_, which Update()
 * runs. Initialize and then an Update must come first, because only that answer fills products_
 * for FindProduct. A purchase takes its scripted outcome when asked for; its answer either fails
 * or stamps a transaction id and receipt and goes through Deliver. Deliver keeps the transaction
 * in pending_ until the listener answers Complete, and open ones are handed over again under the
 * same id.
 */
#include "platform/purchases/purchase_store.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <random>
#include <utility>

#include "engine/core/log.h"
#include "engine/identity/receipt_signature.h"

namespace platform {
namespace {

PurchaseStore* current = nullptr;

// Prices of the club tiers when a test names none, so a change has a direction.
double DefaultPrice(const std::string& id) {
  static const std::pair<std::string_view, double> tiers[] = {
      {"silver", 4.99}, {"gold", 9.99}, {"platinum", 19.99}, {"pearl", 29.99}, {"diamond", 49.99}};
  // Only the end of the id counts: "club_gold" costs 9.99, while "coins_100" matches no tier and
  // falls through to 0.99.
  for (const auto& [tier, price] : tiers) {
    if (id.ends_with(tier)) return price;
  }
  return 0.99;
}

std::string RunPrefix() {
  // Drawn once per process, from 0 to 999999, so transaction ids of one run share a prefix and
  // rarely repeat those of another run.
  static const std::string prefix = [] {
    std::random_device device;
    return std::to_string(device() % 1000000u);
  }();
  return prefix;
}

}  // namespace

std::string_view InitializationFailureReasonName(InitializationFailureReason reason) {
  switch (reason) {
    case InitializationFailureReason::PurchasingUnavailable:
      return "PurchasingUnavailable";
    case InitializationFailureReason::NoProductsAvailable:
      return "NoProductsAvailable";
    case InitializationFailureReason::AppNotKnown:
      return "AppNotKnown";
  }
  // The switch has no default, so a compiler can warn about an enumerator without a name; this
  // return covers values outside the enumeration.
  return "Unknown";
}

std::string_view PurchaseFailureReasonName(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable:
      return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending:
      return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable:
      return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid:
      return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled:
      return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined:
      return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction:
      return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown:
      return "Unknown";
  }
  return "Unknown";
}

PurchaseStore& PurchaseStore::Current() {
  static LocalPurchaseStore local;
  return current ? *current : local;
}
void PurchaseStore::SetCurrent(PurchaseStore* store) { current = store; }

std::string SignReceipt(std::string_view key, std::string_view transaction_id,
                        std::string_view product_id) {
  return engine::identity::SignReceipt(key, transaction_id, product_id);
}

LocalPurchaseStore::LocalPurchaseStore() : LocalPurchaseStore(LocalPurchaseStoreConfig()) {}

LocalPurchaseStore::LocalPurchaseStore(LocalPurchaseStoreConfig config)
    : config_(std::move(config)) {}

void LocalPurchaseStore::StartServices(const std::string& environment,
                                       std::function<void(std::optional<std::string>)> on_done) {
  environment_ = environment;
  // The error is read from config_ when the answer runs, so a test may still change it after this
  // call. An empty optional reports success.
  queue_.push_back([this, on_done = std::move(on_done)] {
    if (on_done) on_done(config_.services_error);
  });
}

void LocalPurchaseStore::Initialize(StoreListener* listener,
                                    std::vector<ProductDefinition> products) {
  // Listener and definitions are replaced at once, but the products appear only when the queued
  // answer runs. The listener is not owned and must outlive its use here.
  listener_ = listener;
  registered_ = std::move(products);
  queue_.push_back([this] {
    if (!listener_) return;
    if (config_.initialization_failure) {
      listener_->OnInitializeFailed(*config_.initialization_failure,
                                    config_.initialization_message);
      return;
    }
    // Rebuilding the list invalidates pointers that FindProduct returned earlier. A failed
    // initialization returns above and leaves the old list in place.
    products_.clear();
    for (const ProductDefinition& definition : registered_) {
      if (std::find(config_.unknown_products.begin(), config_.unknown_products.end(),
                    definition.id) != config_.unknown_products.end()) {
        continue;
      }
      products_.push_back(MakeProduct(definition));
    }
    listener_->OnInitialized(this, this);
    // A store that starts again hands over what was left open.
    RedeliverPending();
  });
}

StoreProduct LocalPurchaseStore::MakeProduct(const ProductDefinition& definition) const {
  StoreProduct product;
  product.id = definition.id;
  // Both ids are the same here, which lets UpgradeDowngradeSubscription look up a plain product id
  // with FindProduct.
  product.store_specific_id = definition.id;
  product.type = definition.type;
  product.available_to_purchase =
      std::find(config_.unavailable_products.begin(), config_.unavailable_products.end(),
                definition.id) == config_.unavailable_products.end();
  auto price = config_.prices.find(definition.id);
  product.localized_price =
      price != config_.prices.end() ? price->second : DefaultPrice(definition.id);
  return product;
}

void LocalPurchaseStore::Update() {
  // Answers queued by these answers wait for the next call.
  std::deque<std::function<void()>> due;
  // Swapping first also keeps the loop valid, since an answer may push onto queue_ while it runs.
  due.swap(queue_);
  for (auto& answer : due) answer();
}

const StoreProduct* LocalPurchaseStore::FindProduct(std::string_view store_specific_id) const {
  for (const StoreProduct& product : products_) {
    if (product.store_specific_id == store_specific_id) return &product;
  }
  return nullptr;
}

void LocalPurchaseStore::InitiatePurchase(const StoreProduct& product, const std::string& payload) {
  purchases_.push_back({product.id, payload});
  PurchaseOutcome outcome;
  // The outcome is fixed now, not at delivery, so scripted outcomes match purchases in the order
  // they were asked for. With no script the default outcome, Success, applies.
  auto& script = script_[product.id];
  if (!script.empty()) {
    outcome = script.front();
    script.pop_front();
  }
  // The answer runs in a later Update, when the caller's reference may be gone, so it works on its
  // own copy.
  StoreProduct bought = product;
  queue_.push_back([this, bought, outcome]() mutable {
    if (!listener_) return;
    if (outcome.kind == PurchaseOutcome::Kind::Failure) {
      listener_->OnPurchaseFailed(bought, outcome.reason);
      return;
    }
    // Numbers are taken at delivery, after the failure branch, so a failed purchase uses none.
    // With prefix 4821 the first two deliveries are "GPA.4821-1" and "GPA.4821-2".
    bought.transaction_id = "GPA." + RunPrefix() + "-" + std::to_string(next_transaction_++);
    std::string key = config_.receipt_key;
    if (key.empty()) {
      // The environment is consulted only when the config has no key. Without either, the receipt
      // stays empty.
      if (const char* setting = std::getenv("QUILLORA_RECEIPT_KEY")) key = setting;
    }
    bought.receipt = key.empty() ? "" : SignReceipt(key, bought.transaction_id, bought.id);
    Deliver({bought, outcome.kind == PurchaseOutcome::Kind::Deferred});
  });
}

// Takes the transaction by value because callers pass copies of restorable_ or of open
// transactions, and both can change while the listener runs.
void LocalPurchaseStore::Deliver(Transaction transaction) {
  ++deliveries_;
  // Recorded before the listener is called, so that IsPurchasedProductDeferred can already answer
  // for this transaction from inside ProcessPurchase.
  pending_.push_back(transaction);
  PurchaseProcessingResult result = listener_->ProcessPurchase(transaction.product);
  if (result == PurchaseProcessingResult::Pending) return;
  // Looked up again by id because the listener may have changed pending_, which would invalidate a
  // saved position.
  auto open = std::find_if(pending_.begin(), pending_.end(), [&](const Transaction& t) {
    return t.product.transaction_id == transaction.product.transaction_id;
  });
  if (open != pending_.end()) pending_.erase(open);
  completed_.push_back(transaction.product.transaction_id);
  // The tier owned last is what a restore brings back; consumed packs are gone.
  if (transaction.product.type == ProductType::Subscription) restorable_ = transaction.product;
}

// Matches by transaction id, so the product must be one that was delivered. A catalogue entry from
// FindProduct has no transaction id and gives false, as does a completed purchase.
bool LocalPurchaseStore::IsPurchasedProductDeferred(const StoreProduct& product) const {
  for (const Transaction& transaction : pending_) {
    if (transaction.product.transaction_id == product.transaction_id) return transaction.deferred;
  }
  return false;
}

// Only reports the two ids through the next Update; no purchase starts until
// UpgradeDowngradeSubscription is called.
void LocalPurchaseStore::UpdateSubscription(
    const StoreProduct& old_product, const StoreProduct& new_product,
    std::function<void(std::string, std::string)> callback) {
  std::string old_id = old_product.id;
  std::string new_id = new_product.id;
  queue_.push_back([old_id, new_id, callback = std::move(callback)] {
    if (callback) callback(old_id, new_id);
  });
}

void LocalPurchaseStore::UpgradeDowngradeSubscription(const std::string& old_id,
                                                      const std::string& new_id,
                                                      int proration_mode) {
  // The change is recorded even when new_id is unknown, in which case no purchase follows. The
  // proration mode is only stored and does not affect the price.
  changes_.push_back({old_id, new_id, proration_mode});
  if (const StoreProduct* product = FindProduct(new_id)) InitiatePurchase(*product, "");
}

void LocalPurchaseStore::RestoreTransactions(std::function<void(bool, std::string)> callback) {
  queue_.push_back([this, callback = std::move(callback)] {
    // Owned subscriptions come back; consumed packs do not.
    if (config_.restore_succeeds && restorable_ && listener_) {
      Deliver({*restorable_, false});
    }
    if (callback) callback(config_.restore_succeeds, config_.restore_message);
  });
}

void LocalPurchaseStore::UpdateSubscription(
    const StoreProduct& new_product, const std::string& payload,
    std::function<void(std::string, std::string)> callback) {
  apple_updates_.push_back(new_product.id);
  std::string id = new_product.id;
  // Queued ahead of the purchase below, so within one Update the callback comes before the
  // purchase's answer.
  queue_.push_back([id, payload, callback = std::move(callback)] {
    if (callback) callback(id, payload);
  });
  InitiatePurchase(new_product, payload);
}

GooglePlayStoreExtensions* LocalPurchaseStore::GooglePlayStore() {
  // One object plays all the store roles; the platform text, compared exactly, decides which
  // extension callers can reach.
  return config_.platform == "android" ? this : nullptr;
}

AppleExtensions* LocalPurchaseStore::Apple() { return config_.platform == "ios" ? this : nullptr; }

void LocalPurchaseStore::ScriptNext(const std::string& product_id, PurchaseOutcome outcome) {
  script_[product_id].push_back(outcome);
}

void LocalPurchaseStore::RedeliverPending() {
  std::vector<Transaction> open;
  // Emptied first because Deliver appends to pending_ again; walking pending_ itself would break
  // the loop's iterators.
  open.swap(pending_);
  for (Transaction& transaction : open) {
    if (listener_) Deliver(transaction);
  }
}

void LocalPurchaseStore::CompleteDeferred(const std::string& transaction_id) {
  for (Transaction& transaction : pending_) {
    if (transaction.product.transaction_id == transaction_id) transaction.deferred = false;
  }
  // The flag changes at once but delivery waits for Update, and it covers all transactions still
  // open, not just this one.
  queue_.push_back([this] { RedeliverPending(); });
}

std::vector<std::string> LocalPurchaseStore::pending() const {
  std::vector<std::string> ids;
  for (const Transaction& transaction : pending_) ids.push_back(transaction.product.transaction_id);
  return ids;
}

// The previous store is saved before the switch; null is a valid value and brings back the local
// store. Nested scopes must end in reverse order.
ScopedPurchaseStore::ScopedPurchaseStore(PurchaseStore* store) : previous_(current) {
  PurchaseStore::SetCurrent(store);
}
ScopedPurchaseStore::~ScopedPurchaseStore() { PurchaseStore::SetCurrent(previous_); }

}  // namespace platform
