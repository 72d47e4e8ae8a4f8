// Social-network operations: Graph API reads, app requests, friend look-ups, closet gifts and the
// snapshot upload.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/model/catalogue/catalogue.h"
#include "tests/game/net/requests_ops/ops_test_support.h"

namespace game::net::ops_testing {
namespace {

using engine::FakeHttpAnswer;

// Graph reads go to this base instead of kApi, and they end with access_token instead of carrying
// the player query.
const std::string kGraph = "http://127.0.0.1:8420/v15.0/";

// The query is copied into the returned lambda because the row runs after this call has ended. The
// callback stores the body as it came, which lets a row show that even "not JSON at all" is passed
// on.
Start Graph(std::string query) {
  return [query](Net&, Probe& probe) {
    return Net::FacebookApiGet(
        query,
        [&probe](std::string body) {
          ++probe.success;
          probe.got = body;
        },
        probe.Error());
  };
}

std::vector<WireRow> WireRows() {
  // The row and its callback share this pointer, so they can compare addresses: the operation must
  // hand back this very item, not an equal copy. Its Id is what appears as itemId=640 in the
  // address.
  auto item = std::make_shared<model::Item>();
  item->Id = 640;
  const std::string friends =
      "me/friends?fields=id,name,first_name,picture.type(normal){url}&limit=3000";
  return {
      {"FacebookApiGet of the friends", Graph(friends), "GET",
       kGraph + friends + "&access_token=tok-abc", std::nullopt, R"({"data":[]})",
       R"({"data":[]})"},
      {"FacebookApiGet of one user", Graph("1234?fields=id,first_name,picture.type(normal)"), "GET",
       kGraph + "1234?fields=id,first_name,picture.type(normal)&access_token=tok-abc", std::nullopt,
       "not JSON at all", "not JSON at all"},
      {"FbAppRequest",
       [](Net& net, Probe& probe) {
         // The three texts go out as data, message and ids, in that order. The answer is empty and
         // still counts as a success; Done only counts, so the expected text stays empty.
         return net.FbAppRequest(R"({"qlrefcat":"lookbook"})", "I just created a new look for you!",
                                 "5", probe.Done(), probe.Error());
       },
       "POST", Api("/facebook/42/apprequest?") + kQuery,
       QueryFields{{"data", R"({"qlrefcat":"lookbook"})"},
                   {"message", "I just created a new look for you!"},
                   {"ids", "5"}},
       "", ""},
      {"FindFriendsWithItem",
       [](Net& net, Probe& probe) {
         return net.FindFriendsWithItem(
             "640",
             [&probe](std::shared_ptr<model::JsonStringDataListResponse> ids) {
               ++probe.success;
               probe.got = "friends=" + std::to_string(ids->data->size());
             },
             probe.Error());
       },
       "GET", Api("/user/42/findfriendswithitem?itemId=640&") + kQuery, std::nullopt,
       R"({"success":true,"data":["5","6"]})", "friends=2"},
      {"GiveItemFromCloset sends no body and hands back the item and friend",
       [item](Net& net, Probe& probe) {
         // The friend goes into the path and the item's id into the query, which leaves nothing
         // for a body. The std::nullopt in the row makes CheckWire insist on that.
         return net.GiveItemFromCloset(
             item, "5",
             [&probe, item](std::shared_ptr<model::Item> given, std::string friend_uid,
                            std::shared_ptr<model::JsonIntDataListResponse> closet) {
               ++probe.success;
               probe.got = std::string(given == item ? "same " : "other ") + friend_uid +
                           " closet=" + std::to_string(closet->data->size());
             },
             probe.Error());
       },
       "POST", Api("/user/42/friend/5/giveItemFromCloset?itemId=640&") + kQuery, std::nullopt,
       R"({"success":true,"data":[1,2]})", "same 5 closet=2"},
  };
}

class SocialWireTest : public ::testing::TestWithParam<WireRow> {};
TEST_P(SocialWireTest, SendsItsRequestAndHandsOnTheAnswer) { CheckWire(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Operations, SocialWireTest, ::testing::ValuesIn(WireRows()));

// Shared by the failure rows and by the test below that takes the multipart body apart by hand.
Start Upload() {
  return [](Net& net, Probe& probe) {
    return net.UploadPhoto(
        "PNGBYTES",
        [&probe](std::shared_ptr<model::JsonPhotoIdResponse> photo) {
          ++probe.success;
          probe.got = std::to_string(photo->photoId);
        },
        probe.Error());
  };
}

// A row that stops after the three counts still expects an empty remote log, since posts defaults
// to an empty list and the sizes must agree. The "5/../me" row sets sends to false: the query is
// refused, so its queued answer goes unused, yet the error callback runs once.
std::vector<FailRow> FailRows() {
  return {
      // caller-handled
      {"a Graph API error status", Graph("me/friends?fields=id"), FakeHttpAnswer::Status(202, "{}"),
       0, 1, 0},
      {"a Graph API answer the caller cannot take is logged twice and posted",
       [](Net&, Probe& probe) {
         // The exception comes out of the success callback itself, and the operation turns it into
         // the error callback: probe.error becomes 1 and the routine still ends normally.
         return Net::FacebookApiGet(
             "5?fields=name", [](std::string) { throw std::runtime_error("boom"); }, probe.Error());
       },
       FakeHttpAnswer::Ok("{}"),
       0,
       1,
       0,
       {{"FacebookApiGet", "m: boom, s: *"}},
       {"boom", "m: boom, s: "}},
      {"a Graph API query with a user id that is not decimal is refused",
       Graph("5/../me?fields=name"),
       FakeHttpAnswer::Ok("{}"),
       0,
       1,
       0,
       {},
       {"refused"},
       false},
      {"an app request answered with an error status",
       [](Net& net, Probe& probe) {
         return net.FbAppRequest("{}", "m", "5", probe.Done(), probe.Error());
       },
       FakeHttpAnswer::Status(202, R"({"Error":{"Code":2002}})"), 0, 1, 0},
      // unexamined, with its own two differences
      {"an upload without a connection",
       Upload(),
       FakeHttpAnswer::ConnectionError(kConnect),
       0,
       1,
       0,
       {},
       {"error save response"}},
      {"an upload answer that cannot be read", Upload(), FakeHttpAnswer::Ok("<html>"), 0, 1, 0},
      {"an upload answered with 201 and a photo", Upload(),
       FakeHttpAnswer::Status(201, R"({"success":true,"photoId":77,"shareURL":"u"})"), 1, 0, 0},
  };
}

class SocialFailureTest : public ::testing::TestWithParam<FailRow> {};
TEST_P(SocialFailureTest, TakesItsFailureRoad) { CheckFailure(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Failures, SocialFailureTest, ::testing::ValuesIn(FailRows()));

TEST(SocialTest, UploadSendsThePhotoPartThenTheType) {
  OpsWorld ops;
  Probe probe;
  ops.world.transport->Enqueue(FakeHttpAnswer::Ok(R"({"success":true,"photoId":77})"));
  ASSERT_TRUE(ops.Run(Upload()(ops.net, probe)));
  auto sent = ops.Operations();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_STREQ(sent[0].verb(), "POST");
  EXPECT_EQ(sent[0].url, Api("/user/42/photo?") + kQuery);
  // With a start of 0, rfind can match only at the front, so a result of 0 means the header begins
  // with this text and the boundary after it may vary. A missing header becomes "" and yields
  // npos, which fails.
  EXPECT_EQ(sent[0].Header("Content-Type").value_or("").rfind("multipart/form-data", 0), 0u);
  const std::string& body = sent[0].body;
  size_t photo = body.find(R"(name="photo"; filename="photo.png")");
  size_t type = body.find(R"(name="type")");
  // Both parts must be found before their order is compared: npos is the largest size_t, so a
  // missing type part would otherwise pass as standing after the photo.
  ASSERT_NE(photo, std::string::npos);
  ASSERT_NE(type, std::string::npos);
  EXPECT_LT(photo, type);
  EXPECT_NE(body.find("image/png"), std::string::npos);
  EXPECT_NE(body.find("PNGBYTES"), std::string::npos);
  EXPECT_NE(body.find("my_closet_view"), std::string::npos);
  EXPECT_EQ(probe.got, "77");
}

TEST(SocialTest, GraphCallLineLeavesTheTokenOut) {
  OpsWorld ops;
  engine::LogCapture log;
  Probe probe;
  ops.world.transport->Enqueue(FakeHttpAnswer::Ok("{}"));
  ASSERT_TRUE(ops.Run(Graph("me/friends?fields=id")(ops.net, probe)));
  // In this line "time: " follows the query directly, so there is no access_token between them.
  // CheckWire does not look at the log, which is why the successful read is checked here.
  EXPECT_TRUE(log.Contains("Fb API call: " + kGraph + "me/friends?fields=id, time: "));
  for (const auto& entry : log.entries())
    EXPECT_EQ(entry.message.find("tok-abc"), std::string::npos);
}

TEST(SocialTest, AGraphAnswerTheCallerCannotTakeIsLoggedAsItselfAndAsTheReport) {
  OpsWorld ops;
  engine::LogCapture log;
  Probe probe;
  ops.world.transport->Enqueue(FakeHttpAnswer::Ok("{}"));
  ASSERT_TRUE(ops.Run(Net::FacebookApiGet(
      "5?fields=name", [](std::string) { throw std::runtime_error("boom"); }, probe.Error())));
  std::vector<std::string> errors;
  for (const auto& entry : log.entries()) {
    if (entry.level == engine::LogLevel::kError) errors.push_back(entry.message);
  }
  // The count matters. The table row for this case looks only for substrings, and "boom" also
  // occurs inside "m: boom, s: ", so one line would satisfy both. Here the exception's own line
  // must come first and the report second.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "boom");
  EXPECT_EQ(errors[1].rfind("m: boom, s: ", 0), 0u);
  EXPECT_EQ(probe.error, 1);
}

}  // namespace
}  // namespace game::net::ops_testing
