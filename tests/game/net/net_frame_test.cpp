// The seven failure-handling variants against every kind of outcome, through one request frame.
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
using testing::NetWorld;

// Tallies what one TestOperation run called back. The routine writes through a pointer, so the
// object has to outlive the routine; the table test declares it before the start and reads it only
// after the routine has ended.
struct Calls {
  int success = 0;
  int error = 0;
  std::vector<int> codes;
};

// A coin-balance-like operation: form POST, answer read as ChangeResponse where the variant
// decodes at all.
engine::Routine TestOperation(FailureVariant variant, Calls* calls) {
  // The frame is a local of the coroutine, so it stays alive across the co_await below. Its
  // callbacks capture the pointer by value, not a reference to a local.
  RequestFrame frame("RequestTest", variant);
  frame.OnError([calls] { ++calls->error; });
  // A kWithCode operation registers both callbacks. Its rows can therefore show that the plain one
  // stays at 0 calls while the code arrives here.
  if (variant == FailureVariant::kWithCode) {
    frame.OnCode([calls](model::ServerResponseErrorCode code) {
      calls->codes.push_back(static_cast<int>(code));
    });
  }
  // These two variants do not look at the body. An unexamined operation runs its handler even
  // after a 404 or a 201 with HTML, where a decode would stop it before it could count.
  bool decodes = variant != FailureVariant::kUnexamined && variant != FailureVariant::kSilent;
  co_await frame.Run(engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::UserCoinBalance),
                                                   Net::OneEmptyField()),
                     [calls, decodes](const std::string& body) {
                       // The decode comes before the count, so a body without a ChangeResponse
                       // leaves success at 0, as the k200NotJson rows expect.
                       if (decodes)
                         Net::Require(Net::ReadGeneral<ChangeResponse>(body), "ChangeResponse");
                       ++calls->success;
                     });
}

// Each name gives the HTTP status and then what the body holds. Describe prints the position as a
// number, so k201NotJson shows up as "outcome 6"; a new value in the middle shifts the later
// numbers.
enum class Outcome {
  kTransport,
  k404,
  k500,
  k201Code2001,
  k201Code2002,
  k201Code1003,
  k201NotJson,
  k200NotJson,
  k200Good,
};

// Where the frame reads an error body, 2001 ends in a forced update and 2002 in maintenance, both
// with a log-out, while 1003 is an ordinary error left to the variant's own handling.
constexpr char kBody2001[] = R"({"Error":{"Message":"update","Code":2001}})";
constexpr char kBody2002[] = R"({"Error":{"Message":"down","Code":2002}})";
constexpr char kBody1003[] = R"({"Error":{"Message":"coins","Code":1003}})";
// Given to the fake answer as its error text and expected back word for word in the remote log.
constexpr char kConnect[] = "Cannot connect to destination host";

// Turns a row's outcome into the fake answer for the coin-balance route. The bodies are chosen so
// that reading one at the wrong moment changes a flag or a count that the table checks.
FakeHttpAnswer AnswerFor(Outcome outcome) {
  switch (outcome) {
    case Outcome::kTransport:
      return FakeHttpAnswer::ConnectionError(kConnect);
    case Outcome::k404:
      // The body would force an update if anyone read it.
      return FakeHttpAnswer::Status(404, kBody2001);
    // As with the 404, the body is bait: reading it would switch maintenance on, and the k500 rows
    // expect that flag to be false.
    case Outcome::k500:
      return FakeHttpAnswer::Status(500, kBody2002);
    case Outcome::k201Code2001:
      return FakeHttpAnswer::Status(201, kBody2001);
    case Outcome::k201Code2002:
      return FakeHttpAnswer::Status(201, kBody2002);
    case Outcome::k201Code1003:
      return FakeHttpAnswer::Status(201, kBody1003);
    case Outcome::k201NotJson:
      return FakeHttpAnswer::Status(201, "<html>oops</html>");
    // The same HTML as under 201, but here the success handler meets it and not the error-body
    // reader. The rows tell the two apart by their texts, kNoRecord here and kNotJson there.
    case Outcome::k200NotJson:
      return FakeHttpAnswer::Ok("<html>oops</html>");
    case Outcome::k200Good:
      return FakeHttpAnswer::Ok(R"({"ChangeItems":{"Coins":7},"SoldItems":[3]})");
  }
  // Each listed outcome returns above, so only a value without its own case gets here.
  return FakeHttpAnswer::Never();
}

// A remote log entry: the text before "(Method: ...)" (a trailing '*' matches a prefix).
struct Post {
  // Empty for a post made by the JSON reader, and the operation's name for one made by the frame.
  std::string method;
  std::string text;
};

// One row: the first two fields are the input, the rest is what must be seen afterwards. Rows are
// filled by position, so swapping two fields of the same type, such as force_update and
// maintenance, would still compile and silently change what the rows mean.
struct Case {
  FailureVariant variant;
  Outcome outcome;
  int success = 0;
  int error = 0;
  // What the code callback received, in order. The kWithCode rows expect 503 when the transport, a
  // 404 or a 500 fails, 400 when a body cannot be read, and the server's own code otherwise, such
  // as 1003.
  std::vector<int> codes;
  bool force_update = false;
  bool maintenance = false;
  // A count and not a flag, so that logging out twice for one failure would fail the row.
  int log_outs = 0;
  // In sending order: where the reader and the frame both report, the reader's entry comes first.
  std::vector<Post> posts;
  bool awaited = false;  // the routine ends only after the last post was answered
};

// The star ends the comparison after the fixed words, so the details that follow may vary.
const std::string kJson = "ERROR IN JSON! Cannot deserialize user. *";
const std::string kNoRecord = "The answer has no ChangeResponse";
const std::string kNotJson = "The error answer could not be read as JSON";
// The three leading spaces are part of the text. Joined to kNoRecord without a separator it reads
// "The answer has no ChangeResponse   at Net.RequestTest (decoding the answer)".
const std::string kAtAnswer = "   at Net.RequestTest (decoding the answer)";
const std::string kAtErrorBody = "   at Net.RequestTest (reading the error body)";
// Taken from the engine's own function, so these rows follow its wording; the loopback test spells
// the 404 and 500 lines out. The name does not clash with Outcome::k404, which is scoped to its
// enum.
const std::string k404 = engine::HttpStatusLine(404);
const std::string k500 = engine::HttpStatusLine(500);

using V = FailureVariant;
using O = Outcome;

// Builds the table on call, from inside the test, when the strings above have already been
// initialised. Five variants list all nine outcomes, while kUnexamined and kSilent list a
// selection.
std::vector<Case> Cases() {
  // Has to match the name TestOperation gives its frame, which also appears inside kAtAnswer and
  // kAtErrorBody.
  const std::string op = "RequestTest";
  return {
      // reported
      {V::kReported, O::kTransport, 0, 1, {}, false, false, 0, {{op, kConnect}}, true},
      {V::kReported, O::k404, 0, 1, {}, false, false, 0, {{op, k404}}, true},
      {V::kReported, O::k500, 0, 1, {}, false, false, 0, {{op, k500}}, true},
      {V::kReported, O::k201Code2001, 0, 0, {}, true, false, 1, {{op, kBody2001}}, true},
      {V::kReported, O::k201Code2002, 0, 0, {}, false, true, 1, {{op, kBody2002}}, true},
      {V::kReported, O::k201Code1003, 0, 1, {}, false, false, 0, {{op, kBody1003}}, true},
      {V::kReported,
       O::k201NotJson,
       0,
       1,
       {},
       false,
       false,
       0,
       {{"", kJson}, {op, kNotJson}},
       true},
      {V::kReported,
       O::k200NotJson,
       0,
       1,
       {},
       false,
       false,
       0,
       {{"", kJson}, {op, kNoRecord}},
       true},
      {V::kReported, O::k200Good, 1, 0, {}, false, false, 0, {}, false},
      // logging out: no callback ever runs
      {V::kLoggingOut, O::kTransport, 0, 0, {}, false, false, 0, {{op, kConnect}}, true},
      {V::kLoggingOut, O::k404, 0, 0, {}, false, false, 0, {{op, k404}}, true},
      {V::kLoggingOut, O::k500, 0, 0, {}, false, false, 0, {{op, k500}}, true},
      {V::kLoggingOut, O::k201Code2001, 0, 0, {}, true, false, 1, {{op, kBody2001}}, true},
      {V::kLoggingOut, O::k201Code2002, 0, 0, {}, false, true, 1, {{op, kBody2002}}, true},
      {V::kLoggingOut, O::k201Code1003, 0, 0, {}, false, false, 1, {{op, kBody1003}}, true},
      {V::kLoggingOut,
       O::k201NotJson,
       0,
       0,
       {},
       false,
       false,
       1,
       {{"", kJson}, {op, kNotJson + kAtErrorBody}},
       true},
      {V::kLoggingOut,
       O::k200NotJson,
       0,
       0,
       {},
       false,
       false,
       1,
       {{"", kJson}, {op, kNoRecord + kAtAnswer}},
       true},
      {V::kLoggingOut, O::k200Good, 1, 0, {}, false, false, 0, {}, false},
      // with code: the plain error callback is never used
      {V::kWithCode, O::kTransport, 0, 0, {503}, false, false, 0, {}, false},
      {V::kWithCode, O::k404, 0, 0, {503}, false, false, 0, {}, false},
      {V::kWithCode, O::k500, 0, 0, {503}, false, false, 0, {}, false},
      {V::kWithCode, O::k201Code2001, 0, 0, {}, true, false, 1, {}, false},
      {V::kWithCode, O::k201Code2002, 0, 0, {}, false, true, 1, {}, false},
      {V::kWithCode, O::k201Code1003, 0, 0, {1003}, false, false, 0, {}, false},
      {V::kWithCode, O::k201NotJson, 0, 0, {400}, false, false, 0, {{"", kJson}}, false},
      {V::kWithCode, O::k200NotJson, 0, 0, {400}, false, false, 0, {{"", kJson}}, false},
      {V::kWithCode, O::k200Good, 1, 0, {}, false, false, 0, {}, false},
      // caller-handled: the error body is never read, so no code has any effect
      {V::kCallerHandled, O::kTransport, 0, 1, {}, false, false, 0, {}, false},
      {V::kCallerHandled, O::k404, 0, 1, {}, false, false, 0, {}, false},
      {V::kCallerHandled, O::k500, 0, 1, {}, false, false, 0, {}, false},
      {V::kCallerHandled, O::k201Code2001, 0, 1, {}, false, false, 0, {}, false},
      {V::kCallerHandled, O::k201Code2002, 0, 1, {}, false, false, 0, {}, false},
      {V::kCallerHandled, O::k201Code1003, 0, 1, {}, false, false, 0, {}, false},
      {V::kCallerHandled, O::k201NotJson, 0, 1, {}, false, false, 0, {}, false},
      {V::kCallerHandled,
       O::k200NotJson,
       0,
       1,
       {},
       false,
       false,
       0,
       {{"", kJson}, {op, "m: " + kNoRecord + ", s: " + kAtAnswer}},
       false},
      {V::kCallerHandled, O::k200Good, 1, 0, {}, false, false, 0, {}, false},
      // fully reported
      {V::kFullyReported, O::kTransport, 0, 1, {}, false, false, 0, {{op, kConnect}}, false},
      {V::kFullyReported, O::k404, 0, 1, {}, false, false, 0, {{op, k404}}, false},
      {V::kFullyReported, O::k500, 0, 1, {}, false, false, 0, {{op, k500}}, false},
      {V::kFullyReported,
       O::k201Code2001,
       0,
       1,
       {},
       false,
       false,
       0,
       {{op, "Unexpected responseCode 201"}},
       false},
      {V::kFullyReported,
       O::k201Code2002,
       0,
       1,
       {},
       false,
       false,
       0,
       {{op, "Unexpected responseCode 201"}},
       false},
      {V::kFullyReported,
       O::k201Code1003,
       0,
       1,
       {},
       false,
       false,
       0,
       {{op, "Unexpected responseCode 201"}},
       false},
      {V::kFullyReported,
       O::k201NotJson,
       0,
       1,
       {},
       false,
       false,
       0,
       {{op, "Unexpected responseCode 201"}},
       false},
      {V::kFullyReported,
       O::k200NotJson,
       0,
       1,
       {},
       false,
       false,
       0,
       {{"", kJson}, {op, kNoRecord + kAtAnswer}},
       false},
      {V::kFullyReported, O::k200Good, 1, 0, {}, false, false, 0, {}, false},
      // unexamined: the handler runs once whatever happened
      {V::kUnexamined, O::kTransport, 1, 0, {}, false, false, 0, {}, false},
      {V::kUnexamined, O::k404, 1, 0, {}, false, false, 0, {}, false},
      {V::kUnexamined, O::k201Code2001, 1, 0, {}, false, false, 0, {}, false},
      {V::kUnexamined, O::k201NotJson, 1, 0, {}, false, false, 0, {}, false},
      {V::kUnexamined, O::k200Good, 1, 0, {}, false, false, 0, {}, false},
      // silent: only a success is heard of
      {V::kSilent, O::kTransport, 0, 0, {}, false, false, 0, {}, false},
      {V::kSilent, O::k404, 0, 0, {}, false, false, 0, {}, false},
      {V::kSilent, O::k201Code2001, 0, 0, {}, false, false, 0, {}, false},
      {V::kSilent, O::k201Code2002, 0, 0, {}, false, false, 0, {}, false},
      {V::kSilent, O::k201NotJson, 0, 0, {}, false, false, 0, {}, false},
      {V::kSilent, O::k200Good, 1, 0, {}, false, false, 0, {}, false},
  };
}

// Names the row in a failure message by enum positions, for example "outcome 2" for k500.
std::string Describe(const Case& c) {
  return "variant " + std::to_string(static_cast<int>(c.variant)) + ", outcome " +
         std::to_string(static_cast<int>(c.outcome));
}

TEST(RequestFrameTable, EveryVariantAgainstEveryOutcome) {
  // A late log answer makes waiting visible: an operation that waits for its post is still running
  // after the first tick, and one that does not has already ended.
  constexpr int kLogAnswerFrames = 3;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(Describe(c));
    engine::LogCapture log;
    NetWorld world;
    // Routes are set before the routine starts. The world is new for each row, so flags, log-outs
    // and posts do not carry over.
    world.transport->Route("/coinbalance", AnswerFor(c.outcome));
    world.transport->Route("/app/log", FakeHttpAnswer::Ok("", kLogAnswerFrames));
    Calls calls;
    engine::RoutineHandle handle = world.Start(TestOperation(c.variant, &calls));

    world.Tick();  // the answer arrives in this frame
    // Has to be read before TickUntilDone, which runs the routine to its end and so hides whether
    // it waited.
    bool ran_on = handle.is_running();
    int frames = world.TickUntilDone(handle);
    // A negative count means the routine was still running when ticking gave up. ASSERT leaves the
    // whole test, so later rows are not tried.
    ASSERT_GE(frames, 0) << "the routine never ended";
    EXPECT_EQ(ran_on, c.awaited) << "whether the routine waited for its remote log";
    if (c.awaited) {
      // Exactly three frames after the tick that brought the answer, even in rows with two posts:
      // the reader's post adds no wait of its own.
      EXPECT_EQ(frames, kLogAnswerFrames);
    }

    EXPECT_EQ(calls.success, c.success);
    EXPECT_EQ(calls.error, c.error);
    EXPECT_EQ(calls.codes, c.codes);
    EXPECT_EQ(world.game_manager.ForceBuildUpdate(), c.force_update);
    EXPECT_EQ(world.game_manager.Maintenance(), c.maintenance);
    EXPECT_EQ(world.game_manager.log_out_calls(), c.log_outs);

    std::vector<NetWorld::LogPost> posts = world.RemoteLog();
    // Stops here on a different count, because the loop below indexes c.posts with positions from
    // the other list.
    ASSERT_EQ(posts.size(), c.posts.size());
    for (size_t i = 0; i < posts.size(); ++i) {
      SCOPED_TRACE("post " + std::to_string(i));
      EXPECT_EQ(posts[i].method, c.posts[i].method);
      EXPECT_EQ(posts[i].user, "42");
      const std::string& expected = c.posts[i].text;
      // The emptiness check comes first because back() on an empty string is undefined. For a
      // pattern the star is cut off and the remainder compared as a prefix.
      if (!expected.empty() && expected.back() == '*') {
        EXPECT_TRUE(posts[i].text.starts_with(expected.substr(0, expected.size() - 1)))
            << posts[i].text;
      } else {
        EXPECT_EQ(posts[i].text, expected);
      }
    }
    // Run-long posts are not the operation's: they go on after it, on the owner.
    world.Tick(kLogAnswerFrames + 1);
    // Four frames, one more than the log's delay, give posts still waiting at the routine's end
    // time to be answered and their routines time to finish.
    EXPECT_EQ(world.game_manager.run_long_routines_running(), 0u);
  }
}

}  // namespace
}  // namespace game::net
