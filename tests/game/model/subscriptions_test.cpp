/*
 * Checks how subscription records from Apple, Google and Facebook turn an end time into a bill
 * text, an active state and a package name. End times are built from kNowMs or written as dates
 * close to it, and a manual clock standing at that same instant is passed in, so results do not
 * depend on the machine's time. Apple and Google share one table because both hold milliseconds;
 * Facebook holds its time as text and has tables of its own. The last test decodes JSON with the
 * strict reader and puts similar questions through the ISubscription interface.
 */
#include "game/model/subscriptions.h"

#include <gtest/gtest.h>

#include "game/model/json.h"
#include "tests/game/model/fixture.h"

namespace game::model {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using std::chrono::system_clock;

// 2024-03-01 10:00:00 UTC.
constexpr int64_t kNowMs = 1709287200000;

// The offset leaves the instant at kNowMs and matters only to a bill time written without a zone,
// which is read as local time.
engine::ManualWallClock ClockAt(int local_offset_minutes = 0) {
  return engine::ManualWallClock(system_clock::time_point(milliseconds(kNowMs)),
                                 local_offset_minutes);
}

// A negative duration gives a moment already past, as the expired rows below need.
int64_t MsFromNow(system_clock::duration d) {
  return kNowMs + std::chrono::duration_cast<milliseconds>(d).count();
}

TEST(ReadableTimeSpan, OneNumberAndOneUnit) {
  // Spans are cut down to the largest whole unit, not rounded: 119 minutes is "1 Hour" and 25
  // hours "1 Day". Negative spans stay in seconds, and only the part beyond whole minutes shows,
  // so -30 s keeps its sign while -2 minutes leaves 0.
  const std::pair<system_clock::duration, const char*> cases[] = {
      {seconds(59), "59 Seconds"}, {seconds(61), "1 Minute"}, {minutes(119), "1 Hour"},
      {hours(25), "1 Day"},        {hours(240), "10 Days"},   {seconds(1), "1 Second"},
      {minutes(11), "11 Minutes"}, {hours(21), "21 Hours"},   {seconds(-30), "-30 Seconds"},
      {minutes(-2), "0 Seconds"},  {hours(1), "1 Hour"},
  };
  for (const auto& [span, text] : cases) EXPECT_EQ(ReadableTimeSpan(span), text) << text;
}

TEST(AppleAndGoogle, BillTextsAndStatesAgainstAFixedClock) {
  auto clock = ClockAt();
  struct Case {
    system_clock::duration to_end;
    int32_t renewing;
    const char* text;
    bool active;
    bool pending_cancel;
  };
  // Being active follows the end time alone, while a pending cancel also needs renewing to be 0:
  // the row at -90 s does not renew but has ended, so it is not pending. An end 90 s past reads
  // "soon", yet exactly 2 minutes past reads "0 Seconds", matching the leftover-seconds rule of
  // ReadableTimeSpan.
  const Case cases[] = {
      {minutes(90), 1, "Renews in 1 Hour!", true, false},
      {minutes(90), 0, "Ends in 1 Hour!", true, true},
      {hours(72), 1, "Renews in 3 Days!", true, false},
      {hours(5), 0, "Ends in 5 Hours!", true, true},
      {seconds(-30), 1, "Renews soon!", false, false},
      {seconds(-90), 0, "Ends soon!", false, false},
      {minutes(-2), 0, "Ends in 0 Seconds!", false, false},
      {seconds(30), 1, "Renews in 30 Seconds!", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AppleSubscription apple;
    apple.expires_date_ms = MsFromNow(c.to_end);
    apple.auto_renewing = c.renewing;
    EXPECT_EQ(apple.GetNextBillTimeText(clock), c.text);
    EXPECT_EQ(apple.IsCurrentlyActive(clock), c.active);
    EXPECT_EQ(apple.IsPendingCancel(clock), c.pending_cancel);

    GoogleSubscription google;
    google.expiryTimeMillis = MsFromNow(c.to_end);
    google.autoRenewing = c.renewing;
    google.paymentState = 1;
    EXPECT_EQ(google.GetNextBillTimeText(clock), c.text);
    EXPECT_EQ(google.IsCurrentlyActive(clock), c.active);
    EXPECT_EQ(google.IsPendingCancel(clock), c.pending_cancel);
  }
  // An end three hours ahead keeps the record active even with paymentState 0, but it does not
  // count as a pending cancel.
  GoogleSubscription unpaid;
  unpaid.expiryTimeMillis = MsFromNow(hours(3));
  unpaid.paymentState = 0;
  EXPECT_TRUE(unpaid.IsCurrentlyActive(clock));
  EXPECT_FALSE(unpaid.IsPendingCancel(clock));
}

TEST(FacebookSubscription, RenewsOnlyWhenEveryFieldSaysSo) {
  auto clock = ClockAt();
  // Builds a fresh record per call, so a breaker's change cannot leak into the next round.
  auto renewing = [] {
    FacebookSubscription s;
    s.id = "fb";
    s.status = "active";
    s.paymentStatus = "success";
    s.pendingCancel = "false";
    s.canceledReason = "none";
    s.nextBillTime = "2024-03-04T10:00:00Z";
    return s;
  };
  EXPECT_EQ(renewing().GetNextBillTimeText(clock), "Renews in 3 Days!");
  // Each breaker spoils one field of a renewing record. An absent paymentStatus or pendingCancel
  // counts against renewal just as a wrong value does.
  const std::function<void(FacebookSubscription&)> breakers[] = {
      [](FacebookSubscription& s) { s.status = "canceled"; },
      [](FacebookSubscription& s) { s.paymentStatus.reset(); },
      [](FacebookSubscription& s) { s.paymentStatus = "failed"; },
      [](FacebookSubscription& s) { s.pendingCancel = "true"; },
      [](FacebookSubscription& s) { s.pendingCancel.reset(); },
      [](FacebookSubscription& s) { s.canceledReason = "user"; },
  };
  for (const auto& breaker : breakers) {
    auto s = renewing();
    breaker(s);
    EXPECT_EQ(s.GetNextBillTimeText(clock), "Ends in 3 Days!");
  }
  // "not_billed" is the second payment status that still renews, next to "success".
  auto not_billed = renewing();
  not_billed.paymentStatus = "not_billed";
  EXPECT_EQ(not_billed.GetNextBillTimeText(clock), "Renews in 3 Days!");
}

TEST(FacebookSubscription, NextBillTimeZonesAndBadTexts) {
  struct Case {
    const char* next_bill_time;
    int local_offset;
    const char* text;
  };
  // With the clock at 10:00 UTC, 15:00+02:00 is 13:00 UTC, three hours away. The same hour without
  // a zone is 13:00 UTC at offset 120 but 16:00 UTC at offset -60, hence six hours. Text that is
  // no date leaves the time part empty instead of throwing.
  const Case cases[] = {
      {"2024-03-01T15:00:00+02:00", 0, "Ends in 3 Hours!"},
      {"2024-03-01T15:00:00", 120, "Ends in 3 Hours!"},  // no zone: device local time
      {"2024-03-01T15:00:00", -60, "Ends in 6 Hours!"},
      {"2024-03-01T09:59:30Z", 0, "Ends soon!"},
      {"next tuesday", 0, "Ends "},
  };
  for (const Case& c : cases) {
    FacebookSubscription s;
    s.nextBillTime = c.next_bill_time;
    EXPECT_EQ(s.GetNextBillTimeText(ClockAt(c.local_offset)), c.text) << c.next_bill_time;
  }
  FacebookSubscription absent;
  EXPECT_EQ(absent.GetNextBillTimeText(ClockAt()), "Ends ");
}

TEST(PackageNames, SuffixTestsInOrder) {
  // The flag adds the club_ words to the plain suffixes, as "goldsilver" still matches with it
  // set. That name also shows that the end decides, not the "gold" at its start. Matching is
  // case-sensitive.
  const std::tuple<const char*, bool, const char*> cases[] = {
      {"club.silver", false, "silver"},
      {"club.gold", false, "gold"},
      {"club.platinum", false, "platinum"},
      {"club.pearl", false, "pearl"},
      {"club.diamond", false, "diamond"},
      {"club.rich", false, "none"},
      {"club_rich", true, "platinum"},
      {"club_loaded", true, "diamond"},
      {"club_cheap", true, "silver"},
      {"club_average", true, "gold"},
      {"goldsilver", true, "silver"},
      {"club.Gold", false, "none"},
      {"", false, "none"},
  };
  for (const auto& [product, social, name] : cases) {
    EXPECT_EQ(PackageNameOf(product, social), name) << product;
  }
  FacebookSubscription no_product;
  EXPECT_EQ(no_product.GetPackageName(), "none");
  // Apple records do not use the social suffixes: "club_loaded" would be "diamond" with the flag
  // set.
  AppleSubscription apple;
  apple.product_id = "com.example.club_loaded";
  EXPECT_EQ(apple.GetPackageName(), "none");
}

TEST(Subscriptions, StrictAnswerFixture) {
  auto subscriptions =
      FromJsonStrict<Subscriptions>(testing_support::Fixture("subscriptions.json"));
  EXPECT_TRUE(subscriptions->isVip);
  // The ASSERT checks stop the test before the dereferences below could touch an absent record.
  ASSERT_TRUE(subscriptions->HasFacebook());
  EXPECT_FALSE(subscriptions->HasGoogle());
  ASSERT_TRUE(subscriptions->HasApple());
  const ISubscription& facebook = *subscriptions->facebook;
  auto clock = ClockAt();
  EXPECT_EQ(facebook.GetSubscriptionId(), "fb-1");
  EXPECT_EQ(facebook.GetPackageName(), "platinum");
  EXPECT_EQ(facebook.GetNextBillTimeText(clock), "Renews in 3 Days!");
  EXPECT_TRUE(facebook.IsEditPaymentAvailable());
  EXPECT_EQ(facebook.GetPlatform(), "webgl");
  const ISubscription& apple = *subscriptions->apple;
  EXPECT_EQ(apple.GetSubscriptionId(), "t-1");
  EXPECT_EQ(apple.GetPackageName(), "gold");
  EXPECT_EQ(apple.GetNextBillTimeText(clock), "Renews in 1 Hour!");
  EXPECT_FALSE(apple.IsReactivateAvailable());
  EXPECT_EQ(apple.GetPlatform(), "ios");

  // A decoded object is not enough for HasApple: this one has a product_id but no id of its own.
  auto empty_id = FromJsonStrict<Subscriptions>(R"({"apple": {"product_id": "x.gold"}})");
  EXPECT_FALSE(empty_id->HasApple());
}

}  // namespace
}  // namespace game::model
