/*
 * Runs HttpClient and CurlHttpTransport against a real HTTP server in the same process, over the
 * loopback interface. The test thread sends requests and moves them along with Engine::Tick or the
 * transport's Advance, while the server answers on its own threads. What the two sides share,
 * namely the last echoed request, the counters and the release flag, sits behind one mutex and one
 * condition variable. Where a test must know that an answer has been written, it waits for the
 * server's counter instead of guessing a delay.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/http/curl_transport.h"
#include "engine/http/http_client.h"
#include "engine/http/http_request.h"
#include "gtest/gtest.h"
#include "httplib.h"

namespace engine {
namespace {

// A copy of what the echo handler received. The multimap keeps repeated headers, but it compares
// names by exact case, unlike the server library's own header map, so lookups must use the
// spelling that was sent.
struct SeenRequest {
  std::string method;
  std::string body;
  std::multimap<std::string, std::string> headers;
  std::vector<httplib::MultipartFormData> files;
};

// cpp-httplib on 127.0.0.1, an ephemeral port, its own thread.
class LoopbackServer {
 public:
  LoopbackServer() {
    // Handlers of /wait block their thread. Eight threads leave room for other requests to be
    // answered meanwhile.
    server_.new_task_queue = [] { return new httplib::ThreadPool(8); };
    // Without it an answer written in two pieces waits for the client's delayed ack.
    server_.set_tcp_nodelay(true);
    // Called once the answer is written, so the client can read it without waiting.
    server_.set_logger([this](const httplib::Request&, const httplib::Response&) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++answered_;
      waiter_.notify_all();
    });
    // The digits in the path choose both the status and the body: /status/201 answers 201 with
    // "body-201".
    server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("body-" + std::string(req.matches[1]), "text/plain");
    });
    server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/status/200");
    });
    // Runs on a server thread. Each call overwrites the record, so seen() returns the latest
    // echoed request.
    auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.method = req.method;
      seen_.body = req.body;
      // The range is copied element by element because the two maps have different comparators and
      // so different types.
      seen_.headers = {req.headers.begin(), req.headers.end()};
      seen_.files.clear();
      for (const auto& [name, file] : req.files) seen_.files.push_back(file);
      res.set_content("echoed", "text/plain");
    };
    server_.Get("/echo", echo);
    server_.Post("/echo", echo);
    server_.Delete("/echo", echo);
    server_.Get("/wait", [this](const httplib::Request&, httplib::Response& res) {
      // The count is raised and announced before blocking, so a test can tell that its request has
      // arrived. wait_for gives up the mutex while it sleeps, which lets other handlers and the
      // counters go on.
      std::unique_lock<std::mutex> lock(mutex_);
      ++waiting_;
      waiter_.notify_all();
      // Bounded so a failing test cannot hang the server's shutdown.
      waiter_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    // Binding comes before the thread starts, so the port number is set by the time Url() can be
    // called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so wait for it.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LoopbackServer() {
    // Release comes first because a handler still blocked in /wait would otherwise hold up the
    // shutdown until its ten seconds were over. The thread must be joined before its std::thread
    // is destroyed.
    Release();
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Returns a copy made under the lock, so the caller can read it while the server goes on
  // handling requests.
  SeenRequest seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  // Gives up silently after ten seconds. The count covers all /wait requests since the server
  // started, including those already answered.
  void WaitForWaiters(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    waiter_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_ >= count; });
  }
  // True once `count` answers are written; gives up after a few seconds.
  bool WaitForAnswers(int count) {
    // The condition is tested before sleeping, so answers written before this call count too.
    // `count` is a running total, not a number of new answers.
    std::unique_lock<std::mutex> lock(mutex_);
    return waiter_.wait_for(lock, std::chrono::seconds(5), [&] { return answered_ >= count; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The flag is never reset: after this, later /wait requests are answered at once.
    released_ = true;
    waiter_.notify_all();
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  // Shared by waits on three different conditions, so the notifications use notify_all; waking a
  // single thread could wake the wrong one.
  std::condition_variable waiter_;
  SeenRequest seen_;
  int waiting_ = 0;
  int answered_ = 0;
  bool released_ = false;
};

// The request lives in the coroutine's frame, so destroying the routine destroys the request as
// well. The url is taken by value because the frame outlives the caller's expression; `finished`
// must stay valid as long as the routine can run.
Routine HoldRequest(std::string url, bool* finished) {
  HttpRequest request = HttpRequest::Get(std::move(url));
  // Awaiting a request that has not been sent also sends it.
  co_await request;
  *finished = true;
}

// Has no behaviour of its own; it serves as an owner for routines.
class Holder : public Component {};

// Starts a request in the frame after `fetch` is set and notes the frame its routine goes on in.
class Fetcher : public Component {
 public:
  std::string url;
  bool fetch = false;
  // Counts this component's own updates, not the engine's frames.
  int frame = 0;
  int answered_in_frame = 0;
  HttpOutcome outcome = HttpOutcome::kPending;

  void Update() override {
    ++frame;
    if (fetch) {
      // Cleared before the routine starts, so one setting of the flag gives one request.
      fetch = false;
      StartRoutine(Fetch(this));
    }
  }

 private:
  // Static with an explicit pointer. The pointer is used again after the wait, so the component
  // must still exist when the routine goes on.
  static Routine Fetch(Fetcher* self) {
    HttpRequest request = HttpRequest::Get(self->url);
    co_await request;
    self->answered_in_frame = self->frame;
    self->outcome = request.outcome();
  }
};

class HttpLoopbackTest : public ::testing::Test {
 protected:
  HttpLoopbackTest()
      : transport_(std::make_shared<CurlHttpTransport>()), client_(engine_, transport_) {}

  // Frames until the exchange has ended; the cap only keeps a broken test from hanging.
  void RunUntilDone(HttpRequest& request) {
    // The server needs real time, which simulated frames do not provide, hence the millisecond of
    // sleep after each unfinished frame. The cap of 5000 frames thus allows at least about five
    // seconds.
    for (int frame = 0; frame < 5000 && !request.is_done(); ++frame) {
      engine_.Tick(1.0f / 32.0f);
      if (!request.is_done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(request.is_done());
  }

  // The order matters: client_ is built from engine_ and transport_, so it comes after them and is
  // destroyed before them. server_ comes first and is therefore still answering while the client
  // is taken down.
  LoopbackServer server_;
  Engine engine_;
  std::shared_ptr<CurlHttpTransport> transport_;
  HttpClient client_;
  LogCapture log_;
};

TEST_F(HttpLoopbackTest, StatusesMapToOutcomes) {
  struct Case {
    std::string path;
    HttpOutcome outcome;
    long status;
    std::string body;
    std::string error;
  };
  // Of these statuses 200 alone is a success. 201 and 202 are error statuses that keep their body,
  // while 404 and 500 drop the body and put the status line in the error text. A redirect is
  // followed, so the final 200 is what is reported.
  const Case cases[] = {
      {"/status/200", HttpOutcome::kSuccess, 200, "body-200", ""},
      {"/status/201", HttpOutcome::kErrorStatus, 201, "body-201", ""},
      {"/status/202", HttpOutcome::kErrorStatus, 202, "body-202", ""},
      {"/redirect", HttpOutcome::kSuccess, 200, "body-200", ""},
      {"/status/404", HttpOutcome::kProtocolError, 404, "", "HTTP/1.1 404 Not Found"},
      {"/status/500", HttpOutcome::kProtocolError, 500, "", "HTTP/1.1 500 Internal Server Error"},
      {"/no/such/page", HttpOutcome::kProtocolError, 404, "", "HTTP/1.1 404 Not Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HttpRequest request = HttpRequest::Get(server_.Url(c.path));
    request.Send();
    RunUntilDone(request);
    EXPECT_EQ(request.outcome(), c.outcome);
    EXPECT_EQ(request.status(), c.status);
    EXPECT_EQ(request.body(), c.body);
    EXPECT_EQ(request.error(), c.error);
  }
  EXPECT_EQ(transport_->in_flight(), 0u);
}

TEST_F(HttpLoopbackTest, TheServerReceivesVerbsAndFormsAsBuilt) {
  struct Case {
    const char* name;
    HttpRequest request;
    std::string method;
    std::string body;
    std::string content_type;  // empty: none sent
  };
  // Not const, because the requests in the table are themselves sent. An empty form still goes out
  // as POST, but without body or content type. A space is encoded as %20, not as a plus sign, and
  // & as %26, so it cannot be taken for a field separator.
  Case cases[] = {
      {"one empty field", HttpRequest::PostForm(server_.Url("/echo"), HttpForm{{"", ""}}), "POST",
       "=", "application/x-www-form-urlencoded"},
      {"empty form", HttpRequest::PostForm(server_.Url("/echo"), HttpForm{}), "POST", "", ""},
      {"fields", HttpRequest::PostForm(server_.Url("/echo"), HttpForm{{"a", "x y"}, {"b", "&"}}),
       "POST", "a=x%20y&b=%26", "application/x-www-form-urlencoded"},
      {"delete", HttpRequest::Delete(server_.Url("/echo")), "DELETE", "", ""},
      {"get", HttpRequest::Get(server_.Url("/echo")), "GET", "", ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.request.Send();
    RunUntilDone(c.request);
    ASSERT_EQ(c.request.outcome(), HttpOutcome::kSuccess) << c.request.error();
    SeenRequest seen = server_.seen();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.body, c.body);
    auto type = seen.headers.find("Content-Type");
    // A missing header is compared as an empty string, matching the empty entries in the table.
    EXPECT_EQ(type == seen.headers.end() ? "" : type->second, c.content_type);
    EXPECT_EQ(seen.headers.count("Accept-Encoding"), 0u) << "no content encoding is offered";
    // libcurl can add this header by itself to larger uploads and then wait for an interim answer
    // before sending the body.
    EXPECT_EQ(seen.headers.count("Expect"), 0u);
  }
}

TEST_F(HttpLoopbackTest, MultipartReachesTheServerAsParts) {
  // The length is given explicitly because the data contains zero bytes, where a plain C string
  // would end.
  std::string png("\x89PNG\r\n\x1a\n\0\0--x--\r\n", 15);
  MultipartForm form;
  form.AddField("userId", "42").AddFile("photo", png, "snap.png", "image/png");
  HttpRequest request = HttpRequest::PostMultipart(server_.Url("/echo"), form);
  request.Send();
  RunUntilDone(request);
  ASSERT_EQ(request.outcome(), HttpOutcome::kSuccess) << request.error();
  SeenRequest seen = server_.seen();
  ASSERT_EQ(seen.files.size(), 2u);
  std::map<std::string, httplib::MultipartFormData> parts;
  // Looked up by name, so the order of the parts is not checked here.
  for (const auto& file : seen.files) parts[file.name] = file;
  EXPECT_EQ(parts["userId"].content, "42");
  EXPECT_EQ(parts["photo"].content, png);
  EXPECT_EQ(parts["photo"].filename, "snap.png");
  EXPECT_EQ(parts["photo"].content_type, "image/png");
}

TEST_F(HttpLoopbackTest, ARefusedConnectionIsAConnectionError) {
  // A bound socket that does not listen refuses connections, and keeps the port ours.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, which lets the system choose a free one; getsockname below reports which
  // one it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  // The query holds one parameter to be blanked and one to be kept. In the log the first must keep
  // its name and lose its value.
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) +
                    "/x?api_token=SECRET&buildVersion=1";
  HttpRequest request = HttpRequest::Get(url);
  request.Send();
  RunUntilDone(request);
  ::close(fd);
  EXPECT_EQ(request.outcome(), HttpOutcome::kConnectionError);
  EXPECT_TRUE(request.is_transport_failure());
  EXPECT_FALSE(request.error().empty());
  EXPECT_TRUE(request.body().empty());
  EXPECT_TRUE(log_.Contains("/x?api_token=&buildVersion=1"));
  for (const LogEntry& entry : log_.entries()) {
    EXPECT_EQ(entry.message.find("SECRET"), std::string::npos) << entry.message;
  }
}

TEST_F(HttpLoopbackTest, OnlyWebAddressesAreFetched) {
  // Curl itself can read local files through such addresses, so the refusal has to come from how
  // the transport is set up or called.
  HttpRequest request = HttpRequest::Get("file:///etc/hostname");
  request.Send();
  RunUntilDone(request);
  EXPECT_EQ(request.outcome(), HttpOutcome::kConnectionError);
  EXPECT_TRUE(request.body().empty());
}

TEST_F(HttpLoopbackTest, BlockingSendAnswersOrGivesUpAtItsLimit) {
  HttpRequest ok = HttpRequest::PostForm(server_.Url("/echo"), HttpForm{{"receipt", "r"}});
  // No frame runs here: the call returns with the outcome already set.
  EXPECT_TRUE(ok.SendBlocking());
  EXPECT_EQ(ok.outcome(), HttpOutcome::kSuccess);
  EXPECT_EQ(server_.seen().body, "receipt=r");

  // 200 ms is far below the ten seconds for which /wait may hold its answer, so the client gives
  // up first.
  client_.SetBlockingLimit(std::chrono::milliseconds(200));
  HttpRequest slow = HttpRequest::Get(server_.Url("/wait"));
  EXPECT_FALSE(slow.SendBlocking());
  EXPECT_EQ(slow.outcome(), HttpOutcome::kConnectionError);
  EXPECT_FALSE(slow.error().empty());
}

TEST_F(HttpLoopbackTest, AServerThatNeverAnswersRunsIntoTheExchangeLimit) {
  // The default is read before the next line replaces it.
  EXPECT_EQ(client_.exchange_limit(), std::chrono::seconds(60));
  client_.SetExchangeLimit(std::chrono::milliseconds(200));
  HttpRequest slow = HttpRequest::Get(server_.Url("/wait"));
  slow.Send();
  RunUntilDone(slow);
  EXPECT_EQ(slow.outcome(), HttpOutcome::kConnectionError);
  EXPECT_NE(slow.error().find("Timeout"), std::string::npos) << slow.error();
}

TEST_F(HttpLoopbackTest, DestroyingTheOwnerAbandonsTheTransfer) {
  GameObject* object = GameObject::Create("holder");
  bool finished = false;
  // The routine runs up to its first wait inside StartRoutine, so the request is in flight before
  // any frame.
  object->AddComponent<Holder>()->StartRoutine(HoldRequest(server_.Url("/wait"), &finished));
  EXPECT_EQ(transport_->in_flight(), 1u);
  for (int frame = 0; frame < 50; ++frame) engine_.Tick(1.0f / 32.0f);
  // Makes sure the server is really holding the request, so that a live transfer is what gets
  // abandoned.
  server_.WaitForWaiters(1);
  GameObject::Destroy(object);
  engine_.Tick(1.0f / 32.0f);
  EXPECT_EQ(transport_->in_flight(), 0u);
  server_.Release();
  // A further request shows that the transport still works after dropping a transfer. By now the
  // first one has been released by the server, yet its routine must not have gone on.
  HttpRequest after = HttpRequest::Get(server_.Url("/status/200"));
  after.Send();
  RunUntilDone(after);
  EXPECT_EQ(after.outcome(), HttpOutcome::kSuccess);
  EXPECT_FALSE(finished);
}

TEST_F(HttpLoopbackTest, AnAnswerThatCameBetweenFramesIsDeliveredInTheNextFrame) {
  Fetcher* fetcher = GameObject::Create("fetcher")->AddComponent<Fetcher>();
  fetcher->url = server_.Url("/status/200");
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);  // a new connection first, then a kept one
    fetcher->fetch = true;
    // Reset each round, or the success of the previous round would pass the checks below.
    fetcher->outcome = HttpOutcome::kPending;
    engine_.Tick(1.0f / 32.0f);
    const int asked_in = fetcher->frame;
    EXPECT_EQ(fetcher->outcome, HttpOutcome::kPending);
    // The end of the frame put the request on the wire; nothing else runs until it is answered.
    ASSERT_TRUE(server_.WaitForAnswers(round)) << "the request did not leave in its own frame";
    engine_.Tick(1.0f / 32.0f);
    // The counter goes up in Update, so the routine must go on after that frame's Update. Going on
    // earlier in the same Tick would record asked_in instead.
    EXPECT_EQ(fetcher->answered_in_frame, asked_in + 1);
    EXPECT_EQ(fetcher->outcome, HttpOutcome::kSuccess);
  }
  EXPECT_EQ(transport_->in_flight(), 0u);
}

TEST_F(HttpLoopbackTest, AnAnswerTakenInAtTheEndOfAFrameWaitsForTheNextDeliveries) {
  HttpRequest kept = HttpRequest::Get(server_.Url("/status/201"));
  HttpRequest dropped = HttpRequest::Get(server_.Url("/status/404"));
  kept.Send();
  dropped.Send();
  // Called by hand in place of a frame: this puts both requests on the wire, and the second call,
  // once the server has answered, reads the answers.
  transport_->Advance();
  ASSERT_TRUE(server_.WaitForAnswers(2));
  transport_->Advance();
  // Taken in, not handed out: the exchanges end only in a deliveries phase.
  EXPECT_FALSE(kept.is_done());
  EXPECT_FALSE(dropped.is_done());
  EXPECT_EQ(transport_->in_flight(), 2u);
  // Releasing now throws away an answer that has arrived but was not delivered, and it leaves the
  // other exchange alone.
  dropped.Release();
  EXPECT_EQ(transport_->in_flight(), 1u);
  engine_.Tick(1.0f / 32.0f);
  EXPECT_EQ(kept.outcome(), HttpOutcome::kErrorStatus);
  EXPECT_EQ(kept.body(), "body-201");
  EXPECT_EQ(transport_->in_flight(), 0u);
}

TEST_F(HttpLoopbackTest, ClosingTheTransportHandsOutAnswersAlreadyIn) {
  auto transport = std::make_shared<CurlHttpTransport>();
  // The test relies on requests sent from here on going through this client and not through
  // client_, which is why `transport` is advanced below.
  auto client = std::make_unique<HttpClient>(engine_, transport);
  HttpRequest answered = HttpRequest::Get(server_.Url("/status/200"));
  answered.Send();
  transport->Advance();
  ASSERT_TRUE(server_.WaitForAnswers(1));
  transport->Advance();
  HttpRequest unanswered = HttpRequest::Get(server_.Url("/wait"));
  unanswered.Send();
  // Both references are dropped without another frame. The answer already read must still be
  // handed out, and the open request must end with an error instead of staying pending.
  client.reset();
  transport.reset();
  EXPECT_EQ(answered.outcome(), HttpOutcome::kSuccess);
  EXPECT_EQ(answered.body(), "body-200");
  EXPECT_EQ(unanswered.outcome(), HttpOutcome::kConnectionError);
}

}  // namespace
}  // namespace engine
