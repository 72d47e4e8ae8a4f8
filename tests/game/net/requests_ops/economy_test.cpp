// Economy operations: addresses, forms, the counters handed back, their failures, and the blocking
// purchase report.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/http/http_client.h"
#include "tests/game/net/requests_ops/ops_test_support.h"

namespace game::net::ops_testing {
namespace {

using engine::FakeHttpAnswer;

// Builds a success callback that counts the call and turns the counters into text, which lets a
// row compare them as one string. It holds the probe by reference, so the probe has to outlive the
// request. The pointer is passed to CountersText without being dereferenced here, since an answer
// without counters is a valid case that reads "no counters".
std::function<void(std::shared_ptr<model::Stats>)> Counters(Probe& probe) {
  return [&probe](std::shared_ptr<model::Stats> stats) {
    ++probe.success;
    probe.got = CountersText(stats);
  };
}

// The rows differ in how the answer comes back. Counters and the custom lambdas write text into
// the probe, which the last string of the row must match, while calls that use Done leave that
// string empty whatever the body holds, as the daily spins row shows with its "not read" body.
std::vector<WireRow> WireRows() {
  // Shared by the first two rows. Coins 300 and Spins 4 become "coins=300 spins=4", and SoldItems
  // leaves no trace in that text.
  const std::string change = R"({"ChangeItems":{"Coins":300,"Spins":4},"SoldItems":[1]})";
  return {
      {"RequestCollectCoinBalance",
       [](Net& net, Probe& probe) {
         // The call takes no form values, yet the row expects kOneEmptyField and not nullopt: this
         // POST still carries a form.
         return net.RequestCollectCoinBalance(Counters(probe), probe.Error());
       },
       "POST", Api("/user/42/coinbalance?") + kQuery, kOneEmptyField, change, "coins=300 spins=4"},
      {"RequestClaimFiveDayReward",
       [](Net& net, Probe& probe) {
         // The days travel as one field with commas inside the value, so the expected list has a
         // single entry and not three.
         return net.RequestClaimFiveDayReward(Form({{"days", "1,2,3"}}), Counters(probe),
                                              probe.Error());
       },
       "POST", Api("/user/42/claimfivedayrewards?") + kQuery, QueryFields{{"days", "1,2,3"}},
       change, "coins=300 spins=4"},
      {"RequestCollectDailySpins",
       [](Net& net, Probe& probe) { return net.RequestCollectDailySpins(probe.Done()); }, "POST",
       Api("/user/42/dailyspins?") + kQuery, kOneEmptyField, "not read", ""},
      {"RequestFloorUnlock",
       [](Net& net, Probe& probe) {
         // Floors sits beside ChangeItems in the answer and arrives as a second argument. The
         // answer names no Spins, and the expected text shows that a missing counter reads as 0.
         return net.RequestFloorUnlock(
             [&probe](std::shared_ptr<model::Stats> stats, int32_t floors) {
               ++probe.success;
               // Counters and floors are joined into one string because the row has a single
               // expected text. A mistake in either one fails the comparison.
               probe.got = CountersText(stats) + " floors=" + std::to_string(floors);
             },
             probe.Error());
       },
       "POST", Api("/user/42/floorunlock?") + kQuery, kOneEmptyField,
       R"({"ChangeItems":{"Coins":10},"Floors":4})", "coins=10 spins=0 floors=4"},
      {"RequestSendAdmobReward names the player by token",
       [](Net& net, Probe& probe) {
         // The path holds no user id, so the player is named only inside puid. That value contains
         // an ampersand, and the expected list still has two fields, so the ampersand must not
         // split the value when the form is written and read back.
         return net.RequestSendAdmobReward(Form({{"puid", "42&guest-spins"}, {"pc", "spins"}}),
                                           Counters(probe), probe.Error());
       },
       "POST", Api("/app/admobads?") + kQuery,
       QueryFields{{"puid", "42&guest-spins"}, {"pc", "spins"}}, R"({"ChangeItems":{"Spins":6}})",
       "coins=0 spins=6"},
      {"RequestSendAdmobReward without counters grants nothing itself",
       [](Net& net, Probe& probe) {
         // An empty body counts as a success here and the counters callback still runs once. A
         // floor unlock with an unreadable answer goes to its error callback instead.
         return net.RequestSendAdmobReward(Form({{"puid", "42&fb-energy"}, {"pc", "energy"}}),
                                           Counters(probe), probe.Error());
       },
       "POST", Api("/app/admobads?") + kQuery,
       QueryFields{{"puid", "42&fb-energy"}, {"pc", "energy"}}, "", "no counters"},
      {"GetPendingMallBundles",
       [](Net&, Probe& probe) {
         // This operation is static, which is why the Net parameter has no name. Its address ends
         // without kQuery and it sends no form.
         return Net::GetPendingMallBundles(
             [&probe](std::shared_ptr<model::JsonPendingMallBundles> bundles) {
               ++probe.success;
               // Both lists are dereferenced without a check, so a success has to bring both, even
               // when one is empty as android is here. The webgl list is not looked at.
               probe.got = "ios=" + std::to_string(bundles->ios->size()) +
                           " android=" + std::to_string(bundles->android->size());
             },
             probe.Error());
       },
       "GET", Api("/tool/pendingmalls"), std::nullopt,
       R"({"ios":[{"id":3,"asset":"a"}],"android":[],"webgl":[]})", "ios=1 android=0"},
      {"RequestBuySpins",
       [](Net& net, Probe& probe) { return net.RequestBuySpins(10, probe.Done(), probe.Error()); },
       "POST", Api("/user/42/spins?") + kQuery, QueryFields{{"spins", "10"}}, "", ""},
      {"RequestBuyTokens",
       [](Net& net, Probe& probe) { return net.RequestBuyTokens(5, probe.Done(), probe.Error()); },
       "POST", Api("/user/42/tokens?") + kQuery, QueryFields{{"tokens", "5"}}, "", ""},
      {"RequestBuyEnergy",
       [](Net& net, Probe& probe) { return net.RequestBuyEnergy(20, probe.Done(), probe.Error()); },
       "POST", Api("/user/42/energy?") + kQuery, QueryFields{{"energy", "20"}}, "", ""},
  };
}

class EconomyWireTest : public ::testing::TestWithParam<WireRow> {};
TEST_P(EconomyWireTest, SendsItsRequestAndHandsOnTheAnswer) { CheckWire(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Operations, EconomyWireTest, ::testing::ValuesIn(WireRows()));

// The groups differ in who hears of a failure. Reported rows expect an error callback and a posted
// report. RequestCollectDailySpins accepts no error callback, so its failures give 0, 0, 0 and no
// report. The strict reader's failure also reaches the caller, with an error text that the row
// checks in its last member.
std::vector<FailRow> FailRows() {
  return {
      // reported: the message alone
      {"a floor answer that is not JSON",
       [](Net& net, Probe& probe) {
         // The success callback only counts, because it must not run at all. One bad body yields
         // two reports in order: the reader's own with an empty operation name, then the one from
         // RequestFloorUnlock.
         return net.RequestFloorUnlock([&probe](auto, int32_t) { ++probe.success; }, probe.Error());
       },
       FakeHttpAnswer::Ok("<html>"),
       0,
       1,
       0,
       {{"", "ERROR IN JSON! Cannot deserialize user. *"},
        {"RequestFloorUnlock", "The answer has no ChangeResponse"}}},
      {"a rewarded ad the server refuses",
       [](Net& net, Probe& probe) {
         // Code 1006 ends in the error callback without a logout here. The effect of a code
         // depends on the operation, so it can't be carried over from one row to another.
         return net.RequestSendAdmobReward(Form({{"pc", "spins"}}), Counters(probe), probe.Error());
       },
       FakeHttpAnswer::Status(202, R"({"Error":{"Message":"no","Code":1006}})"),
       0,
       1,
       0,
       {{"RequestSendAdmobReward", R"({"Error":{"Message":"no","Code":1006}})"}}},
      {"a credit purchase without a connection",
       [](Net& net, Probe& probe) { return net.RequestBuyTokens(5, probe.Done(), probe.Error()); },
       FakeHttpAnswer::ConnectionError(kConnect),
       0,
       1,
       0,
       {{"RequestBuyTokens", kConnect}}},
      // silent
      {"daily spins without a connection leave the caller unanswered",
       [](Net& net, Probe& probe) { return net.RequestCollectDailySpins(probe.Done()); },
       FakeHttpAnswer::ConnectionError(kConnect),
       0,
       0,
       0,
       {}},
      {"daily spins with an error status leave the caller unanswered",
       [](Net& net, Probe& probe) { return net.RequestCollectDailySpins(probe.Done()); },
       FakeHttpAnswer::Status(202, R"({"Error":{"Message":"x","Code":2002}})"),
       0,
       0,
       0,
       {}},
      // caller-handled
      {"pending bundles that the strict reader cannot read",
       [](Net&, Probe& probe) {
         // The body is valid JSON, but ios is a number where a list is expected. It therefore
         // exercises the typed reading and not the parser.
         return Net::GetPendingMallBundles([&probe](auto) { ++probe.success; }, probe.Error());
       },
       FakeHttpAnswer::Ok(R"({"ios":5})"),
       0,
       1,
       0,
       {{"GetPendingMallBundles", "m: *"}},
       {"m: "}},
  };
}

class EconomyFailureTest : public ::testing::TestWithParam<FailRow> {};
TEST_P(EconomyFailureTest, TakesItsFailureRoad) { CheckFailure(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Failures, EconomyFailureTest, ::testing::ValuesIn(FailRows()));

// Records the limit each blocking send is given.
class LimitRecordingTransport : public engine::FakeHttpTransport {
 public:
  // Notes the limit before passing the call on, so the entry exists even when the send then fails.
  // The base class still does the sending, which keeps the queued answers and the sent() record
  // working.
  bool SendBlocking(engine::HttpExchange& exchange, std::chrono::milliseconds limit) override {
    limits.push_back(limit);
    return FakeHttpTransport::SendBlocking(exchange, limit);
  }
  // Entries stand in call order, one for each blocking send.
  std::vector<std::chrono::milliseconds> limits;
};

// The name labels the case in failure output, and accepted is the return value expected for the
// answer.
struct PurchaseCase {
  const char* name;
  FakeHttpAnswer answer;
  bool accepted;
};

// Only a 200 yields true, whatever its body says. A 204 is also a success status, but it gives
// false just like a 202, a 404, a lost connection or a missing answer.
TEST(SynchronousRequestPurchaseTest, AcceptsOnlyStatus200AndNeverWaitsPastItsLimit) {
  const std::vector<PurchaseCase> cases = {
      {"200", FakeHttpAnswer::Ok("whatever"), true},
      {"204", FakeHttpAnswer::Status(204), false},
      {"202 with an error", FakeHttpAnswer::Status(202, R"({"Error":{"Code":1003}})"), false},
      {"404", FakeHttpAnswer::Status(404), false},
      {"lost connection", FakeHttpAnswer::ConnectionError(kConnect), false},
      {"no answer within the limit", FakeHttpAnswer::Never(), false},
  };
  // Each case builds its own world, transport, client and log, so index 0 below always means the
  // request of this case and nothing carries over from the one before.
  for (const PurchaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpsWorld ops;
    auto transport = std::make_shared<LimitRecordingTransport>();
    // The purchase call is static and receives no client, so this one is tied to the world's
    // engine and not passed along. It is declared after the world and is therefore destroyed
    // before it.
    engine::HttpClient client(ops.world.engine_, transport);
    engine::LogCapture log;
    // The answer has to be queued first: the call below blocks until it has a result, which leaves
    // no later moment to supply one.
    transport->Enqueue(c.answer);
    EXPECT_EQ(Net::SynchronousRequestPurchase("tx-1", "credits_100", "rcpt"), c.accepted);
    // ASSERT is needed because the next line indexes the list. If nothing was sent, the test stops
    // here and does not read past the end.
    ASSERT_EQ(transport->sent().size(), 1u);
    const auto& sent = transport->sent()[0];
    EXPECT_TRUE(sent.blocking);
    // The verb is compared by its characters, since comparing two C strings directly would only
    // compare pointers.
    EXPECT_STREQ(sent.verb(), "POST");
    // The product goes into the path, while the transaction and the receipt travel in the form.
    EXPECT_EQ(sent.url, Api("/user/42/iap/credits_100/android?") + kQuery);
    EXPECT_EQ(sent.Form(), (QueryFields{{"transactionId", "tx-1"}, {"receipt", "rcpt"}}));
    ASSERT_EQ(transport->limits.size(), 1u);
    // The limit is checked as a number handed to the transport: 30000 milliseconds, or 30 seconds,
    // for accepted and refused cases alike.
    EXPECT_EQ(transport->limits[0], std::chrono::milliseconds(30000));
    // This holds for the failing cases too: the caller learns of a refusal from the return value,
    // not from an error in the log.
    EXPECT_EQ(log.Count(engine::LogLevel::kError), 0u);
  }
}

}  // namespace
}  // namespace game::net::ops_testing
