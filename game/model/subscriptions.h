// The player's subscriptions per store, and the questions the subscription club asks of them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/time/clocks.h"
#include "game/model/json.h"
#include "game/model/shared.h"

namespace game::model {

// Texts and tests are computed from the clock on every call.
class ISubscription {
 public:
  virtual ~ISubscription() = default;
  virtual std::string GetSubscriptionId() const = 0;
  virtual std::string GetNextBillTimeText(const engine::WallClock& clock) const = 0;
  virtual std::string GetPackageName() const = 0;
  virtual bool IsPendingCancel(const engine::WallClock& clock) const = 0;
  virtual bool IsCurrentlyActive(const engine::WallClock& clock) const = 0;
  virtual bool IsEditPaymentAvailable() const = 0;
  virtual bool IsReactivateAvailable() const = 0;
  virtual std::string GetPlatform() const = 0;
};

class AppleSubscription : public ISubscription {
 public:
  std::string transaction_id;
  std::string original_transaction_id;
  std::string product_id;
  int64_t purchase_date_ms = 0;
  int64_t expires_date_ms = 0;
  int32_t auto_renewing = 0;

  std::string GetSubscriptionId() const override { return transaction_id; }
  std::string GetNextBillTimeText(const engine::WallClock& clock) const override;
  std::string GetPackageName() const override;
  bool IsPendingCancel(const engine::WallClock& clock) const override;
  bool IsCurrentlyActive(const engine::WallClock& clock) const override;
  bool IsEditPaymentAvailable() const override { return false; }
  bool IsReactivateAvailable() const override { return false; }
  std::string GetPlatform() const override { return "ios"; }

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = AppleSubscription;
    return std::tuple{Member("transaction_id", &T::transaction_id),
                      Member("original_transaction_id", &T::original_transaction_id),
                      Member("product_id", &T::product_id),
                      Member("purchase_date_ms", &T::purchase_date_ms),
                      Member("expires_date_ms", &T::expires_date_ms),
                      Member("auto_renewing", &T::auto_renewing)};
  }
};

class GoogleSubscription : public ISubscription {
 public:
  std::string orderId;
  std::string subscriptionId;
  int64_t startTimeMillis = 0;
  int64_t expiryTimeMillis = 0;
  int32_t paymentState = 0;
  int32_t autoRenewing = 0;
  int32_t cancelReason = 0;
  int64_t userCancellationTimeMillis = 0;

  std::string GetSubscriptionId() const override { return orderId; }
  std::string GetNextBillTimeText(const engine::WallClock& clock) const override;
  std::string GetPackageName() const override;
  bool IsPendingCancel(const engine::WallClock& clock) const override;
  bool IsCurrentlyActive(const engine::WallClock& clock) const override;
  bool IsEditPaymentAvailable() const override { return false; }
  bool IsReactivateAvailable() const override { return false; }
  std::string GetPlatform() const override { return "android"; }

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = GoogleSubscription;
    return std::tuple{Member("orderId", &T::orderId),
                      Member("subscriptionId", &T::subscriptionId),
                      Member("startTimeMillis", &T::startTimeMillis),
                      Member("expiryTimeMillis", &T::expiryTimeMillis),
                      Member("paymentState", &T::paymentState),
                      Member("autoRenewing", &T::autoRenewing),
                      Member("cancelReason", &T::cancelReason),
                      Member("userCancellationTimeMillis", &T::userCancellationTimeMillis)};
  }
};

// The social network's subscription; every field is text and may be absent.
class FacebookSubscription : public ISubscription {
 public:
  static constexpr std::string_view StatusActive = "active";
  static constexpr std::string_view StatusCanceled = "canceled";
  static constexpr std::string_view PaymentStatusSuccess = "success";
  static constexpr std::string_view PaymentStatusFailed = "failed";
  static constexpr std::string_view PaymentStatusNotBilled = "not_billed";
  static constexpr std::string_view PendingCancelTrue = "true";
  static constexpr std::string_view PendingCancelFalse = "false";

  std::optional<std::string> id;
  std::optional<std::string> status;
  std::optional<std::string> paymentStatus;
  std::optional<std::string> product;
  std::optional<std::string> nextBillTime;  // date-time text; without zone it is local time
  std::optional<std::string> pendingCancel;
  std::optional<std::string> canceledReason;

  std::string GetSubscriptionId() const override { return id.value_or(""); }
  // A missing or unreadable nextBillTime gives the beginning ("Renews " or "Ends ") alone.
  std::string GetNextBillTimeText(const engine::WallClock& clock) const override;
  std::string GetPackageName() const override;
  bool IsPendingCancel(const engine::WallClock&) const override {
    return pendingCancel == PendingCancelTrue;
  }
  bool IsCurrentlyActive(const engine::WallClock&) const override { return status == StatusActive; }
  bool IsEditPaymentAvailable() const override { return true; }
  bool IsReactivateAvailable() const override { return true; }
  std::string GetPlatform() const override { return "webgl"; }

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = FacebookSubscription;
    return std::tuple{Member("id", &T::id),
                      Member("status", &T::status),
                      Member("paymentStatus", &T::paymentStatus),
                      Member("product", &T::product),
                      Member("nextBillTime", &T::nextBillTime),
                      Member("pendingCancel", &T::pendingCancel),
                      Member("canceledReason", &T::canceledReason)};
  }
};

// The subscription state; decoded by the strict reader with these exact names.
struct Subscriptions {
  bool isVip = false;
  Shared<FacebookSubscription> facebook;
  Shared<GoogleSubscription> google;
  Shared<AppleSubscription> apple;

  // A store's record stands for a subscription only when present with its id.
  bool HasFacebook() const { return facebook && facebook->id.has_value(); }
  bool HasGoogle() const { return google && !google->orderId.empty(); }
  bool HasApple() const { return apple && !apple->transaction_id.empty(); }

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{
        Member("isVip", &Subscriptions::isVip), Member("facebook", &Subscriptions::facebook),
        Member("google", &Subscriptions::google), Member("apple", &Subscriptions::apple)};
  }
};

// Renewal text of a span: "Renews "/"Ends " then "soon!" or "in <span>!".
std::string BillTimeText(bool renews, std::chrono::system_clock::duration span);

// One number and one unit ("3 Hours", "1 Minute"); negative spans carry their sign.
std::string ReadableTimeSpan(std::chrono::system_clock::duration span);

// The tier a product text ends with ("silver" ... "diamond"), else "none"; the social network's
// products also end with "cheap", "average", "rich" or "loaded".
std::string PackageNameOf(std::string_view product, bool social_network_endings);

}  // namespace game::model

QUILLORA_JSON_EXTERN(game::model::Subscriptions);
