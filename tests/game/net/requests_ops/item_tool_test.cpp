// The item-asset tool: its own token, and outcomes it does not examine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/net/settings.h"
#include "tests/game/net/requests_ops/ops_test_support.h"

namespace game::net::ops_testing {
namespace {

using engine::FakeHttpAnswer;

// Runs as the setup step of a wire row. It starts from the test configuration and changes only the
// tool token, so the other settings stay as the tests expect. The world is unused, but the
// parameter is needed to match the signature.
void UseToolToken(OpsWorld&) {
  ClientConfig config = testing::TestConfig();
  config.item_tool_access_token = "Ab12Cd";
  Settings::Configure(config);  // the world's scope restores the configuration
}

// Supplies its own error callback in place of probe.Error(), since this one is handed a message.
// The message replaces the probe's text, so a failed look-up leaves its reason there.
Start Lookup() {
  return [](Net&, Probe& probe) {
    return Net::GetItemAssetsInfoWithoutCatalogue(
        640,
        [&probe](std::shared_ptr<model::JsonItem> item) {
          ++probe.success;
          // The list of assets is dereferenced unchecked, so the answer in the wire row includes
          // one.
          probe.got = std::to_string(item->item_id) + " " + item->item_name +
                      " assets=" + std::to_string(item->assets->size());
        },
        [&probe](std::string message) {
          ++probe.error;
          probe.got = message;
        });
  };
}

// 1.5 and -2.25 have exact binary values, so the expected texts "1.5" and "-2.25" do not depend on
// rounding. No error callback is passed.
Start Offsets() {
  return
      [](Net&, Probe& probe) { return Net::UpdateItemOffsets(640, 3, 1.5f, -2.25f, probe.Done()); };
}

// Both rows spell out the whole address with the token as its only query parameter, so an added
// player query would fail the comparison. The nullptr means that no records are checked.
std::vector<WireRow> WireRows() {
  return {
      {"GetItemAssetsInfoWithoutCatalogue", Lookup(), "GET",
       std::string(kHost) + "/api/v2/item/640?accessToken=Ab12Cd", std::nullopt,
       R"({"item_id":640,"item_name":"Hat","assets":[{"x_pos":1.0}]})", "640 Hat assets=1", nullptr,
       1, UseToolToken},
      {"UpdateItemOffsets", Offsets(), "POST",
       std::string(kHost) + "/api/v2/item/640/assets/3?accessToken=Ab12Cd",
       QueryFields{{"x_pos", "1.5"}, {"y_pos", "-2.25"}}, "", "", nullptr, 1, UseToolToken},
  };
}

class ItemToolWireTest : public ::testing::TestWithParam<WireRow> {};
TEST_P(ItemToolWireTest, UsesTheToolTokenNeverThePlayers) { CheckWire(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Operations, ItemToolWireTest, ::testing::ValuesIn(WireRows()));

// The look-ups expect 0, 1, 0 and the offset updates 1, 0, 0. For an update the callback therefore
// means only that the attempt has ended. The 404 row carries a body that would pass as an item, to
// show that the status decides.
std::vector<FailRow> FailRows() {
  // An offset update calls back whatever the outcome; a look-up is an item only from a 200.
  return {
      {"a look-up answered with another status than 200 is not read as an item", Lookup(),
       FakeHttpAnswer::Status(202, R"({"message":"no such item"})"), 0, 1, 0},
      {"a look-up whose body is dropped fails with the reader's message", Lookup(),
       FakeHttpAnswer::Status(404, R"({"item_id":1})"), 0, 1, 0},
      {"an offset update answered with 500 calls back", Offsets(), FakeHttpAnswer::Status(500), 1,
       0, 0},
      {"an offset update without a connection calls back", Offsets(),
       FakeHttpAnswer::ConnectionError(kConnect), 1, 0, 0},
  };
}

class ItemToolFailureTest : public ::testing::TestWithParam<FailRow> {};
TEST_P(ItemToolFailureTest, NeitherExaminesTheOutcomeNorReportsIt) { CheckFailure(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Failures, ItemToolFailureTest, ::testing::ValuesIn(FailRows()));

}  // namespace
}  // namespace game::net::ops_testing
