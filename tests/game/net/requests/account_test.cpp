// The privacy requests against the fake transport.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/net/net.h"
#include "tests/game/net/requests/requests_test_support.h"

namespace game::net {
namespace {

using engine::FakeHttpAnswer;
using model::PersonalizedAds;
using testing::FormValue;
using testing::RequestsWorld;

// Na is sent as "no" but comes back to the callback as Na, so the reported value is the argument
// and not what was sent.
TEST(PersonalizedAdsTest, SendsYesOrNoAndCallsBackWithTheValuePassedIn) {
  struct Case {
    PersonalizedAds option;
    const char* sent;
  };
  for (const Case& c : {Case{PersonalizedAds::Yes, "yes"}, Case{PersonalizedAds::No, "no"},
                        Case{PersonalizedAds::Na, "no"}}) {
    SCOPED_TRACE(c.sent);
    RequestsWorld world;
    // Empty until the callback runs, which tells a call that never came from one that reported a
    // wrong value.
    std::optional<PersonalizedAds> reported;
    // The body is not JSON, so the test would fail if the request tried to parse its answer.
    world.transport->Enqueue(FakeHttpAnswer::Ok("not read"));
    world.RunToEnd(Net::RequestPersonalizedAds(
        c.option, [&](PersonalizedAds value) { reported = value; }, nullptr));
    EXPECT_EQ(world.FirstRequest().url,
              "http://api.test/api/v1/user/42/personalizedads?api_token=tok-abc&buildVersion=1.2");
    EXPECT_EQ(FormValue(world.FirstRequest(), "option"), c.sent);
    EXPECT_EQ(reported, c.option);
  }
}

// Both answers say success is false and still deliver their path, so callers can't take the
// callback as proof that the server agreed.
TEST(PrivacyRequestTest, PathsGoToTheCallbackWhateverTheSuccessFlag) {
  RequestsWorld world;
  std::string data_url, deletion_url;
  world.transport->Route("preparerequesteddata",
                         FakeHttpAnswer::Ok(R"({"success":false,"type":"all","dataUrl":"/d/1"})"));
  world.transport->Route("requestdeletion",
                         FakeHttpAnswer::Ok(R"({"success":false,"deletionStatusUrl":"/del/2"})"));
  engine::HttpForm form{{"type", "all"}};
  world.RunToEnd(Net::RequestCollectingUserData(
      form, [&](const std::string& url) { data_url = url; }, nullptr));
  world.RunToEnd(
      Net::RequestUserDeletion([&](const std::string& url) { deletion_url = url; }, nullptr));
  EXPECT_EQ(data_url, "/d/1");
  EXPECT_EQ(deletion_url, "/del/2");
  auto requests = world.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, "type=all");
  // A lone equals sign is what one pair with an empty name and an empty value encodes to, so the
  // deletion request has a body though it has nothing to say.
  EXPECT_EQ(requests[1].body, "=");
}

// The success callback runs in none of these cases. Code 2002 switches on maintenance and logs out
// without calling the error callback, while code 1006 in the same kind of answer goes to the
// caller.
TEST(PrivacyRequestTest, FailuresCallErrorOnceAndArePosted) {
  struct Case {
    const char* name;
    FakeHttpAnswer answer;
    int errors;
    bool maintenance;
  };
  const Case cases[] = {
      // The strict reader: "DataUrl" is not "dataUrl", a number is not a text.
      {"unreadable", FakeHttpAnswer::Ok(R"({"dataUrl":5})"), 1, false},
      {"transport", FakeHttpAnswer::ConnectionError(testing::kConnectText), 1, false},
      {"code 1006", FakeHttpAnswer::Status(201, testing::kBody1006), 1, false},
      {"code 2002", FakeHttpAnswer::Status(201, testing::kBody2002), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestsWorld world;
    int successes = 0, errors = 0;
    world.transport->Enqueue(c.answer);
    world.RunToEnd(Net::RequestCollectingUserData(
        engine::HttpForm{}, [&](const std::string&) { ++successes; }, [&] { ++errors; }));
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(world.game_manager.Maintenance(), c.maintenance);
    EXPECT_EQ(world.game_manager.log_out_calls(), c.maintenance ? 1 : 0);
    // One post in each case, the maintenance case included, even though its caller hears nothing.
    EXPECT_EQ(world.RemoteLogOf("RequestCollectingUserData").size(), 1u);
  }
}

}  // namespace
}  // namespace game::net
