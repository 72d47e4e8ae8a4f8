/*
 * Checks HttpRequest and HttpClient without a network, with FakeHttpTransport in the place of the
 * server. A test first scripts answers, queued with Enqueue or tied to a path with Route, then
 * sends, then runs engine frames until the answer is due. SendAndRecord copies the result into a
 * Probe when its routine goes on, together with the frame numbers, so a test can check what
 * arrived and when. The fake also records the requests it was given, which the tests on forms,
 * abandonment and time limits read back.
 */
#include "engine/http/http_request.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/http/fake_http_transport.h"
#include "engine/http/http_client.h"
#include "engine/time/clocks.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// A power of two, so the step is exact in binary and adding it up brings no rounding error.
constexpr float kFrame = 1.0f / 32.0f;

// Filled in by SendAndRecord. The defaults stand until the routine goes on, so an untouched probe
// means that it is still waiting.
struct Probe {
  uint64_t sent_frame = 0;
  uint64_t resumed_frame = 0;
  bool resumed = false;
  HttpOutcome outcome = HttpOutcome::kPending;
  long status = 0;
  std::string body;
  std::string error;
};

// The caller owns both the request and the probe, and they must outlive the routine. This also
// lets a test release the request while the routine is waiting on it.
Routine SendAndRecord(HttpRequest* request, Probe* probe) {
  // Needs a live Engine when the routine starts. The reference is used again after the wait.
  FrameClock& clock = Engine::Current().time();
  probe->sent_frame = clock.frame_count();
  co_await request->Send();
  probe->resumed = true;
  probe->resumed_frame = clock.frame_count();
  probe->outcome = request->outcome();
  probe->status = request->status();
  probe->body = request->body();
  probe->error = request->error();
}

// The request lives in the routine, as a request operation holds it.
Routine HoldRequest(std::string url, bool* finished) {
  HttpRequest request = HttpRequest::Get(std::move(url));
  // The wait also sends the request. If the routine is stopped here, its frame and the request in
  // it are destroyed, and that abandons the exchange.
  co_await request;
  *finished = true;
}

// An empty component that gives routines an owner which can be destroyed or deactivated.
class Holder : public Component {};

class HttpRequestTest : public ::testing::Test {
 protected:
  // The fixture keeps its own reference to the transport, so tests can script answers and read the
  // record while the client uses it.
  HttpRequestTest() : fake_(std::make_shared<FakeHttpTransport>()), client_(engine_, fake_) {}

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Tick(kFrame);
  }

  // client_ refers to engine_, so the engine is declared first and destroyed after it.
  Engine engine_;
  std::shared_ptr<FakeHttpTransport> fake_;
  HttpClient client_;
  LogCapture log_;
};

TEST_F(HttpRequestTest, OutcomeFollowsTheStatusRules) {
  struct Case {
    FakeHttpAnswer answer;
    HttpOutcome outcome;
    long status;
    std::string body;
    std::string error;
  };
  // 200 alone counts as success. From 201 to 399 the outcome is an error status with the body
  // kept; from 400 on the body is dropped and the error holds the status line. The pair 399 and
  // 400 pins that border. A connection error has status 0 and the transport's own text.
  const Case cases[] = {
      {FakeHttpAnswer::Status(200, "ok-body"), HttpOutcome::kSuccess, 200, "ok-body", ""},
      {FakeHttpAnswer::Status(201, "{\"Error\":1}"), HttpOutcome::kErrorStatus, 201,
       "{\"Error\":1}", ""},
      {FakeHttpAnswer::Status(204), HttpOutcome::kErrorStatus, 204, "", ""},
      {FakeHttpAnswer::Status(399, "b"), HttpOutcome::kErrorStatus, 399, "b", ""},
      {FakeHttpAnswer::Status(400, "unread"), HttpOutcome::kProtocolError, 400, "",
       "HTTP/1.1 400 Bad Request"},
      {FakeHttpAnswer::Status(404, "unread"), HttpOutcome::kProtocolError, 404, "",
       "HTTP/1.1 404 Not Found"},
      {FakeHttpAnswer::Status(500, "unread"), HttpOutcome::kProtocolError, 500, "",
       "HTTP/1.1 500 Internal Server Error"},
      {FakeHttpAnswer::ConnectionError("refused"), HttpOutcome::kConnectionError, 0, "", "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.status);
    fake_->Enqueue(c.answer);
    HttpRequest request = HttpRequest::Get("http://game/x");
    Probe probe;
    engine_.StartRoutine(SendAndRecord(&request, &probe));
    Frames(1);
    ASSERT_TRUE(probe.resumed);
    EXPECT_EQ(probe.outcome, c.outcome);
    EXPECT_EQ(probe.status, c.status);
    EXPECT_EQ(probe.body, c.body);
    EXPECT_EQ(probe.error, c.error);
    // An error status such as 201 is not a transport failure: the server did answer, and its body
    // can be read.
    EXPECT_EQ(request.is_transport_failure(), c.outcome == HttpOutcome::kProtocolError ||
                                                  c.outcome == HttpOutcome::kConnectionError);
  }
}

TEST_F(HttpRequestTest, TheRoutineResumesInTheFrameTheAnswerArrives) {
  // For 5 the inner loop runs frames 1 to 4, in which nothing may arrive, and the fifth frame must
  // deliver. For 1 the loop body does not run at all.
  for (int after : {0, 1, 2, 5}) {
    SCOPED_TRACE(after);
    fake_->Enqueue(FakeHttpAnswer::Ok("b", after));
    HttpRequest request = HttpRequest::Get("http://game/x");
    Probe probe;
    engine_.StartRoutine(SendAndRecord(&request, &probe));
    // With no delay the routine must already have finished inside StartRoutine, before any frame.
    if (after == 0) {
      EXPECT_TRUE(probe.resumed) << "an answer that is there costs no frame";
    }
    for (int frame = 1; frame < after; ++frame) {
      Frames(1);
      EXPECT_FALSE(probe.resumed) << "frame " << frame;
    }
    Frames(after == 0 ? 0 : 1);
    ASSERT_TRUE(probe.resumed);
    EXPECT_EQ(probe.resumed_frame - probe.sent_frame, static_cast<uint64_t>(after));
    EXPECT_EQ(probe.body, "b");
  }
}

TEST_F(HttpRequestTest, AnswersAreDeliveredInSendOrderWithinAFrame) {
  fake_->Route("/slow", FakeHttpAnswer::Ok("slow", 3));
  fake_->Route("/fast", FakeHttpAnswer::Ok("fast", 1));
  HttpRequest slow = HttpRequest::Get("http://game/slow");
  HttpRequest fast = HttpRequest::Get("http://game/fast");
  Probe slow_probe, fast_probe;
  // The slow request is sent first but is due in frame 3, so it must not hold back the fast one,
  // which is due in frame 1.
  engine_.StartRoutine(SendAndRecord(&slow, &slow_probe));
  engine_.StartRoutine(SendAndRecord(&fast, &fast_probe));
  Frames(1);
  EXPECT_TRUE(fast_probe.resumed);
  EXPECT_FALSE(slow_probe.resumed);
  EXPECT_EQ(fake_->in_flight(), 1u);
  // Frames 2 and 3, which brings the slow answer to its due frame.
  Frames(2);
  EXPECT_TRUE(slow_probe.resumed);
  EXPECT_EQ(slow_probe.body, "slow");
  EXPECT_EQ(fake_->in_flight(), 0u);
}

TEST_F(HttpRequestTest, FormsAndVerbsAsSent) {
  struct Case {
    const char* name;
    HttpRequest request;
    const char* verb;
    bool has_body;
    std::string body;
    // No value means that the header is absent, which is not the same as an empty header.
    std::optional<std::string> content_type;
  };
  HttpForm caller_form;
  // The fields must come out in the order they were added, with the space as %20 and the & inside
  // the value as %26.
  caller_form.AddField("itemId", "15").AddField("note", "a b&c").AddField("action", "add");
  Case cases[] = {
      {"get", HttpRequest::Get("http://game/g"), "GET", false, "", std::nullopt},
      {"delete", HttpRequest::Delete("http://game/d"), "DELETE", false, "", std::nullopt},
      {"one empty field", HttpRequest::PostForm("http://game/p", HttpForm{{"", ""}}), "POST", true,
       "=", "application/x-www-form-urlencoded"},
      {"empty form", HttpRequest::PostForm("http://game/p", HttpForm{}), "POST", false, "",
       std::nullopt},
      {"caller fields then own field", HttpRequest::PostForm("http://game/p", caller_form), "POST",
       true, "itemId=15&note=a%20b%26c&action=add", "application/x-www-form-urlencoded"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the record of the previous case, so the count of one below refers to this request.
    fake_->ClearSent();
    fake_->Enqueue(FakeHttpAnswer::Ok());
    c.request.Send();
    // No frame has run yet: the transport has the request as soon as Send returns.
    ASSERT_EQ(fake_->sent().size(), 1u);
    const RecordedHttpRequest& sent = fake_->last();
    EXPECT_STREQ(sent.verb(), c.verb);
    EXPECT_EQ(sent.has_body, c.has_body);
    EXPECT_EQ(sent.body, c.body);
    // Looked up in lower case here and as "Content-Type" in the multipart test; both spellings
    // have to find the header.
    EXPECT_EQ(sent.Header("content-type"), c.content_type);
    EXPECT_EQ(sent.url, c.request.url());
  }
}

TEST_F(HttpRequestTest, MultipartCarriesFieldsAndBinaryFilesIntact) {
  // Holds zero bytes, line breaks and double dashes, which could be confused with the end of a
  // string or of a part. The explicit length keeps the bytes after the zeros.
  std::string png("\x89PNG\r\n\x1a\n\0\0--binary--\r\n", 20);
  MultipartForm form;
  form.AddField("userId", "42").AddFile("photo", png, "snap.png", "image/png");
  // A quote or a line break in a name would end the quoted text or the header line early, so they
  // must arrive as %22, %0D and %0A.
  form.AddField("na\"me\r\n", "v");
  HttpRequest request = HttpRequest::PostMultipart("http://game/photo", form);
  fake_->Enqueue(FakeHttpAnswer::Ok());
  request.Send();
  const RecordedHttpRequest& sent = fake_->last();
  std::optional<std::string> type = sent.Header("Content-Type");
  ASSERT_TRUE(type);
  const std::string prefix = "multipart/form-data; boundary=";
  // Searching backwards from position 0 can match at the very start or not at all, so this is a
  // test for a prefix.
  ASSERT_EQ(type->rfind(prefix, 0), 0u) << *type;
  std::string boundary = type->substr(prefix.size());
  // The boundary must not occur in the file, or the receiver would end the part in the middle of
  // the data.
  EXPECT_EQ(png.find(boundary), std::string::npos);
  std::string expected =
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"userId\"\r\n\r\n42\r\n--" +
      boundary +
      "\r\nContent-Disposition: form-data; name=\"photo\"; "
      "filename=\"snap.png\"\r\nContent-Type: image/png\r\n\r\n" +
      png + "\r\n--" + boundary +
      "\r\nContent-Disposition: form-data; name=\"na%22me%0D%0A\"\r\n\r\nv\r\n--" + boundary +
      "--\r\n";
  EXPECT_EQ(sent.body, expected);
}

TEST_F(HttpRequestTest, ARunningRequestIsAbandonedWithItsRoutineOrOwner) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*end)(GameObject* object, Holder* holder, RoutineHandle handle);
  };
  const Case cases[] = {
      {"owner destroyed", [](GameObject* o, Holder*, RoutineHandle) { GameObject::Destroy(o); }},
      {"owner deactivated", [](GameObject* o, Holder*, RoutineHandle) { o->SetActive(false); }},
      {"routine stopped", [](GameObject*, Holder* h, RoutineHandle r) { h->StopRoutine(r); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_->ClearSent();
    // Due in ten frames, so the exchange is still open when it is cut off after two.
    fake_->Enqueue(FakeHttpAnswer::Ok("late", 10));
    GameObject* object = GameObject::Create("holder");
    Holder* holder = object->AddComponent<Holder>();
    bool finished = false;
    RoutineHandle handle = holder->StartRoutine(HoldRequest("http://game/x", &finished));
    Frames(2);
    ASSERT_EQ(fake_->in_flight(), 1u);
    c.end(object, holder, handle);
    // The check comes after one more frame, which gives a destroyed object time to be taken down.
    Frames(1);
    EXPECT_EQ(fake_->in_flight(), 0u);
    ASSERT_EQ(fake_->sent().size(), 1u);
    EXPECT_TRUE(fake_->last().abandoned);
    // Together with the three frames before, this passes the due frame, so a late answer would
    // have shown up by now.
    Frames(10);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(fake_->last().answered);
  }
}

TEST_F(HttpRequestTest, AnEndedRoutineLeavesNothingInFlight) {
  // The counterpart to the test above: the answer arrives in frame 2, the routine ends by itself,
  // and destroying the answered request must not mark it as abandoned.
  fake_->Enqueue(FakeHttpAnswer::Ok("b", 2));
  GameObject* object = GameObject::Create("holder");
  bool finished = false;
  object->AddComponent<Holder>()->StartRoutine(HoldRequest("http://game/x", &finished));
  Frames(2);
  EXPECT_TRUE(finished);
  EXPECT_EQ(fake_->in_flight(), 0u);
  EXPECT_FALSE(fake_->last().abandoned);
}

TEST_F(HttpRequestTest, ReleaseAndDestructionAbandonAndDropTheAnswer) {
  fake_->Enqueue(FakeHttpAnswer::Ok("b", 5));
  fake_->Enqueue(FakeHttpAnswer::Ok("c", 5));
  HttpRequest request = HttpRequest::Get("http://game/1");
  request.Send();
  // Puts the request back to its unsent state, with the outcome pending instead of an error.
  request.Release();
  EXPECT_FALSE(request.is_sent());
  EXPECT_EQ(request.outcome(), HttpOutcome::kPending);
  {
    // The block ends the request's life while its answer is still five frames away.
    HttpRequest scoped = HttpRequest::Get("http://game/2");
    scoped.Send();
  }
  EXPECT_EQ(fake_->in_flight(), 0u);
  EXPECT_TRUE(fake_->sent()[0].abandoned);
  EXPECT_TRUE(fake_->sent()[1].abandoned);
  Frames(6);  // nothing is delivered to a released exchange

  // A routine waiting on a request that someone else releases goes on.
  fake_->Enqueue(FakeHttpAnswer::Never());
  HttpRequest awaited = HttpRequest::Get("http://game/3");
  Probe probe;
  engine_.StartRoutine(SendAndRecord(&awaited, &probe));
  Frames(1);
  EXPECT_FALSE(probe.resumed);
  // The routine's wait has to end although no answer will come, or it would hang for good. It goes
  // on in the next frame.
  awaited.Release();
  Frames(1);
  EXPECT_TRUE(probe.resumed);
  EXPECT_TRUE(fake_->last().abandoned);
}

TEST_F(HttpRequestTest, BlockingSendEndsOrRunsIntoItsLimit) {
  // The answer is 50 frames away, yet the blocking send below gets it without a single Tick.
  fake_->Route("/ok", FakeHttpAnswer::Status(200, "yes", 50));
  fake_->Route("/hang", FakeHttpAnswer::Never());
  HttpRequest ok = HttpRequest::PostForm("http://game/ok", HttpForm{{"receipt", "r"}});
  EXPECT_TRUE(ok.SendBlocking());
  EXPECT_TRUE(ok.is_success()) << "answered without waiting for frames";
  EXPECT_EQ(ok.body(), "yes");
  EXPECT_TRUE(fake_->last().blocking);
  EXPECT_EQ(fake_->last().body, "receipt=r");

  HttpRequest hang = HttpRequest::Get("http://game/hang");
  // The limit given here applies to this call; the last check shows that the client's own 30
  // seconds are unchanged.
  EXPECT_FALSE(hang.SendBlocking(std::chrono::milliseconds(5)));
  EXPECT_EQ(hang.outcome(), HttpOutcome::kConnectionError);
  EXPECT_FALSE(hang.error().empty());
  EXPECT_EQ(client_.blocking_limit(), std::chrono::seconds(30));
}

TEST_F(HttpRequestTest, AnExchangeEndsAsAConnectionErrorWhenItsTimeLimitRunsOut) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  struct Case {
    const char* name;
    milliseconds client_limit;  // zero: the default
    milliseconds own_limit;     // zero: none of its own
    FakeHttpAnswer answer;
    double ends_after;  // seconds; negative: answered
  };
  // The request's own limit goes before the client's, so 5 and 2 seconds end after 2. The last row
  // is answered in frame 3 while the clock stands still, so no limit is reached.
  const Case cases[] = {
      {"never answered, default limit", {}, {}, FakeHttpAnswer::Never(), 60},
      {"never answered, client's limit", seconds(5), {}, FakeHttpAnswer::Never(), 5},
      {"never answered, own limit", seconds(5), seconds(2), FakeHttpAnswer::Never(), 2},
      {"answered in time", seconds(5), {}, FakeHttpAnswer::Ok("yes", 3), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at 100 and not at zero, so a limit measured from the clock's origin instead of from
    // the send would show up.
    auto clock = std::make_shared<ManualMonotonicClock>(100);
    fake_->SetClock(clock);
    // Set again in each round, because the client is shared and would otherwise keep the limit of
    // the case before.
    client_.SetExchangeLimit(
        c.client_limit > milliseconds::zero() ? c.client_limit : HttpClient::kDefaultExchangeLimit);
    fake_->Enqueue(c.answer);
    HttpRequest request = HttpRequest::Get("http://game/slow");
    if (c.own_limit > milliseconds::zero()) request.SetTimeLimit(c.own_limit);
    Probe probe;
    RoutineHandle handle = engine_.StartRoutine(SendAndRecord(&request, &probe));
    if (c.ends_after < 0) {
      Frames(4);
      EXPECT_EQ(probe.outcome, HttpOutcome::kSuccess);
      EXPECT_FALSE(fake_->last().timed_out);
      continue;
    }
    // In the 60-second case the clock moves from 100 to 159.99 and then to 160. The three frames
    // in between show that the time on the clock ends an exchange, not the number of frames.
    clock->Advance(c.ends_after - 0.01);
    Frames(3);
    EXPECT_FALSE(probe.resumed) << "ended before its limit";
    clock->Advance(0.01);
    Frames(1);
    EXPECT_TRUE(probe.resumed);
    EXPECT_EQ(probe.outcome, HttpOutcome::kConnectionError);
    // The same wording that libcurl uses for a timeout.
    EXPECT_EQ(probe.error, "Timeout was reached");
    EXPECT_TRUE(request.is_transport_failure());
    EXPECT_TRUE(fake_->last().timed_out);
    EXPECT_FALSE(fake_->last().answered);
    EXPECT_EQ(fake_->in_flight(), 0u);
  }
  // The blocking send keeps its own limit.
  EXPECT_EQ(client_.blocking_limit(), std::chrono::seconds(30));
}

TEST_F(HttpRequestTest, FailuresAreLoggedWithSecretsRemovedUnlessSwitchedOff) {
  // The switch is a free function and not a setting of this client, so it has to be turned on
  // again below.
  SetHttpFailureLogging(false);
  fake_->Enqueue(FakeHttpAnswer::Status(500));
  HttpRequest quiet = HttpRequest::Get("http://game/quiet");
  quiet.Send();
  Frames(1);
  EXPECT_TRUE(log_.entries().empty());

  SetHttpFailureLogging(true);
  fake_->Enqueue(FakeHttpAnswer::Status(404));
  fake_->Enqueue(FakeHttpAnswer::ConnectionError("down"));
  HttpRequest a = HttpRequest::Get("http://game/u?api_token=SECRET1&x=1");
  HttpRequest b = HttpRequest::Get("http://graph/p?access_token=SECRET2");
  a.Send();
  b.Send();
  Frames(1);
  // The parameter's name stays in the log and its value goes, while x=1 is kept.
  EXPECT_TRUE(log_.Contains("http://game/u?api_token=&x=1"));
  EXPECT_TRUE(log_.Contains("http://graph/p?access_token="));
  // Both values start with the same word, so one search covers the two of them in each message.
  for (const LogEntry& entry : log_.entries()) {
    EXPECT_EQ(entry.message.find("SECRET"), std::string::npos) << entry.message;
  }
  EXPECT_EQ(a.redacted_url(), "http://game/u?api_token=&x=1");
}

TEST_F(HttpRequestTest, HeadersThatWouldBreakTheRequestAreRefused) {
  HttpRequest request = HttpRequest::Get("http://game/x");
  EXPECT_TRUE(request.SetHeader("X-Id", "1"));
  // Names are compared without regard to case: this replaces the value but keeps the first
  // spelling, leaving "X-Id" with "2".
  EXPECT_TRUE(request.SetHeader("x-id", "2"));
  // A line break in the value would start a second header line in the sent request.
  EXPECT_FALSE(request.SetHeader("X-Bad", "v\r\nX-Injected: 1"));
  // The colon separates name from value, so it cannot be part of a name.
  EXPECT_FALSE(request.SetHeader("X-Bad:", "v"));
  EXPECT_EQ(request.headers(), (HttpHeaders{{"X-Id", "2"}}));
}

TEST(HttpRequestWithoutClientTest, SendingWithoutAClientFailsCleanly) {
  // No HttpClient is created on this engine, so there is nothing to carry the request.
  Engine engine;
  LogCapture log;
  HttpRequest request = HttpRequest::Get("http://game/x?api_token=T0K");
  Probe probe;
  engine.StartRoutine(SendAndRecord(&request, &probe));
  // The failure is there at once; no frame is needed for the routine to go on.
  EXPECT_TRUE(probe.resumed);
  EXPECT_EQ(probe.outcome, HttpOutcome::kConnectionError);
  EXPECT_FALSE(log.Contains("T0K"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A transport whose first Pump throws (a delivery gone wrong).
class ThrowsOnce : public FakeHttpTransport {
 public:
  void Pump() override {
    if (!thrown_) {
      // Set before the throw, or each later call would throw again. The base Pump is skipped this
      // time, so nothing is delivered in that frame.
      thrown_ = true;
      throw std::runtime_error("boom");
    }
    FakeHttpTransport::Pump();
  }

 private:
  bool thrown_ = false;
};

TEST(HttpDeliveryGuard, AThrowingDeliveryIsLoggedAndLaterOnesStillArrive) {
  LogCapture log;
  Engine engine;
  auto transport = std::make_shared<ThrowsOnce>();
  HttpClient client(engine, transport);
  transport->Enqueue(FakeHttpAnswer::Ok("body", 2));
  Holder* holder = GameObject::Create("holder")->AddComponent<Holder>();
  HttpRequest request = HttpRequest::Get("https://example.test/a");
  Probe probe;
  holder->StartRoutine(SendAndRecord(&request, &probe));
  // The exception must be caught inside the engine's frame: one that got out of Tick would fail
  // here.
  for (int i = 0; i < 4; ++i) ASSERT_NO_THROW(engine.Tick(kFrame));
  EXPECT_TRUE(probe.resumed);
  EXPECT_EQ(probe.body, "body");
  // The answer is due after two frames, but frame 1 was lost to the exception. Frames 2 and 3 are
  // the two that count.
  EXPECT_EQ(probe.resumed_frame, 3u);
  EXPECT_TRUE(log.Contains(LogLevel::kError, "The HTTP delivery system failed: boom"));
}

}  // namespace
}  // namespace engine
