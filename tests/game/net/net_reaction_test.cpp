// The error-code reaction, the readers' reports, and how an operation's routine ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/http/http_request.h"
#include "game/net/answers.h"
#include "game/net/net.h"
#include "tests/support/net_world.h"

namespace game::net {
namespace {

using engine::FakeHttpAnswer;
using model::ServerResponseErrorCode;
using testing::NetWorld;

// Calls the reaction directly, without a frame, to pin down its order of precedence. Each row gets
// a new world, so log-outs and flags start from zero.
TEST(ErrorCodeReaction, CodeAndCallbacksDecideWhatRuns) {
  struct Case {
    int code;
    bool plain_given;
    bool code_given;
    int plain_calls;
    std::vector<int> code_calls;
    int log_outs;
    bool force_update;
    bool maintenance;
  };
  // 2001 and 2002 win over any callback. For other codes the code callback goes before the plain
  // one, and only one of them runs. With neither given the player is logged out, as in the row
  // {1003, false, false}.
  const std::vector<Case> cases = {
      {2001, true, true, 0, {}, 1, true, false},    {2002, true, true, 0, {}, 1, false, true},
      {2002, false, false, 0, {}, 1, false, true},  {1003, true, true, 0, {1003}, 0, false, false},
      {1003, true, false, 1, {}, 0, false, false},  {1003, false, true, 0, {1003}, 0, false, false},
      {1003, false, false, 0, {}, 1, false, false}, {0, true, false, 1, {}, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.plain_given ? " plain" : "") +
                 (c.code_given ? " code" : ""));
    NetWorld world;
    int plain_calls = 0;
    std::vector<int> code_calls;
    // Left empty when the row gives no callback, which is how the reaction learns that there is
    // none.
    ErrorCallback plain;
    CodeCallback with_code;
    if (c.plain_given) plain = [&] { ++plain_calls; };
    if (c.code_given) {
      with_code = [&](ServerResponseErrorCode code) {
        code_calls.push_back(static_cast<int>(code));
      };
    }
    // For 1003 the pieces join to {"error":{"message":"x","code":1003}}. The keys are lower case
    // here and capitalised in the frame test, so the reader must accept both.
    Net::ReactOnServerResponseErrorMessage(
        R"({"error":{"message":"x","code":)" + std::to_string(c.code) + "}}", plain, with_code);
    EXPECT_EQ(plain_calls, c.plain_calls);
    EXPECT_EQ(code_calls, c.code_calls);
    EXPECT_EQ(world.game_manager.log_out_calls(), c.log_outs);
    EXPECT_EQ(world.game_manager.ForceBuildUpdate(), c.force_update);
    EXPECT_EQ(world.game_manager.Maintenance(), c.maintenance);
  }
}

TEST(ErrorCodeReaction, UnreadableErrorBodiesAreLoggedAndThrown) {
  // Four ways to have no error record: text that is not JSON, an object without the member, a null
  // member, and an array where an object is expected.
  for (const std::string body : {"not json", "{}", R"({"Error":null})", "[1,2]"}) {
    SCOPED_TRACE(body);
    NetWorld world;
    engine::LogCapture log;
    int calls = 0;
    EXPECT_THROW(Net::ReactOnServerResponseErrorMessage(
                     body, [&] { ++calls; }, nullptr),
                 DecodingError);
    // The exception leaves before any reaction, so neither the callback nor a log-out happens, and
    // exactly one error line is written.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(world.game_manager.log_out_calls(), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::kError), 1u);
  }
}

TEST(GeneralReader, MemberThatCannotBeReadCostsOnlyThatMember) {
  NetWorld world;
  // Gives the reader's own report an answer, since this test sets no route for the log.
  world.transport->SetFallback(FakeHttpAnswer::Ok());
  // Coins holds text where a number belongs. It falls back to 0 while its neighbour Credit is
  // still read as 5, and the lower-case "changeitems" finds its member all the same.
  auto answer = Net::ReadGeneral<ChangeResponse>(
      R"({"changeitems":{"Coins":"secret-value","Credit":5},"SoldItems":[1,2]})");
  ASSERT_TRUE(answer);
  ASSERT_TRUE(answer->ChangeItems);
  EXPECT_EQ(answer->ChangeItems->Coins, 0);
  EXPECT_EQ(answer->ChangeItems->Credit, 5);
  EXPECT_EQ(*answer->SoldItems.get(), (std::vector<int64_t>{1, 2}));
  std::vector<NetWorld::LogPost> posts = world.RemoteLog();
  ASSERT_EQ(posts.size(), 1u);
  // The reader does not know which operation called it, so the method is empty.
  EXPECT_EQ(posts[0].method, "");
  EXPECT_TRUE(posts[0].text.starts_with("ERROR IN JSON! Cannot deserialize user. "));
  // The report must not repeat the player's data that could not be read.
  EXPECT_EQ(posts[0].text.find("secret-value"), std::string::npos);
}

TEST(GeneralReader, WhollyUnreadableTextGivesNoRecordAfterOneReport) {
  NetWorld world;
  world.transport->SetFallback(FakeHttpAnswer::Ok());
  // The general reader reports and returns null, leaving the caller to decide through Require. The
  // strict reader below throws instead.
  EXPECT_EQ(Net::ReadGeneral<ChangeResponse>("{oops"), nullptr);
  EXPECT_EQ(world.RemoteLog().size(), 1u);
  EXPECT_THROW(Net::ReadStrict<JsonRequestedUserDataResponse>("{oops"), engine::json::JsonError);
  EXPECT_EQ(world.RemoteLog().size(), 1u);  // the strict reader reports nothing itself
}

// Takes the frame from the caller so that a test can set options before the start. The frame has
// to outlive the routine. Only the error callback counts; the success handler merely decodes.
engine::Routine FrameWithOptions(RequestFrame* frame, int* calls) {
  frame->OnError([calls] { ++*calls; });
  co_await frame->Run(engine::HttpRequest::PostForm(frame->ApiUrl(UrlManager::UserCoinBalance),
                                                    Net::OneEmptyField()),
                      [](const std::string& body) {
                        Net::Require(Net::ReadGeneral<ChangeResponse>(body), "ChangeResponse");
                      });
}

// Each block has its own world and closes it before the next begins, so posts and log-outs are
// counted separately.
TEST(RequestFrameOptions, OperationsAdjustTheirVariant) {
  {
    SCOPED_TRACE("transport failure called back but not posted");
    NetWorld world;
    world.transport->Route("/coinbalance", FakeHttpAnswer::ConnectionError());
    RequestFrame frame("RequestRestockGoodOnFurniture", FailureVariant::kReported);
    // Switches off the post but not the callback: the error still reaches the operation once, and
    // the log stays empty.
    frame.SetPostTransportFailure(false);
    int calls = 0;
    world.TickUntilDone(world.Start(FrameWithOptions(&frame, &calls)));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(world.RemoteLog().empty());
  }
  {
    SCOPED_TRACE("decoding failure that does not log out, message then ', ' and origin");
    NetWorld world;
    // Valid JSON that yields no record, so the failure comes from Require and not from the parser.
    world.transport->Route("/coinbalance", FakeHttpAnswer::Ok("null"));
    world.transport->Route("/app/log", FakeHttpAnswer::Ok());
    engine::LogCapture log;
    RequestFrame frame("RequestUserWithWardrobe", FailureVariant::kLoggingOut);
    // The setters return the frame and can be chained. kLoggingOut would normally log out on a
    // decoding failure; this takes that away.
    frame.SetDecodeFailureLogsOut(false).SetDecodeFailureText(
        DecodeFailureText::kMessageCommaOrigin);
    int calls = 0;
    world.TickUntilDone(world.Start(FrameWithOptions(&frame, &calls)));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(world.game_manager.log_out_calls(), 0);
    std::vector<NetWorld::LogPost> posts = world.RemoteLog();
    // Guards back() below. Only the last post is compared, because the reader may have posted
    // before the frame.
    ASSERT_FALSE(posts.empty());
    // The origin brings its own three spaces, so after the added ", " four spaces follow the
    // comma.
    EXPECT_EQ(posts.back().text,
              "The answer has no ChangeResponse,    at Net.RequestUserWithWardrobe (decoding the "
              "answer)");
    EXPECT_TRUE(log.Contains(engine::LogLevel::kError, "The answer has no ChangeResponse"));
  }
  {
    SCOPED_TRACE("with code posting its failures, awaited");
    NetWorld world;
    world.transport->Route("/coinbalance", FakeHttpAnswer::ConnectionError("refused"));
    // Two frames of delay make the wait visible: the routine is still running after the first
    // tick.
    world.transport->Route("/app/log", FakeHttpAnswer::Ok("", 2));
    RequestFrame frame("RequestBuyItemAndUsersWardrobe", FailureVariant::kWithCode);
    std::vector<int> codes;
    frame.OnCode([&](ServerResponseErrorCode code) { codes.push_back(static_cast<int>(code)); });
    frame.SetRemoteLogAwaited(true);
    int calls = 0;
    engine::RoutineHandle handle = world.Start(FrameWithOptions(&frame, &calls));
    world.Tick();
    EXPECT_TRUE(handle.is_running());
    world.TickUntilDone(handle);
    // A failed connection has no server code, so the callback receives 503, while the post carries
    // the transport's own text.
    EXPECT_EQ(codes, std::vector<int>{503});
    // FrameWithOptions registers the plain callback too, and this variant leaves it alone.
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(world.RemoteLog().size(), 1u);
    EXPECT_EQ(world.RemoteLog()[0].text, "refused");
  }
}

// Success and error add to the same counter, so 0 afterwards means that neither callback ran.
engine::Routine CountingOperation(int* callbacks) {
  RequestFrame frame("RequestTest", FailureVariant::kReported);
  frame.OnError([callbacks] { ++*callbacks; });
  co_await frame.Run(engine::HttpRequest::Get(frame.ApiUrl(UrlManager::User)),
                     [callbacks](const std::string&) { ++*callbacks; });
}

TEST(RequestFrameLifetime, StoppingTheRoutineAbandonsTheExchange) {
  NetWorld world;
  // The answer is due after five frames, so the exchange is still open when the routine is stopped
  // after one.
  world.transport->Route("/user/42", FakeHttpAnswer::Ok("{}", 5));
  int callbacks = 0;
  engine::RoutineHandle handle = world.Start(CountingOperation(&callbacks));
  world.Tick();
  EXPECT_EQ(world.transport->in_flight(), 1u);
  world.engine_.routines().Stop(handle);
  // Eight frames reach past the moment the answer was due, so a late callback would have shown by
  // now.
  world.Tick(8);
  EXPECT_EQ(world.transport->in_flight(), 0u);
  EXPECT_EQ(callbacks, 0);
  EXPECT_TRUE(world.RemoteLog().empty());
}

TEST(RequestFrameLifetime, FinishedDownloadingHidesTheFaderOnlyWithAnOwner) {
  {
    NetWorld world;
    Net::FinishedDownloading();
    EXPECT_EQ(world.game_manager.hide_fading_calls(), 1);
  }
  // The world of the block above has been destroyed, and with it the link to its game manager.
  // This check makes sure the next call really runs without an owner.
  EXPECT_EQ(GameManagerLink::Current(), nullptr);
  Net::FinishedDownloading();  // nothing to call, nothing happens
}

}  // namespace
}  // namespace game::net
