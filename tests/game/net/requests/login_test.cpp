// Registration, log-in and the player reads against the fake transport, with their log-out rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/net/auth.h"
#include "game/net/net.h"
#include "tests/game/net/requests/requests_test_support.h"

namespace game::net {
namespace {

using engine::FakeHttpAnswer;
using testing::FormValue;
using testing::RequestsWorld;

// Runs the registration, log-in, tutorial, player-read and progress operations of Net against
// queued answers. A test builds a RequestsWorld, queues the answer first, lets RunToEnd step the
// routine to its end, and only then looks at what was sent, what Auth or the player's records now
// hold, and which callbacks ran. The failure tables also count log-outs and remote log posts.
// Table tests build a new world for each case, so queued answers, sent requests and counts start
// fresh.
TEST(RegistrationTest, GuestSendsOneEmptyFieldAndStoresTheCredentials) {
  RequestsWorld world;
  int calls = 0;
  world.transport->Enqueue(FakeHttpAnswer::Ok(R"({"Email":"g1@guest","Password":"pw-1"})"));
  world.RunToEnd(Net::RequestUserRegister([&] { ++calls; }));
  const engine::RecordedHttpRequest& sent = world.FirstRequest();
  EXPECT_STREQ(sent.verb(), "POST");
  EXPECT_EQ(sent.url, "http://api.test/api/v1/mobile/user/register?buildVersion=1.2");
  EXPECT_EQ(sent.body, "=");
  EXPECT_EQ(Auth::Email(), "g1@guest");
  EXPECT_EQ(Auth::Password(), "pw-1");
  EXPECT_EQ(calls, 1);
}

// An empty email or name must be missing from the form altogether, not sent as an empty value.
// With both empty, only appleIdToken and appleUserId remain.
TEST(RegistrationTest, AppleLeavesOutEmptyEmailAndName) {
  struct Case {
    std::string email, name;
    // Compared as a whole vector, so the order of the form fields counts as well as their
    // presence.
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"", "", {"appleIdToken", "appleUserId"}},
      {"a@b.c", "", {"appleEmail", "appleIdToken", "appleUserId"}},
      {"a@b.c", "Ann", {"appleEmail", "appleDisplayName", "appleIdToken", "appleUserId"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email + "/" + c.name);
    RequestsWorld world;
    world.transport->Enqueue(FakeHttpAnswer::Ok(R"({"Email":"apple@x","Password":"pw-a"})"));
    // The null callback is deliberate input here: the answer is a usable one, and its credentials
    // must still be stored when nobody waits for the result.
    world.RunToEnd(Net::RequestAppleRegister(c.email, c.name, "id-token", "apple-7", nullptr));
    std::vector<std::string> fields;
    for (const auto& [name, value] : world.FirstRequest().Form()) fields.push_back(name);
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(FormValue(world.FirstRequest(), "appleIdToken"), "id-token");
    EXPECT_EQ(Auth::Email(), "apple@x");
  }
}

TEST(LoginTest, SendsTheStoredCredentialsAndStoresTheIdentity) {
  RequestsWorld world;
  Auth::SetEmail("g1@guest");
  Auth::SetPassword("pw-1");
  // Sets a floor other than 1, so that the later check for 1 proves that logging in reset it.
  // Without this line a floor that was 1 already would pass.
  Auth::SetStoreFloor(4);
  int calls = 0;
  world.transport->Enqueue(
      FakeHttpAnswer::Ok(R"({"UserId":5000000123,"Token":"5000000123-mobileguest-t"})"));
  world.RunToEnd(Net::RequestUserLogin([&] { ++calls; }));
  const engine::RecordedHttpRequest& sent = world.FirstRequest();
  EXPECT_EQ(sent.url, "http://api.test/api/v1/mobile/user/login?buildVersion=1.2");
  EXPECT_EQ(FormValue(sent, "email"), "g1@guest");
  EXPECT_EQ(FormValue(sent, "password"), "pw-1");
  // The id is larger than 32 bits can hold. Cut to 32 bits it would read 705032827 (5000000123 -
  // 4294967296), so this check catches a narrowing anywhere between the answer and Auth.
  EXPECT_EQ(Auth::UserId(), 5000000123);
  EXPECT_EQ(Auth::AccessToken(), "5000000123-mobileguest-t");
  EXPECT_EQ(Auth::StoreFloor(), 1);
  EXPECT_TRUE(Auth::IsGuest());
  EXPECT_EQ(calls, 1);
}

// Which outcome logs the player out, per operation; a transport failure never does.
TEST(LoggingOutTest, OutcomesPerOperation) {
  // The start functions receive a pointer to the counter, and the inner [=] copies that pointer.
  // The callback may therefore run in a later frame, after the start function has returned, and
  // still reach the test's own counter.
  struct Operation {
    const char* name;
    std::function<engine::Routine(int*)> start;
    // False only for RequestUserWithWardrobe, which reports such an answer but leaves the player
    // logged in.
    bool undecodable_logs_out;  // an answer of status 200 that cannot be used
  };
  const Operation operations[] = {
      {"RequestUserRegister",
       [](int* calls) { return Net::RequestUserRegister([=] { ++*calls; }); }, true},
      {"RequestUserLogin", [](int* calls) { return Net::RequestUserLogin([=] { ++*calls; }); },
       true},
      {"RequestUser",
       [](int* calls) { return Net::RequestUser([=](model::Shared<model::User>) { ++*calls; }); },
       true},
      {"RequestUserWithWardrobe",
       [](int* calls) {
         return Net::RequestUserWithWardrobe([=](model::Shared<model::User>) { ++*calls; });
       },
       false},
      {"RequestUserWithWardrobeAndStockroom",
       [](int* calls) {
         return Net::RequestUserWithWardrobeAndStockroom(
             [=](model::Shared<model::User>) { ++*calls; });
       },
       true},
  };
  // The logs_out value holds for the strict operations; decoding marks the rows where the
  // operation's own flag can overrule it. The "null" row is valid JSON that yields no object, and
  // it must be treated like text that is not JSON.
  struct Outcome {
    const char* name;
    FakeHttpAnswer answer;
    bool logs_out;  // for an operation whose undecodable answer logs out
    bool decoding;
  };
  const Outcome outcomes[] = {
      {"transport", FakeHttpAnswer::ConnectionError(testing::kConnectText), false, false},
      {"code 1006", FakeHttpAnswer::Status(201, testing::kBody1006), true, false},
      {"not json", FakeHttpAnswer::Ok("<html/>"), true, true},
      {"null", FakeHttpAnswer::Ok("null"), true, true},
  };
  for (const Operation& operation : operations) {
    for (const Outcome& outcome : outcomes) {
      SCOPED_TRACE(std::string(operation.name) + ": " + outcome.name);
      RequestsWorld world;
      int calls = 0;
      world.transport->Enqueue(outcome.answer);
      world.RunToEnd(operation.start(&calls));
      // For "not json" with RequestUserWithWardrobe this is true && (false || false), so no
      // log-out. For "code 1006" decoding is false, so the result is true whatever the operation.
      bool logs_out = outcome.logs_out && (!outcome.decoding || operation.undecodable_logs_out);
      EXPECT_EQ(world.game_manager.log_out_calls(), logs_out ? 1 : 0);
      EXPECT_EQ(calls, 0);
      // Each failure is posted exactly once, whether or not it logs the player out. The lookup
      // uses operation.name, so the names in the table must match the method names in the posts.
      auto posts = world.RemoteLogOf(operation.name);
      // An ASSERT, because the checks below index posts[0]. When it fails it leaves the whole
      // test, and the remaining combinations do not run.
      ASSERT_EQ(posts.size(), 1u);
      // Converted to std::string because comparing two const char pointers would compare
      // addresses, not text.
      if (std::string(outcome.name) == "transport") {
        EXPECT_EQ(posts[0].text, testing::kConnectText);
      }
      if (std::string(outcome.name) == "code 1006") {
        EXPECT_EQ(posts[0].text, testing::kBody1006);
      }
    }
  }
}

// Status 200 alone means success here, even with a body that is not JSON. On status 201 the body
// does matter: code 1006 logs the player out, while an unreadable body is only posted, since it
// yields no code to act on.
TEST(LoggingOutTest, FinishTutorialReadsNoBodyAndReportsAnUnreadableErrorBody) {
  struct Case {
    const char* name;
    FakeHttpAnswer answer;
    int calls;
    int log_outs;
    size_t posts;
  };
  const Case cases[] = {
      {"any 200", FakeHttpAnswer::Ok("<html/>"), 1, 0, 0},
      {"code 1006", FakeHttpAnswer::Status(201, testing::kBody1006), 0, 1, 1},
      {"unreadable error", FakeHttpAnswer::Status(201, "<html/>"), 0, 0, 1},
      {"transport", FakeHttpAnswer::ConnectionError(), 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestsWorld world;
    int calls = 0;
    world.transport->Enqueue(c.answer);
    world.RunToEnd(Net::RequestUserFinishTutorial([&] { ++calls; }));
    EXPECT_EQ(world.FirstRequest().url,
              "http://api.test/api/v1/user/42/tutorial?api_token=tok-abc&buildVersion=1.2");
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(world.game_manager.log_out_calls(), c.log_outs);
    EXPECT_EQ(world.RemoteLogOf("RequestUserFinishTutorial").size(), c.posts);
  }
}

// All three reads ask for the same user address and differ only in the fields parameter, which
// comes before the token in the query.
TEST(PlayerReadTest, AddressesAndCallbacks) {
  struct Case {
    const char* name;
    std::function<engine::Routine(model::Shared<model::User>*)> start;
    std::string url;
  };
  const Case cases[] = {
      {"user", [](auto* out) { return Net::RequestUser([=](auto user) { *out = user; }); },
       "http://api.test/api/v1/user/42?api_token=tok-abc&buildVersion=1.2"},
      {"wardrobe",
       [](auto* out) { return Net::RequestUserWithWardrobe([=](auto user) { *out = user; }); },
       "http://api.test/api/v1/user/42?fields=closet&api_token=tok-abc&buildVersion=1.2"},
      {"stockroom",
       [](auto* out) {
         return Net::RequestUserWithWardrobeAndStockroom([=](auto user) { *out = user; });
       },
       "http://api.test/api/v1/user/42?fields=stockroom,closet&api_token=tok-abc&buildVersion=1.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestsWorld world;
    // Remembered before the run, to show by identity that the world's own Stats object was not
    // swapped.
    auto held_stats = world.records.user->Stats.get();
    model::Shared<model::User> delivered;
    world.transport->Enqueue(FakeHttpAnswer::Ok(testing::kUserJson));
    world.RunToEnd(c.start(&delivered));
    EXPECT_STREQ(world.FirstRequest().verb(), "GET");
    EXPECT_EQ(world.FirstRequest().url, c.url);
    // Stops before the next line would go through an empty pointer if the callback never ran.
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered->Stats->Credit, 7);
    // With a callback nothing is stored.
    EXPECT_EQ(world.records.user->Stats.get(), held_stats);
  }
}

// Without a callback the answer goes into the held player: the user object stays the same, while
// the sections that were asked for are exchanged for new objects.
TEST(PlayerReadTest, WithoutCallbackTheHeldPlayersRecordsAreReplaced) {
  struct Case {
    const char* name;
    std::function<engine::Routine()> start;
    // Whether this read may replace Stockroom; Stats and Wardrobe are replaced in both cases.
    bool stockroom;
  };
  const Case cases[] = {
      {"wardrobe", [] { return Net::RequestUserWithWardrobe(); }, false},
      {"stockroom", [] { return Net::RequestUserWithWardrobeAndStockroom(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestsWorld world;
    auto user = world.records.user;
    auto stats = user->Stats.get();
    auto wardrobe = user->Wardrobe.get();
    auto stockroom = user->Stockroom.get();
    auto avatar = user->Avatar.get();
    auto friends = user->friends;
    int changes = 0;
    // Subscribes to the old Stats object. The count must stay 0 although the credit becomes 9,
    // because the object is replaced and not updated in place; a listener on the old one hears
    // nothing of the new values.
    stats->Change.Subscribe([&](model::GameResourceType, int64_t) { ++changes; });
    // Both cases get the same full answer, so a difference in the outcome comes from the
    // operation. The wardrobe read must ignore the Stockroom section even though it is present.
    world.transport->Enqueue(FakeHttpAnswer::Ok(
        R"({"Stats":{"Credit":9},"Wardrobe":{"Closet":[3,4]},"Stockroom":{"Decorations":[8]},)"
        R"("Avatar":{},"friends":[]})"));
    world.RunToEnd(c.start());
    EXPECT_EQ(world.records.user, user);
    EXPECT_NE(user->Stats.get(), stats);
    EXPECT_EQ(user->Stats->Credit, 9);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(*user->Wardrobe->Closet, (std::vector<int32_t>{3, 4}));
    EXPECT_NE(user->Wardrobe.get(), wardrobe);
    // The pointer comparison is true when the object was exchanged, so it has to equal the flag:
    // false for the wardrobe read, true for the stockroom read.
    EXPECT_EQ(user->Stockroom.get() != stockroom, c.stockroom);
    // Avatar and friends are in the answer too, yet neither read may touch them.
    EXPECT_EQ(user->Avatar.get(), avatar);
    EXPECT_EQ(user->friends, friends);
  }
}

// Unlike the reads above, this operation hands every one of these failures to its error callback
// and does not log out. For the 201 row the post names the status, not the code 2002 in the body.
TEST(ProgressReadTest, EveryFailureCallsErrorAndIsPosted) {
  struct Case {
    const char* name;
    FakeHttpAnswer answer;
    std::string posted_prefix;
  };
  const Case cases[] = {
      {"transport", FakeHttpAnswer::ConnectionError(testing::kConnectText), testing::kConnectText},
      {"status 204", FakeHttpAnswer::Status(204, ""), "Unexpected responseCode 204"},
      {"error body ignored", FakeHttpAnswer::Status(201, testing::kBody2002),
       "Unexpected responseCode 201"},
      {"not json", FakeHttpAnswer::Ok("<html/>"), "The answer has no ChangeResponse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestsWorld world;
    int successes = 0, errors = 0;
    world.transport->Enqueue(c.answer);
    world.RunToEnd(Net::RequestUserProgress([&](auto) { ++successes; }, [&] { ++errors; }));
    // Three more frames after the routine has ended give a late or repeated callback the chance to
    // show; a second error call would make the count 2.
    world.Tick(3);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(world.game_manager.log_out_calls(), 0);
    EXPECT_FALSE(world.game_manager.Maintenance());
    auto posts = world.RemoteLogOf("RequestUserProgress");
    ASSERT_EQ(posts.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with the prefix; otherwise rfind returns npos.
    EXPECT_EQ(posts[0].text.rfind(c.posted_prefix, 0), 0u) << posts[0].text;
  }
}

TEST(ProgressReadTest, DeliversTheChangeWithSoldItems) {
  RequestsWorld world;
  model::Shared<ChangeResponse> answer;
  world.transport->Enqueue(
      FakeHttpAnswer::Ok(R"({"ChangeItems":{"Coins":50},"SoldItems":[11,12]})"));
  // The error callback may be null when the request succeeds.
  world.RunToEnd(Net::RequestUserProgress([&](auto a) { answer = a; }, nullptr));
  EXPECT_STREQ(world.FirstRequest().verb(), "POST");
  EXPECT_EQ(world.FirstRequest().url,
            "http://api.test/api/v1/user/42/progress?api_token=tok-abc&buildVersion=1.2");
  EXPECT_EQ(world.FirstRequest().body, "=");
  // Tests the answer before its member, so an undelivered answer ends the test here and is not
  // dereferenced.
  ASSERT_TRUE(answer && answer->ChangeItems);
  EXPECT_EQ(answer->ChangeItems->Coins, 50);
  EXPECT_EQ(*answer->SoldItems, (std::vector<int64_t>{11, 12}));
}

}  // namespace
}  // namespace game::net
