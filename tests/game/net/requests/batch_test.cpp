// Batch requests against the fake transport: sub-requests, the start-up load frame by frame,
// the scene loads and the purchases' codes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/time/clocks.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "tests/game/net/requests/requests_test_support.h"

namespace game::net {
namespace {

using engine::FakeHttpAnswer;
using model::ServerResponseErrorCode;
using testing::Encoded;
using testing::FormValue;
using testing::RequestIds;
using testing::RequestsWorld;
using testing::SentBatch;

// Setting this as the access token is all that makes the requests treat the user as a guest; no
// other flag is involved.
constexpr char kGuestToken[] = "abc-mobileguest-9";

// A complete start-up answer in which only the game and show parts can be swapped. Relations are
// always included, also for guests, which lets a test show that a guest's load leaves them alone.
std::string StartUpAnswer(std::string game = testing::kGameJson,
                          std::string show = testing::kShowJson) {
  return Encoded({{"game", game},
                  {"user", testing::kUserJson},
                  {"store", testing::kStoreJson},
                  {"relations", testing::kRelationsJson},
                  {"fashionShow", show}});
}

// Counters and not flags, so a callback that runs twice fails the test as well.
struct Outcome {
  int callbacks = 0;
  int failures = 0;
};

class StartUpTest : public ::testing::Test {
 protected:
  // The callbacks write into the fixture through this, so the routine must not outlive the test.
  engine::Routine Load() {
    return Net::RequestGameAndUserAndStore([this] { ++outcome.callbacks; },
                                           [this] { ++outcome.failures; });
  }

  RequestsWorld world;
  Outcome outcome;
};

// A guest's batch leaves out the relations. They come last in the full batch, so the first four
// sub-requests have the same positions in both cases.
TEST_F(StartUpTest, SubRequestsAndAddressDependOnGuest) {
  struct Case {
    std::string token;
    std::vector<std::string> ids;
  };
  for (const Case& c : {Case{"tok-abc", {"game", "user", "store", "fashionShow", "relations"}},
                        Case{kGuestToken, {"game", "user", "store", "fashionShow"}}}) {
    SCOPED_TRACE(c.token);
    Auth::SetAccessToken(c.token);
    // Both cases share the fixture's world, and FirstRequest would otherwise return the request of
    // the first case.
    world.transport->ClearSent();
    // Only what was sent matters here, so a failed connection is the shortest way to end the load.
    world.transport->Enqueue(FakeHttpAnswer::ConnectionError());
    world.RunToEnd(Load());
    const engine::RecordedHttpRequest& sent = world.FirstRequest();
    EXPECT_STREQ(sent.verb(), "POST");
    EXPECT_EQ(sent.url, "http://api.test/api/v1?api_token=" + c.token + "&buildVersion=1.2");
    EXPECT_EQ(FormValue(sent, "encoded"), "true");
    std::vector<BatchRequest> batch = SentBatch(sent);
    EXPECT_EQ(RequestIds(batch), c.ids);
    // Stops the test before the indexing below could run past the end of a short batch.
    ASSERT_GE(batch.size(), 4u);
    EXPECT_EQ(batch[0].relative_url,
              "api/v2/app/android?forceFBAds=false&navSelect=true&buildVersion=1.2");
    EXPECT_EQ(batch[1].relative_url,
              "api/v1/user/42?fields=stockroom,closet,login,sales&buildVersion=1.2");
    EXPECT_EQ(batch[2].relative_url, "api/v1/user/42/store/42/floor/1?buildVersion=1.2");
    EXPECT_EQ(batch[3].relative_url, "api/v1/fashionshow?buildVersion=1.2");
    if (batch.size() == 5) {
      EXPECT_EQ(batch[4].relative_url, "api/v1/user/42/relations?buildVersion=1.2");
    }
    for (const BatchRequest& sub : batch) EXPECT_EQ(sub.method, "GET");
    // The batch form is the only place the sub-requests travel: no token inside.
    EXPECT_EQ(FormValue(sent, "batch")->find(c.token), std::string::npos);
  }
  Auth::SetAccessToken("tok-abc");
}

// The load spreads its decoding over frames, so records change one by one and the game can see a
// new user next to an old store. The callback comes only in the frame that stores the last part.
TEST_F(StartUpTest, DecodesOnePartPerFrameThenRoutes) {
  world.transport->Enqueue(FakeHttpAnswer::Ok(StartUpAnswer()));
  auto old_game = world.records.game;
  auto old_user = world.records.user;
  auto old_store = world.records.store;
  // A value that can't come from the answer: finding 42 at the end proves that the load itself set
  // the store id.
  Auth::SetStoreId(9);
  engine::LogCapture log;
  world.Start(Load());

  // Frame 1 delivers the answer; then game, user, store, relations and show, one per frame.
  struct Expect {
    // Each flag says whether that record has been replaced by the end of the frame. Once set it
    // stays set.
    bool game, user, store, friends, show;
  };
  const Expect expected[] = {
      {false, false, false, false, false},  // 1: answer arrives, the moment is noted
      {false, false, false, false, false},  // 2: envelope
      {true, false, false, false, false},   // 3
      {true, true, false, false, false},    // 4
      {true, true, true, false, false},     // 5
      {true, true, true, true, false},      // 6
      {true, true, true, true, true},       // 7
  };
  for (size_t frame = 0; frame < std::size(expected); ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame + 1));
    world.Tick();
    const Expect& e = expected[frame];
    EXPECT_EQ(world.records.game != old_game, e.game);
    EXPECT_EQ(world.records.user != old_user, e.user);
    EXPECT_EQ(world.records.store != old_store, e.store);
    if (world.records.user != old_user) {
      // The user part brings one friend and the relations part two. The count is therefore 1 in
      // frames 4 and 5, and 2 from frame 6 on.
      EXPECT_EQ(world.records.user->friends->size(), e.friends ? 2u : 1u);
    }
    EXPECT_EQ(world.records.fashion_show != nullptr, e.show);
    EXPECT_EQ(outcome.callbacks, e.show ? 1 : 0);
  }
  EXPECT_EQ(world.records.game->v2CatalogPath, "qlm/msgpack/1650175412.mp.gz");
  EXPECT_EQ(world.records.user->Stats->Experience, 120);
  EXPECT_EQ(world.records.store->Merchandise->count("11"), 1u);
  EXPECT_EQ((*world.records.user->friends)[0]->name, "Nia");
  EXPECT_EQ(world.records.fashion_show->Id, 31);
  EXPECT_EQ(Auth::StoreId(), 42);
  EXPECT_TRUE(log.Contains("RequestGameAndUserAndStore parsed response in: 0"));
  EXPECT_EQ(outcome.failures, 0);
  EXPECT_EQ(world.game_manager.log_out_calls(), 0);
  EXPECT_TRUE(world.RemoteLog().empty());
}

// The answer does hold a relations part with two friends, but a guest's load passes over it, so
// the single friend from the user part remains.
TEST_F(StartUpTest, GuestKeepsTheFriendsTheUserRecordBrought) {
  Auth::SetAccessToken(kGuestToken);
  world.transport->Enqueue(FakeHttpAnswer::Ok(StartUpAnswer()));
  world.RunToEnd(Load());
  ASSERT_EQ(world.records.user->friends->size(), 1u);
  EXPECT_EQ((*world.records.user->friends)[0]->name, "From user");
  EXPECT_EQ(outcome.callbacks, 1);
  Auth::SetAccessToken("tok-abc");
}

// An error record inside one part does not stop the decoding of the others. Afterwards the log-out
// takes the place of both callbacks, so a caller waiting for one or the other gets neither.
TEST_F(StartUpTest, ErrorRecordInAPartLogsOutWithoutRouting) {
  world.transport->Enqueue(
      FakeHttpAnswer::Ok(StartUpAnswer(R"({"error":{"message":"down","code":2002}})")));
  world.RunToEnd(Load());
  EXPECT_TRUE(world.game_manager.Maintenance());
  EXPECT_FALSE(world.game_manager.ForceBuildUpdate());
  EXPECT_EQ(world.game_manager.log_out_calls(), 1);
  // The records are still stored; the log-in scene's routing does not run over the log-out.
  EXPECT_EQ(world.records.user->Stats->Experience, 120);
  EXPECT_EQ(world.records.fashion_show->Id, 31);
  EXPECT_EQ(outcome.callbacks, 0);
  EXPECT_EQ(outcome.failures, 0);
}

// A readable show part that carries an error is not a failed load: the callback runs and the very
// same show object stays in place. A part that can't be read at all fails the load, as the table
// of failures further down shows.
TEST_F(StartUpTest, ShowWithErrorRecordKeepsTheHeldShow) {
  auto held = std::make_shared<model::DictionaryFashionShow>();
  world.records.fashion_show = held;
  world.transport->Enqueue(FakeHttpAnswer::Ok(
      StartUpAnswer(testing::kGameJson, R"({"Error":{"Message":"none","Code":1003}})")));
  world.RunToEnd(Load());
  EXPECT_EQ(world.records.fashion_show, held);
  EXPECT_EQ(outcome.callbacks, 1);
  EXPECT_EQ(world.game_manager.log_out_calls(), 0);
}

TEST_F(StartUpTest, ADeeplyNestedMemberCostsOnlyThatMember) {
  // 300000 levels are enough to exhaust the stack of a reader that calls itself once per level, so
  // the reader has to limit its depth.
  const std::string deep = std::string(300000, '[') + std::string(300000, ']');
  // The depth sits inside Stats, one member of the user part. The user record is still accepted
  // and the parts after it are decoded as usual.
  world.transport->Enqueue(FakeHttpAnswer::Ok(Encoded({{"game", testing::kGameJson},
                                                       {"user", R"({"Stats": )" + deep + "}"},
                                                       {"store", testing::kStoreJson},
                                                       {"relations", testing::kRelationsJson},
                                                       {"fashionShow", testing::kShowJson}})));
  world.RunToEnd(Load());
  EXPECT_EQ(outcome.callbacks, 1);
  EXPECT_EQ(outcome.failures, 0);
  EXPECT_EQ(world.records.fashion_show->Id, 31);
}

// Parts are stored as they are decoded and are not rolled back, so the replaced flags show how far
// each load got. Failures of the exchange itself are posted to the remote log, while an answer
// whose content can't be used is not.
TEST_F(StartUpTest, FailuresAreReportedToTheCaller) {
  struct Case {
    const char* name;
    FakeHttpAnswer answer;
    int failures;
    int log_outs;
    bool game_replaced;
    bool user_replaced;
    size_t remote_logs;
    // Last and with a default, because only the cases that fail at the show part get as far as
    // replacing the store.
    bool store_replaced = false;
  };
  // Game comes before user, so this answer replaces the game record and then fails: game_replaced
  // is true and user_replaced false.
  const std::string no_user = Encoded({{"game", testing::kGameJson},
                                       {"store", testing::kStoreJson},
                                       {"relations", testing::kRelationsJson}});
  // Gets one step further than the answer above: both game and user are replaced before the
  // missing store ends the load.
  const std::string no_store = Encoded({{"game", testing::kGameJson},
                                        {"user", testing::kUserJson},
                                        {"relations", testing::kRelationsJson}});
  const std::string deep = std::string(300000, '[') + std::string(300000, ']');
  // The status decides whether the body counts. A 500 carrying the body with code 2002 is a plain
  // failure with no log-out, while a 201 with an error body logs out and does not call the failure
  // callback.
  const Case cases[] = {
      {"transport", FakeHttpAnswer::ConnectionError(testing::kConnectText), 1, 0, false, false, 1},
      {"deeply nested answer", FakeHttpAnswer::Ok(deep), 1, 0, false, false, 0},
      {"status 500", FakeHttpAnswer::Status(500, testing::kBody2002), 1, 0, false, false, 1},
      {"error status", FakeHttpAnswer::Status(201, testing::kBody1006), 0, 1, false, false, 1},
      {"envelope", FakeHttpAnswer::Ok("<html>busy</html>"), 1, 0, false, false, 0},
      {"bad game", FakeHttpAnswer::Ok(Encoded({{"game", "{\"levelsTable\":\"x\"}"}})), 1, 0, false,
       false, 0},
      {"no user", FakeHttpAnswer::Ok(no_user), 1, 0, true, false, 0},
      {"no store", FakeHttpAnswer::Ok(no_store), 1, 0, true, true, 0},
      // An unreadable show part fails the load and keeps the held show.
      {"empty show", FakeHttpAnswer::Ok(StartUpAnswer(testing::kGameJson, "")), 1, 0, true, true, 0,
       true},
      {"show not JSON", FakeHttpAnswer::Ok(StartUpAnswer(testing::kGameJson, "<html>")), 1, 0, true,
       true, 0, true},
      {"null show", FakeHttpAnswer::Ok(StartUpAnswer(testing::kGameJson, "null")), 1, 0, true, true,
       0, true},
      {"show a list", FakeHttpAnswer::Ok(StartUpAnswer(testing::kGameJson, "[1]")), 1, 0, true,
       true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These hide the fixture's members of the same names, so each case starts with its own records
    // and counts and can't pass on what an earlier case stored.
    RequestsWorld world;
    Outcome outcome;
    auto old_game = world.records.game;
    auto old_user = world.records.user;
    auto old_store = world.records.store;
    // A show must be held beforehand, or a load that wrongly cleared it would go unnoticed.
    auto old_show = std::make_shared<model::DictionaryFashionShow>();
    world.records.fashion_show = old_show;
    world.transport->Enqueue(c.answer);
    world.RunToEnd(
        Net::RequestGameAndUserAndStore([&] { ++outcome.callbacks; }, [&] { ++outcome.failures; }));
    world.Tick(3);  // remote log posts that nobody waits for
    EXPECT_EQ(outcome.failures, c.failures);
    EXPECT_EQ(outcome.callbacks, 0);
    EXPECT_EQ(world.game_manager.log_out_calls(), c.log_outs);
    EXPECT_EQ(world.records.game != old_game, c.game_replaced);
    EXPECT_EQ(world.records.user != old_user, c.user_replaced);
    EXPECT_EQ(world.records.store != old_store, c.store_replaced);
    EXPECT_EQ(world.records.fashion_show, old_show);
    // A failed load may leave old and new records side by side but never a null one, so code that
    // reads them needs no extra check after a failure.
    ASSERT_TRUE(world.records.user && world.records.store && world.records.game);
    EXPECT_EQ(world.RemoteLogOf("RequestGameAndUserAndStore").size(), c.remote_logs);
  }
}

// The clock starts at 10. At 69 the exchange is 59 seconds old and still open, and at 70 it
// reaches the limit of 60 and fails.
TEST(StartUpFailureTest, AServerThatNeverAnswersFailsTheLoadAtTheExchangeLimit) {
  RequestsWorld world;
  auto clock = std::make_shared<engine::ManualMonotonicClock>(10);
  world.transport->SetClock(clock);
  world.transport->Enqueue(FakeHttpAnswer::Never());
  Outcome outcome;
  engine::RoutineHandle handle = world.Start(
      Net::RequestGameAndUserAndStore([&] { ++outcome.callbacks; }, [&] { ++outcome.failures; }));
  // The request has to go out before the clock moves, otherwise the 59 seconds would not count
  // towards its age.
  world.Tick(5);
  clock->Advance(59);
  world.Tick(5);
  EXPECT_EQ(outcome.failures, 0);
  clock->Advance(1);
  // Moving the clock does nothing alone; the transport notices the limit only when frames run.
  world.Tick(3);
  EXPECT_EQ(outcome.failures, 1);
  EXPECT_EQ(outcome.callbacks, 0);
  ASSERT_FALSE(world.transport->sent().empty());
  EXPECT_TRUE(world.transport->sent()[0].timed_out);
  // The failure callback is not the end of the routine's work, so it gets a few more frames before
  // it is checked to have stopped.
  world.Tick(3);
  EXPECT_FALSE(handle.is_running());
}

TEST(StartUpFailureTest, TransportFailurePostsTheClientsErrorText) {
  RequestsWorld world;
  world.transport->Enqueue(FakeHttpAnswer::ConnectionError(testing::kConnectText));
  // Both callbacks may be null, and the failure is still posted.
  world.RunToEnd(Net::RequestGameAndUserAndStore(nullptr, nullptr));
  auto posts = world.RemoteLog();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].text, testing::kConnectText);
}

// ---- scene loads ------------------------------------------------------------------------------

TEST(SceneBatchTest, UserAndStoreSubRequests) {
  struct Case {
    bool is_mall;
    const char* token;
    std::vector<std::string> ids;
  };
  // The two switches are independent: a mall adds slotMachine at the end, and a guest token takes
  // relations away.
  const Case cases[] = {
      {false, "tok-abc", {"user", "store", "relations"}},
      {true, "tok-abc", {"user", "store", "relations", "slotMachine"}},
      {true, kGuestToken, {"user", "store", "slotMachine"}},
      {false, kGuestToken, {"user", "store"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.token) + (c.is_mall ? " mall" : ""));
    RequestsWorld world;
    Auth::SetAccessToken(c.token);
    // Differs from user id 42, so the address shows that the user and the store are filled in from
    // separate values. Floor 3 likewise differs from the usual 1.
    Auth::SetStoreId(900);
    Auth::SetStoreFloor(3);
    world.transport->Enqueue(FakeHttpAnswer::ConnectionError());
    engine::LogCapture log;
    world.RunToEnd(Net::RequestUserAndStore(c.is_mall));
    // The log line carries another name than the method that writes it, which matters when
    // searching a log. 900 is the store id.
    EXPECT_TRUE(log.Contains("RequestUserWithStockroomAndCloset: 900"));
    std::vector<BatchRequest> batch = SentBatch(world.FirstRequest());
    EXPECT_EQ(RequestIds(batch), c.ids);
    // The fields here lack login, which the start-up load does ask for.
    EXPECT_EQ(batch[0].relative_url,
              "api/v1/user/42?fields=stockroom,closet,sales&buildVersion=1.2");
    EXPECT_EQ(batch[1].relative_url, "api/v1/user/42/store/900/floor/3?buildVersion=1.2");
    if (c.is_mall) {
      // The sub-request called slotMachine goes to the fashionmatch address. The answer is matched
      // by the id, not by the path.
      EXPECT_EQ(batch.back().relative_url,
                "api/v1/user/42/store/900/fashionmatch?buildVersion=1.2");
    }
    EXPECT_EQ(FormValue(world.FirstRequest(), "encoded"), "true");
  }
  // Token and floor are static and would carry over into later tests.
  Auth::SetAccessToken("tok-abc");
  Auth::SetStoreFloor(1);
}

TEST(SceneBatchTest, UserAndStoreReplacesRecords) {
  for (bool is_mall : {false, true}) {
    SCOPED_TRACE(is_mall);
    RequestsWorld world;
    // The slotMachine part is in the answer for both runs, so the run without a mall also proves
    // that an unrequested part is ignored.
    world.transport->Enqueue(
        FakeHttpAnswer::Ok(Encoded({{"user", testing::kUserJson},
                                    {"store", testing::kStoreJson},
                                    {"relations", testing::kRelationsJson},
                                    {"slotMachine", testing::kSlotMachineJson}})));
    world.RunToEnd(Net::RequestUserAndStore(is_mall));
    EXPECT_EQ(world.records.user->Stats->Credit, 7);
    EXPECT_EQ(world.records.user->friends->size(), 2u);
    EXPECT_EQ(world.records.store->Merchandise->count("11"), 1u);
    // Without a mall the slot machine is the one the store record brought.
    EXPECT_EQ(world.records.store->SlotMachine->TokensCost, is_mall ? 9 : 3);
    EXPECT_EQ(world.game_manager.log_out_calls(), 0);
  }
}

// All or nothing, unlike the start-up load: when one required record is missing, none of those
// that did arrive is stored. The user is logged out and one post names the problem.
TEST(SceneBatchTest, AnswerWithoutARecordLogsOutAndKeepsTheOldOnes) {
  struct Case {
    const char* name;
    std::function<engine::Routine()> request;
    std::string answer;
  };
  // The first letter of each name selects the expected operation further down, so a new or renamed
  // case must keep to it: p for the plain answers, n for the neighbor, and anything else for the
  // store load.
  const Case cases[] = {
      {"store missing", [] { return Net::RequestUserAndStore(false); },
       Encoded({{"user", testing::kUserJson}, {"relations", testing::kRelationsJson}})},
      {"user missing", [] { return Net::RequestUserAndStore(false); },
       Encoded({{"store", testing::kStoreJson}, {"relations", testing::kRelationsJson}})},
      {"neighbor missing", [] { return Net::RequestUserAndNeighborAndStore(); },
       Encoded({{"user", testing::kUserJson},
                {"store", testing::kStoreJson},
                {"relations", testing::kRelationsJson}})},
      {"plain user missing", [] { return Net::RequestUserAndFashionShow(); },
       R"({"FashionShow":{"Id":3}})"},
      {"plain show missing", [] { return Net::RequestUserAndFashionShow(); },
       std::string(R"({"User":)") + testing::kUserJson + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestsWorld world;
    auto user = world.records.user;
    // Checking the user pointer alone would not do, because the fashion show request keeps the
    // user object and swaps the Stats inside it.
    auto stats = user->Stats.get();
    auto store = world.records.store;
    auto neighbor = world.records.neighbor;
    world.transport->Enqueue(FakeHttpAnswer::Ok(c.answer));
    world.RunToEnd(c.request());
    EXPECT_EQ(world.game_manager.log_out_calls(), 1);
    EXPECT_EQ(world.records.user, user);
    EXPECT_EQ(world.records.user->Stats.get(), stats);
    EXPECT_EQ(world.records.store, store);
    EXPECT_EQ(world.records.neighbor, neighbor);
    EXPECT_EQ(world.records.visited_fashion_show, nullptr);
    std::string operation = c.name[0] == 'p'   ? "RequestUserAndFashionShow"
                            : c.name[0] == 'n' ? "RequestUserAndNeighborAndStore"
                                               : "RequestUserAndStore";
    auto posts = world.RemoteLogOf(operation);
    ASSERT_EQ(posts.size(), 1u);
    // The post has to say that a record was the trouble; the exact wording is left open.
    EXPECT_NE(posts[0].text.find("record"), std::string::npos) << posts[0].text;
  }
}

// An error record in one part and good data in the others: everything is stored first, and then
// the log-out happens.
TEST(SceneBatchTest, UserAndNeighborAndStore) {
  RequestsWorld world;
  Auth::SetAccessToken(kGuestToken);
  // Neighbor and store share the id 77 while the user is 42, so the store address has to combine
  // the user's own id with the visited store.
  Auth::SetNeighborId(77);
  Auth::SetStoreId(77);
  Auth::SetStoreFloor(2);
  world.transport->Enqueue(FakeHttpAnswer::Ok(
      Encoded({{"user", testing::kUserJson},
               {"store", testing::kStoreJson},
               {"relations", testing::kRelationsJson},
               {"neighbor", R"({"Info":{"user_id":77},"Error":{"Message":"x","Code":1006}})"}})));
  world.RunToEnd(Net::RequestUserAndNeighborAndStore());
  std::vector<BatchRequest> batch = SentBatch(world.FirstRequest());
  // Guests send the relations too.
  EXPECT_EQ(RequestIds(batch),
            (std::vector<std::string>{"user", "neighbor", "store", "relations"}));
  // The shortest field list of the scene loads that name fields: neither sales nor login is asked
  // for.
  EXPECT_EQ(batch[0].relative_url, "api/v1/user/42?fields=stockroom,closet&buildVersion=1.2");
  EXPECT_EQ(batch[1].relative_url, "api/v1/neighbor/77?buildVersion=1.2");
  EXPECT_EQ(batch[2].relative_url, "api/v1/user/42/store/77/floor/2?buildVersion=1.2");
  // The neighbour's error record logs out; the records are stored all the same.
  EXPECT_EQ(world.game_manager.log_out_calls(), 1);
  EXPECT_EQ(world.records.neighbor->Info->user_id, 77);
  // Two friends although the token is a guest's, so the relations part is applied here and not
  // only requested.
  EXPECT_EQ(world.records.user->friends->size(), 2u);
  EXPECT_EQ(world.records.store->Merchandise->count("11"), 1u);
  Auth::SetAccessToken("tok-abc");
  Auth::SetStoreFloor(1);
}

// The user object stays and its Stats is exchanged for a new one. Code that holds on to the old
// Stats, or has subscribed to it, is cut off by this request.
TEST(SceneBatchTest, UserAndFashionShowReplacesTheStatsRecordItself) {
  struct Case {
    const char* show;
    bool visited_set;
  };
  // An error record in the show keeps it from being stored, but the Stats from the user part are
  // replaced in both cases.
  for (const Case& c : {Case{R"({"Id":12,"Name":"Prom"})", true},
                        Case{R"({"Id":12,"Error":{"Message":"gone","Code":1003}})", false}}) {
    SCOPED_TRACE(c.show);
    RequestsWorld world;
    Auth::SetFashionShowId(12);
    auto user = world.records.user;
    // After the request this pointer serves only for comparison and must not be read through,
    // since the user may have held the last reference.
    auto old_stats = user->Stats.get();
    int changes = 0;
    old_stats->Change.Subscribe([&](model::GameResourceType, int64_t) { ++changes; });
    // This batch is sent without the encoded field, so its parts are ordinary nested JSON objects,
    // under ids that begin with a capital.
    world.transport->Enqueue(FakeHttpAnswer::Ok(std::string(R"({"User":)") + testing::kUserJson +
                                                R"(,"FashionShow":)" + c.show + "}"));
    world.RunToEnd(Net::RequestUserAndFashionShow());
    const engine::RecordedHttpRequest& sent = world.FirstRequest();
    EXPECT_EQ(FormValue(sent, "encoded"), std::nullopt);
    std::vector<BatchRequest> batch = SentBatch(sent);
    EXPECT_EQ(RequestIds(batch), (std::vector<std::string>{"User", "FashionShow"}));
    EXPECT_EQ(batch[0].relative_url, "api/v1/user/42?buildVersion=1.2");
    EXPECT_EQ(batch[1].relative_url, "api/v1/fashionshow/12?buildVersion=1.2");
    EXPECT_EQ(world.records.user, user);
    EXPECT_NE(user->Stats.get(), old_stats);
    EXPECT_EQ(user->Stats->Credit, 7);
    // No notice is raised although the credit is now 7. A display that listens to Change must
    // subscribe to the new record and read its values itself.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(world.records.visited_fashion_show != nullptr, c.visited_set);
  }
}

// ---- purchases --------------------------------------------------------------------------------

struct BuyCalls {
  // A list, so that a second call or a wrong order shows up. An empty list means the error
  // callback never ran.
  std::vector<int> codes;
  int successes = 0;
  model::Shared<model::User> user;
  std::string recipient;
};

using BuyStarter = std::function<engine::Routine(BuyCalls*)>;

// One purchase method together with what sets it apart from the others, so that a single table of
// answers can be run against all three.
struct BuyOperation {
  const char* name;
  BuyStarter start;
  bool posts_remote_log;
  const char* recipient;
};

std::vector<BuyOperation> BuyOperations() {
  // Makes a callback that writes through a bare pointer, so the BuyCalls must outlive the routine.
  // The tests run the routine to its end before the object leaves scope.
  auto on_success = [](BuyCalls* calls) {
    return [calls](model::Shared<model::User> user, const std::string& recipient) {
      ++calls->successes;
      calls->user = std::move(user);
      calls->recipient = recipient;
    };
  };
  auto on_code = [](BuyCalls* calls) {
    return
        [calls](ServerResponseErrorCode code) { calls->codes.push_back(static_cast<int>(code)); };
  };
  auto look = std::make_shared<model::JsonLookBook>();
  look->userId = "61";
  look->lookBookId = 5;
  // The starters capture by value because they are called after this function has returned. Each
  // copy keeps the look alive through its shared pointer.
  return {
      {"RequestBuyItemAndUsersWardrobe",
       [=](BuyCalls* calls) {
         // The first argument is the recipient. The three operations use 42, 43 and 44, so a
         // recipient mixed up between them would be noticed.
         return Net::RequestBuyItemAndUsersWardrobe("42", "42", 1234, "", on_success(calls),
                                                    on_code(calls));
       },
       true, "42"},
      {"RequestBuyItemFromLookBookAndUsersWardrobe",
       [=](BuyCalls* calls) {
         return Net::RequestBuyItemFromLookBookAndUsersWardrobe("43", 1234, look, on_success(calls),
                                                                on_code(calls));
       },
       false, "43"},
      {"RequestBuyItemFromFashionShowAndUsersWardrobe",
       [=](BuyCalls* calls) {
         return Net::RequestBuyItemFromFashionShowAndUsersWardrobe(
             "44", 1234, 8, 900, on_success(calls), on_code(calls));
       },
       false, "44"},
  };
}

// The caller gets 503 when the exchange fails, 400 when the answer can't be used, and otherwise
// the server's own code. A maintenance log-out replaces the code altogether. In each case there is
// a single outcome: one code, one success or one log-out.
TEST(BuyBatchTest, CodesForEveryOutcome) {
  const std::string user = testing::kUserJson;
  struct Case {
    const char* name;
    // The answers are the same for all three purchases; only the remote log tells the operations
    // apart.
    FakeHttpAnswer answer;
    std::vector<int> codes;
    bool success;
    bool maintenance;
    int log_outs;
    bool failure_text;  // a failure the store purchase posts
  };
  // Code 2002 depends on where it stands. Inside BuyItem it goes to the caller like any other
  // code, with no log-out. In the User part or in an error status it turns on maintenance, logs
  // out and gives the caller nothing. A 404 yields 503 although its body holds 1003, since that
  // body is not consulted. The second BuyItem error has no User part and still reports 2002
  // instead of 400, so BuyItem is judged first.
  const Case cases[] = {
      {"transport",
       FakeHttpAnswer::ConnectionError(testing::kConnectText),
       {503},
       false,
       false,
       0,
       true},
      {"status 404", FakeHttpAnswer::Status(404, testing::kBody1003), {503}, false, false, 0, true},
      {"error status",
       FakeHttpAnswer::Status(201, testing::kBody1003),
       {1003},
       false,
       false,
       0,
       true},
      {"error status 2002",
       FakeHttpAnswer::Status(201, testing::kBody2002),
       {},
       false,
       true,
       1,
       true},
      {"not json", FakeHttpAnswer::Ok("<html/>"), {400}, false, false, 0, true},
      {"buy error",
       FakeHttpAnswer::Ok(R"({"BuyItem":{"Error":{"Code":1003}},"User":)" + user + "}"),
       {1003},
       false,
       false,
       0,
       false},
      {"buy error 2002",
       FakeHttpAnswer::Ok(R"({"BuyItem":{"Error":{"Code":2002}}})"),
       {2002},
       false,
       false,
       0,
       false},
      {"user error 2002",
       FakeHttpAnswer::Ok(R"({"BuyItem":{},"User":{"Error":{"Message":"m","Code":2002}}})"),
       {},
       false,
       true,
       1,
       false},
      {"user error 1006",
       FakeHttpAnswer::Ok(R"({"BuyItem":{},"User":{"Error":{"Message":"m","Code":1006}}})"),
       {1006},
       false,
       false,
       0,
       false},
      {"no BuyItem", FakeHttpAnswer::Ok(R"({"User":)" + user + "}"), {400}, false, false, 0, true},
      {"no User", FakeHttpAnswer::Ok(R"({"BuyItem":{}})"), {400}, false, false, 0, true},
      {"bought",
       FakeHttpAnswer::Ok(R"({"BuyItem":{},"User":)" + user + "}"),
       {},
       true,
       false,
       0,
       false},
  };
  for (const BuyOperation& operation : BuyOperations()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(operation.name) + ": " + c.name);
      // A new world for each pair, as maintenance and the log-out count would otherwise carry over
      // from one case to the next.
      RequestsWorld world;
      BuyCalls calls;
      world.transport->Enqueue(c.answer);
      world.RunToEnd(operation.start(&calls));
      EXPECT_EQ(calls.codes, c.codes);
      EXPECT_EQ(calls.successes, c.success ? 1 : 0);
      EXPECT_EQ(world.game_manager.Maintenance(), c.maintenance);
      EXPECT_EQ(world.game_manager.log_out_calls(), c.log_outs);
      if (c.success) {
        // Stops here on a null user, which the next line would read through.
        ASSERT_TRUE(calls.user);
        EXPECT_EQ(calls.user->Stats->Credit, 7);
        EXPECT_EQ(calls.recipient, operation.recipient);
      }
      // Only the store purchase posts its failures, and waits for the post.
      EXPECT_EQ(world.RemoteLogOf(operation.name).size(),
                operation.posts_remote_log && c.failure_text ? 1u : 0u);
    }
  }
}

// The purchase travels first and the wardrobe second, so the closet that comes back can already
// include the bought item.
TEST(BuyBatchTest, SubRequests) {
  auto look = std::make_shared<model::JsonLookBook>();
  look->userId = "61";
  look->lookBookId = 5;
  struct Case {
    const char* name;
    std::function<engine::Routine()> start;
    std::string buy_url;
  };
  // An empty floor leaves the parameter out, while "2" appends it after the build version. The
  // look book address holds the look's owner, 61, in its path and names the recipient, 43, in the
  // query; the other purchases put the recipient in the path.
  const Case cases[] = {
      {"store, no floor",
       [] { return Net::RequestBuyItemAndUsersWardrobe("42", "42", 1234, "", nullptr, nullptr); },
       "api/v1/user/42/store/42/item/1234?buildVersion=1.2"},
      {"store, floor 2",
       [] { return Net::RequestBuyItemAndUsersWardrobe("50", "77", 1234, "2", nullptr, nullptr); },
       "api/v1/user/50/store/77/item/1234?buildVersion=1.2&floor=2"},
      {"look book",
       [look] {
         return Net::RequestBuyItemFromLookBookAndUsersWardrobe("43", 1234, look, nullptr, nullptr);
       },
       "api/v2/user/61/lookbook/5/item/1234?itemRecipientId=43&buildVersion=1.2"},
      {"fashion show",
       [] {
         return Net::RequestBuyItemFromFashionShowAndUsersWardrobe("44", 1234, 8, 900, nullptr,
                                                                   nullptr);
       },
       "api/v1/user/44/fashionshow/8/entry/900/item/1234?buildVersion=1.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestsWorld world;
    // The addresses are all that is checked, so no real answer is needed.
    world.transport->Enqueue(FakeHttpAnswer::ConnectionError());
    world.RunToEnd(c.start());
    const engine::RecordedHttpRequest& sent = world.FirstRequest();
    EXPECT_EQ(sent.url, "http://api.test/api/v1?api_token=tok-abc&buildVersion=1.2");
    EXPECT_EQ(FormValue(sent, "encoded"), std::nullopt);
    std::vector<BatchRequest> batch = SentBatch(sent);
    // Guards the two indexes below.
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0].method, "POST");
    EXPECT_EQ(batch[0].request_id, "BuyItem");
    EXPECT_EQ(batch[0].relative_url, c.buy_url);
    EXPECT_EQ(batch[1].method, "GET");
    EXPECT_EQ(batch[1].request_id, "User");
    // The wardrobe is always that of user 42, also when the item goes to 50, 43 or 44. After a
    // gift the success callback therefore still receives the buyer's record, next to the
    // recipient's id.
    EXPECT_EQ(batch[1].relative_url, "api/v1/user/42?fields=closet&buildVersion=1.2");
  }
}

// The address needs the look's owner and id, so without a look there is nothing to send. The
// caller still gets its one code, the same 400 as for an unusable answer.
TEST(BuyBatchTest, LookBookPurchaseWithoutALookFailsAtOnce) {
  RequestsWorld world;
  BuyCalls calls;
  world.RunToEnd(Net::RequestBuyItemFromLookBookAndUsersWardrobe(
      "43", 1, nullptr, nullptr,
      [&](ServerResponseErrorCode code) { calls.codes.push_back(static_cast<int>(code)); }));
  EXPECT_EQ(calls.codes, std::vector<int>{400});
  // No answer was queued for this test, and none is needed, because the request ends before
  // reaching the transport.
  EXPECT_TRUE(world.Requests().empty());
}

}  // namespace
}  // namespace game::net
