/*
 * Answers the same questions for three kinds of subscription record: the billing text, the package
 * name, and for Apple and Google whether the subscription is active or pending cancellation. Each
 * method reduces its record's own fields to a renewal flag, a time span or a product name and
 * hands that to the shared helpers. Time comes from the clock passed in, so the answers change as
 * it advances without the record changing.
 */
#include "game/model/subscriptions.h"

#include "engine/io/json/date_time.h"

namespace game::model {
namespace {

using std::chrono::duration_cast;
using std::chrono::system_clock;

// Positive while the end lies ahead, negative once it has passed.
system_clock::duration TimeToEnd(int64_t end_ms, const engine::WallClock& clock) {
  system_clock::time_point end{
      duration_cast<system_clock::duration>(std::chrono::milliseconds(end_ms))};
  return end - clock.UtcNow();
}

// The size test must come first: for a shorter text the unsigned subtraction would wrap and substr
// would throw.
bool EndsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// Strictly greater, so a subscription is over at the very moment of its end.
bool Ahead(system_clock::duration span) { return span > system_clock::duration::zero(); }

// Replaces "1 Units" with "1 Unit" at the start or after a blank.
std::string Singular(std::string text, std::string_view plural, std::string_view singular,
                     bool anywhere) {
  // Matching at the start keeps "11 Seconds" and "21 Hours" plural, though both contain the
  // singular number's text.
  if (text.rfind(plural, 0) == 0) return std::string(singular) + text.substr(plural.size());
  if (anywhere) {
    std::string spaced = " " + std::string(plural);
    if (EndsWith(text, spaced)) {
      return text.substr(0, text.size() - plural.size()) + std::string(singular);
    }
  }
  return text;
}

}  // namespace

// Gives one unit, the largest that fits, and drops the rest: 90 minutes reads "1 Hour" and 47
// hours "1 Day".
std::string ReadableTimeSpan(system_clock::duration span) {
  using std::chrono::days;
  using std::chrono::hours;
  using std::chrono::minutes;
  using std::chrono::seconds;
  std::string text;
  if (span < minutes(1)) {
    text = std::to_string(duration_cast<seconds>(span).count() % 60) + " Seconds";
  } else if (span < hours(1)) {
    text = std::to_string(duration_cast<minutes>(span).count() % 60) + " Minutes";
  } else if (span < days(1)) {
    text = std::to_string(duration_cast<hours>(span).count() % 24) + " Hours";
  } else {
    // Days are the largest unit, so they take no remainder: 400 days reads "400 Days".
    text = std::to_string(duration_cast<days>(span).count()) + " Days";
  }
  text = Singular(std::move(text), "1 Seconds", "1 Second", true);
  text = Singular(std::move(text), "1 Minutes", "1 Minute", true);
  text = Singular(std::move(text), "1 Hours", "1 Hour", true);
  text = Singular(std::move(text), "1 Days", "1 Day", false);
  return text;
}

std::string BillTimeText(bool renews, system_clock::duration span) {
  std::string text = renews ? "Renews " : "Ends ";
  // The remainder keeps the sign of the span, so 5 seconds past the end gives -5 and the text
  // "Renews soon!" or "Ends soon!" in place of a negative count.
  auto seconds_part = duration_cast<std::chrono::seconds>(span).count() % 60;
  if (span < std::chrono::minutes(1) && seconds_part < 0) return text + "soon!";
  return text + "in " + ReadableTimeSpan(span) + "!";
}

// Goes by the ending alone, case-sensitively, so any prefix before it is ignored. The flag admits
// further endings for the same packages: a name ending in "rich" is "platinum" with it and "none"
// without.
std::string PackageNameOf(std::string_view product, bool social_network_endings) {
  bool extra = social_network_endings;
  if (EndsWith(product, "silver") || (extra && EndsWith(product, "cheap"))) return "silver";
  if (EndsWith(product, "gold") || (extra && EndsWith(product, "average"))) return "gold";
  if (EndsWith(product, "platinum") || (extra && EndsWith(product, "rich"))) return "platinum";
  if (EndsWith(product, "pearl")) return "pearl";
  if (EndsWith(product, "diamond")) return "diamond";
  if (extra && EndsWith(product, "loaded")) return "diamond";
  return "none";
}

std::string AppleSubscription::GetNextBillTimeText(const engine::WallClock& clock) const {
  return BillTimeText(auto_renewing == 1, TimeToEnd(expires_date_ms, clock));
}

std::string AppleSubscription::GetPackageName() const { return PackageNameOf(product_id, false); }

// Renewal is off but paid time remains, so IsCurrentlyActive is true at the same moment.
bool AppleSubscription::IsPendingCancel(const engine::WallClock& clock) const {
  return auto_renewing == 0 && Ahead(TimeToEnd(expires_date_ms, clock));
}

bool AppleSubscription::IsCurrentlyActive(const engine::WallClock& clock) const {
  return Ahead(TimeToEnd(expires_date_ms, clock));
}

std::string GoogleSubscription::GetNextBillTimeText(const engine::WallClock& clock) const {
  return BillTimeText(autoRenewing == 1, TimeToEnd(expiryTimeMillis, clock));
}

std::string GoogleSubscription::GetPackageName() const {
  return PackageNameOf(subscriptionId, false);
}

// Unlike the Apple record, this also requires paymentState to be 1.
bool GoogleSubscription::IsPendingCancel(const engine::WallClock& clock) const {
  return paymentState == 1 && autoRenewing == 0 && Ahead(TimeToEnd(expiryTimeMillis, clock));
}

bool GoogleSubscription::IsCurrentlyActive(const engine::WallClock& clock) const {
  return Ahead(TimeToEnd(expiryTimeMillis, clock));
}

std::string FacebookSubscription::GetNextBillTimeText(const engine::WallClock& clock) const {
  // All four conditions must hold for "Renews"; an absent paymentStatus alone is enough for
  // "Ends".
  bool renews = status == StatusActive && paymentStatus.has_value() &&
                *paymentStatus != PaymentStatusFailed && pendingCancel == PendingCancelFalse &&
                canceledReason == "none";
  std::optional<system_clock::time_point> next;
  if (nextBillTime)
    next = engine::json::ParseRoundTripDate(*nextBillTime, clock.LocalOffsetMinutes());
  // Without a date, or with one that does not parse, there is no span to format and the text stops
  // after its first word.
  if (!next) return renews ? "Renews " : "Ends ";
  return BillTimeText(renews, *next - clock.UtcNow());
}

std::string FacebookSubscription::GetPackageName() const {
  return product ? PackageNameOf(*product, true) : "none";
}

}  // namespace game::model
