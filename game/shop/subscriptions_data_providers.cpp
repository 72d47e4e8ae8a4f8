/*
 * Loads and changes a player's club subscription behind one interface, with one implementation for
 * phones, one for the web build and one working on a record in memory. The first two read through
 * ReadSubscriptions, which waits for the server and then hands the caller a record. A change
 * returns no new record: its end is told through the purchase service's events or the caller's
 * on_done, and the caller then reads again. The phone implementation also keeps the last record it
 * read, because an upgrade needs the old package, so a read has to come before ChangeSubscription.
 */
#include "game/shop/subscriptions_data_providers.h"

#include <chrono>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/json/date_time.h"
#include "game/net/net.h"
#include "game/net/settings.h"
#include "game/shell/game_manager.h"
#include "game/shell/platform/webgl_canvas_bindings.h"
#include "game/shop/game_store_products.h"
#include "game/shop/in_app_purchase_service.h"

namespace game::shop {
namespace {

// The result is never null: without a running game manager, or before it has a Net, a new one is
// made. Providers call this once, in their constructor, and keep what they got.
std::shared_ptr<net::Net> RunNet() {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (manager && manager->Net()) return manager->Net();
  return std::make_shared<net::Net>();
}

// ChangeSubscription passes both the old and the new package through here, so it needs bare names
// such as "gold", not full product ids.
std::string SubscriptionId(const std::string& package) {
  return GameStoreProducts::SubscriptionPrefix + package;
}

void BuyProduct(const std::string& id) {
  if (InAppPurchaseService* service = InAppPurchaseService::Instance()) service->BuyProduct(id);
}

// Serves as the general signal that the subscription may have changed, so it is raised after
// cancels and changes too, not just after purchases.
void InvokeProductPurchased() {
  if (InAppPurchaseService* service = InAppPurchaseService::Instance()) {
    service->InvokeProductPurchased();
  }
}

// Reads the server's record; every way the read ends hands one record to `on_done`.
engine::Routine ReadSubscriptions(std::shared_ptr<net::Net> net, SubscriptionsCallback on_done,
                                  std::shared_ptr<model::Subscriptions>* kept) {
  // The answer callback and this routine share one heap slot, so the callback holds no reference
  // into the routine's frame. The failure callback writes nothing, which leaves the slot null.
  auto answer = std::make_shared<std::shared_ptr<model::Subscriptions>>();
  // Made before the await: GCC 12 destroys temporaries of a co_await expression twice.
  engine::Routine read = net->RequestUsersSubscriptions(
      [answer](std::shared_ptr<model::Subscriptions> subscriptions) {
        *answer = std::move(subscriptions);
      },
      [] {});
  co_await read;
  // A failed request and a null answer both become an empty record here, so `on_done` can use the
  // pointer without a null check.
  std::shared_ptr<model::Subscriptions> record =
      *answer ? *answer : std::make_shared<model::Subscriptions>();
  // Stored before `on_done` runs, so a change started from the callback already sees the new
  // record. `kept` points into the provider, which has to outlive the read.
  if (kept) *kept = record;
  if (on_done) on_done(record);
}

// Whole milliseconds since the clock's epoch, with the rest cut off: 1,500,700 microseconds give
// 1500.
int64_t Millis(engine::WallClock::TimePoint at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

}  // namespace

// ---- phones ---------------------------------------------------------------------------------

SubscriptionsDataProviderAndroid::SubscriptionsDataProviderAndroid()
    : net_(RunNet()), _subscriptions(std::make_shared<model::Subscriptions>()) {}

// Keeps the record in _subscriptions for ChangeSubscription; until the first read ends, that is
// the empty record from the constructor.
engine::Routine SubscriptionsDataProviderAndroid::GetActualSubscriptions(
    SubscriptionsCallback on_done) {
  engine::Routine read = ReadSubscriptions(net_, std::move(on_done), &_subscriptions);
  co_await read;
}

// Ends a frame after the order is handed over, not when the purchase is settled; the outcome
// reaches the window through the purchase service's events.
engine::Routine SubscriptionsDataProviderAndroid::CreateSubscription(std::string package) {
  BuyProduct(SubscriptionId(package));
  // A co_await is what makes this function a coroutine, so the wait has to stay even though
  // nothing depends on the frame.
  co_await engine::NextFrame();
}

engine::Routine SubscriptionsDataProviderAndroid::ModifySubscription(
    std::string, std::function<void()> on_done) {
  engine::Log("ModifySubscription isn't available on android");
  co_await engine::NextFrame();
  // The window blocks its input before calling and unblocks through this callback, so it has to
  // run although nothing was modified.
  if (on_done) on_done();
}

// Replaces the running subscription if the last read record holds one from this phone's own store,
// and otherwise buys the new package outright. With a Google record for "gold" on Android and the
// package "platinum", the service gets the prefixed gold id as the old one and the prefixed
// platinum id as the new one. The subscription id argument is not used.
engine::Routine SubscriptionsDataProviderAndroid::ChangeSubscription(std::string,
                                                                     std::string package) {
  std::string new_id = SubscriptionId(package);
  std::string old_package;
  auto platform = net::Settings::RuntimePlatform();
  if (platform == net::Settings::AndroidPlatform && _subscriptions->HasGoogle()) {
    old_package = _subscriptions->google->GetPackageName();
  } else if (platform == net::Settings::IosPlatform && _subscriptions->HasApple()) {
    old_package = _subscriptions->apple->GetPackageName();
  }
  if (!old_package.empty()) {
    if (InAppPurchaseService* service = InAppPurchaseService::Instance()) {
      service->UpdateSubscription(SubscriptionId(old_package), new_id);
    }
  } else {
    BuyProduct(new_id);
  }
  co_await engine::NextFrame();
}

// Goes through the game server rather than the purchase service, and on success raises the signal
// that makes the window read again.
engine::Routine SubscriptionsDataProviderAndroid::CancelSubscription(std::string) {
  if (net::Settings::RuntimePlatform() != net::Settings::AndroidPlatform) {
    engine::Log("Warning. CancelSubscription called on non Android device");
    co_return;
  }
  engine::Routine cancel = net_->RequestCancelGoogleSubscription(
      [] { InvokeProductPurchased(); }, [] { engine::Log("Failed to cancel subscription"); });
  co_await cancel;
}

// Sends no request; it just calls back a frame later, and the caller's refresh then shows what the
// server holds.
engine::Routine SubscriptionsDataProviderAndroid::ReactivateSubscription(
    std::string, std::function<void()> on_done) {
  co_await engine::NextFrame();
  if (on_done) on_done();
}

// ---- web build ------------------------------------------------------------------------------

WebglSubscriptionsDataProvider::WebglSubscriptionsDataProvider() : net_(RunNet()) {}

std::string WebglSubscriptionsDataProvider::Product(const std::string& package) {
  shell::GameManager* manager = shell::GameManager::Instance();
  // Without a manager or a game the root is empty, and the result is a path from the host's root
  // that ends in "type=" and the package.
  std::string root = manager && manager->Game() ? manager->Game()->webRoot : "";
  return root + ProductPath + package;
}

engine::Routine WebglSubscriptionsDataProvider::GetActualSubscriptions(
    SubscriptionsCallback on_done) {
  // No record is kept here, since the web changes get the subscription id from the caller.
  engine::Routine read = ReadSubscriptions(net_, std::move(on_done), nullptr);
  co_await read;
}

engine::Routine WebglSubscriptionsDataProvider::CreateSubscription(std::string package) {
  shell::FbUICreateSubscription request;
  request.product = Product(package);
  // The page's answer, whatever it says, is a reason to read again.
  shell::WebglCanvasBindings::FbUiPaymentSubscriptionDialog(
      request, [](const shell::WebglBooleanResult&) { InvokeProductPurchased(); });
  co_await engine::NextFrame();
}

// `on_done` runs whatever the dialog answers, so a player who closes it gets the window back too.
// The callback holds its own copy because this routine ends after one frame, which may be long
// before the answer.
engine::Routine WebglSubscriptionsDataProvider::ModifySubscription(std::string subscription_id,
                                                                   std::function<void()> on_done) {
  shell::FbUIModifySubscription request;
  request.subscription_id = subscription_id;
  shell::WebglCanvasBindings::FbUiPaymentSubscriptionDialog(
      request, [on_done](const shell::WebglBooleanResult&) {
        if (on_done) on_done();
      });
  co_await engine::NextFrame();
}

// Needs both ids: the running subscription to replace and the product page of the new package.
engine::Routine WebglSubscriptionsDataProvider::ChangeSubscription(std::string subscription_id,
                                                                   std::string package) {
  shell::FbUIChangeSubscription request;
  request.subscription_id = subscription_id;
  request.product = Product(package);
  shell::WebglCanvasBindings::FbUiPaymentSubscriptionDialog(
      request, [](const shell::WebglBooleanResult&) { InvokeProductPurchased(); });
  co_await engine::NextFrame();
}

engine::Routine WebglSubscriptionsDataProvider::CancelSubscription(std::string subscription_id) {
  shell::FbUICancelSubscription request;
  request.subscription_id = subscription_id;
  shell::WebglCanvasBindings::FbUiPaymentSubscriptionDialog(
      request, [](const shell::WebglBooleanResult&) { InvokeProductPurchased(); });
  co_await engine::NextFrame();
}

engine::Routine WebglSubscriptionsDataProvider::ReactivateSubscription(
    std::string subscription_id, std::function<void()> on_done) {
  shell::FbUIReactivateSubscription request;
  request.subscription_id = subscription_id;
  shell::WebglCanvasBindings::FbUiPaymentSubscriptionDialog(
      request, [on_done](const shell::WebglBooleanResult&) {
        if (on_done) on_done();
      });
  co_await engine::NextFrame();
}

// ---- test data ------------------------------------------------------------------------------

SubscriptionsDataProviderMock::SubscriptionsDataProviderMock(const engine::WallClock* clock)
    : _subscriptions(std::make_shared<model::Subscriptions>()),
      clock_(clock ? clock : &engine::Engine::Current().wall_clock()) {
  // Only the web build and Android start with a record; elsewhere, iOS included, it stays empty
  // and the player counts as having no subscription.
  auto platform = net::Settings::RuntimePlatform();
  if (platform == net::Settings::WebGLPlatform) {
    _subscriptions->facebook = WebRecord("gold");
  } else if (platform == net::Settings::AndroidPlatform) {
    auto google = std::make_shared<model::GoogleSubscription>();
    google->orderId = "GPA.3391-4820-7716-50213";
    google->subscriptionId = GameStoreProducts::SubscriptionGold;
    // Started a day ago and running for another 30 days, so the record is current at the moment of
    // building.
    google->startTimeMillis = Millis(clock_->UtcNow() - std::chrono::hours(24));
    google->expiryTimeMillis = Millis(clock_->UtcNow() + std::chrono::hours(24 * 30));
    google->paymentState = 1;
    google->autoRenewing = 1;
    google->cancelReason = 0;
    _subscriptions->google = google;
  }
}

std::shared_ptr<model::FacebookSubscription> SubscriptionsDataProviderMock::WebRecord(
    const std::string& package) const {
  auto record = std::make_shared<model::FacebookSubscription>();
  record->id = "731902846152037";
  record->status = std::string(model::FacebookSubscription::StatusActive);
  record->paymentStatus = std::string(model::FacebookSubscription::PaymentStatusSuccess);
  record->product = std::string(ProductURL) + package;
  record->nextBillTime =
      engine::json::FormatRoundTripDate(clock_->UtcNow() + std::chrono::hours(24 * 30));
  // The flag is text, not a bool; CancelSubscription and ReactivateSubscription compare it with
  // these same constants.
  record->pendingCancel = std::string(model::FacebookSubscription::PendingCancelFalse);
  record->canceledReason = "none";
  return record;
}

engine::Routine SubscriptionsDataProviderMock::GetActualSubscriptions(
    SubscriptionsCallback on_done) {
  co_await engine::WaitForSeconds(2);
  // Hands out the provider's own record, not a copy, so later changes made here show in the object
  // the caller holds.
  if (on_done) on_done(_subscriptions);
}

engine::Routine SubscriptionsDataProviderMock::CreateSubscription(std::string package) {
  // Writes a web record on whatever platform this runs, and does so before the wait, so the read
  // that follows the signal finds it.
  _subscriptions->facebook = WebRecord(package);
  co_await engine::WaitForSeconds(2);
  InvokeProductPurchased();
}

engine::Routine SubscriptionsDataProviderMock::ModifySubscription(std::string,
                                                                  std::function<void()> on_done) {
  co_await engine::WaitForSeconds(1);
  if (on_done) on_done();
}

// Edits the record in place and leaves the dates alone; with no record for the current platform
// nothing changes, but the signal still comes.
engine::Routine SubscriptionsDataProviderMock::ChangeSubscription(std::string,
                                                                  std::string package) {
  auto platform = net::Settings::RuntimePlatform();
  if (platform == net::Settings::WebGLPlatform && _subscriptions->facebook) {
    _subscriptions->facebook->product = std::string(ProductURL) + package;
  } else if (platform == net::Settings::AndroidPlatform && _subscriptions->google) {
    _subscriptions->google->subscriptionId = SubscriptionId(package);
  }
  co_await engine::WaitForSeconds(2);
  InvokeProductPurchased();
}

// Marks the record as ending instead of removing it. A second cancel finds the mark already set
// and changes nothing, yet still signals.
engine::Routine SubscriptionsDataProviderMock::CancelSubscription(std::string) {
  auto platform = net::Settings::RuntimePlatform();
  if (platform == net::Settings::WebGLPlatform && _subscriptions->facebook &&
      _subscriptions->facebook->pendingCancel == model::FacebookSubscription::PendingCancelFalse) {
    _subscriptions->facebook->pendingCancel =
        std::string(model::FacebookSubscription::PendingCancelTrue);
    _subscriptions->facebook->canceledReason = "user_decision";
  } else if (platform == net::Settings::AndroidPlatform && _subscriptions->google &&
             _subscriptions->google->autoRenewing == 1) {
    _subscriptions->google->autoRenewing = 0;
    _subscriptions->google->cancelReason = 2;
  }
  co_await engine::WaitForSeconds(2);
  InvokeProductPurchased();
}

// Undoes a cancel on the web record alone; a Google record with renewal switched off stays as it
// is.
engine::Routine SubscriptionsDataProviderMock::ReactivateSubscription(
    std::string, std::function<void()> on_done) {
  if (_subscriptions->facebook &&
      _subscriptions->facebook->pendingCancel == model::FacebookSubscription::PendingCancelTrue) {
    _subscriptions->facebook->pendingCancel =
        std::string(model::FacebookSubscription::PendingCancelFalse);
    _subscriptions->facebook->canceledReason = "none";
  }
  co_await engine::WaitForSeconds(2);
  if (on_done) on_done();
}

}  // namespace game::shop
