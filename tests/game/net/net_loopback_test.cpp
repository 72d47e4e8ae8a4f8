// The frame over the real HTTP client against a server on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/http/curl_transport.h"
#include "engine/http/http_client.h"
#include "engine/http/http_request.h"
#include "game/net/answers.h"
#include "game/net/net.h"
#include "tests/game/net/net_test_support.h"

namespace game::net {
namespace {

using testing::AuthStores;
using testing::TestConfig;

// A stand-in server: a few fixed answers, a remote log that records its entries, and a slow
// page that answers only when the test lets it.
class LoopbackServer {
 public:
  // Registers the pages, binds, and then listens on a thread of its own. The constructor returns
  // only once the server is running, so the first request of a test cannot arrive too early.
  LoopbackServer() {
    // Several workers, so a request held in the slow page does not keep the other pages or the log
    // from being served. The server takes ownership of the pool.
    server_.new_task_queue = [] { return new httplib::ThreadPool(8); };
    // Without it an answer written in two pieces waits for the client's delayed ack.
    server_.set_tcp_nodelay(true);
    // Pages are matched on the path alone, so the "?api_token=" that the tests append does not
    // matter.
    server_.Get(R"(/api/v1/t/ok)", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"ChangeItems":{"Coins":3}})", "application/json");
    });
    // A 2xx status that still counts as a failure: the client keeps the body, and its code 1003
    // leads to the plain error callback.
    server_.Get(R"(/api/v1/t/created)", [](const httplib::Request&, httplib::Response& response) {
      response.status = 201;
      response.set_content(R"({"Error":{"Message":"coins","Code":1003}})", "application/json");
    });
    // The body carries the maintenance code, so a client that read it would set the flag the test
    // checks.
    server_.Get(R"(/api/v1/t/missing)", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content(R"({"Error":{"Message":"m","Code":2002}})", "application/json");
    });
    server_.Get(R"(/api/v1/t/broken)", [](const httplib::Request&, httplib::Response& response) {
      response.status = 500;
      response.set_content("boom", "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
      std::unique_lock lock(mutex_);
      // The wait gives up the mutex, so the log stays usable meanwhile. The predicate covers
      // spurious wake-ups and a Release that came before the request, and the ten seconds bound
      // the wait if Release is not called.
      released_.wait_for(lock, std::chrono::seconds(10), [this] { return release_; });
      response.set_content("late", "text/plain");
    });
    // Runs on a worker thread, hence the lock. The value is already form-decoded, so tests can
    // compare it with plain text.
    server_.Post("/api/v1/app/log", [this](const httplib::Request& request, httplib::Response&) {
      std::lock_guard lock(mutex_);
      log_entries_.push_back(request.get_param_value("message"));
    });
    // The system picks a free port. It is stored before the thread starts, so host() can read it
    // without a lock.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The order matters: a handler waiting in the slow page is let go first, then the server stops,
  // which makes listen_after_bind return, and then the thread can be joined. Destroying a thread
  // that is still joinable would end the program.
  ~LoopbackServer() {
    Release();
    server_.stop();
    thread_.join();
  }

  std::string host() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The flag stays set, so a slow page requested later answers at once and a second call, such as
  // the destructor's, changes nothing.
  void Release() {
    std::lock_guard lock(mutex_);
    release_ = true;
    released_.notify_all();
  }
  // Returns a copy made under the lock, since a worker may append while the test reads.
  std::vector<std::string> log_entries() {
    std::lock_guard lock(mutex_);
    return log_entries_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  // Guards release_ and log_entries_, which both the workers and the test's thread touch.
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::vector<std::string> log_entries_;
};

// A port that nothing listens on: bound once, then closed.
int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system to choose; getsockname below reads the choice back. The socket is bound
  // but does not listen, so a connection to that port is refused.
  address.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  // The port is stored in network byte order. Without the conversion a little-endian machine would
  // turn 8080 into 36895.
  return ntohs(address.sin_port);
}

class LoopbackTest : public ::testing::Test {
 protected:
  LoopbackTest()
      : client_(engine_, std::make_shared<engine::CurlHttpTransport>()),
        config_(ConfigFor(server_.host())) {
    // Drops whatever an earlier test left in the shared UrlManager before it is pointed at this
    // test's port.
    UrlManager::ResetInstance();
    UrlManager::Instance().SetApiURL(server_.host());
    Auth::SetUserId(42);
    // The recognisable word lets a test search log lines and posts for a leaked token.
    Auth::SetAccessToken("tok-SECRET");
  }
  ~LoopbackTest() override { UrlManager::ResetInstance(); }

  // Static because the constructor's initialiser list calls it while the fixture is still being
  // built.
  static ClientConfig ConfigFor(const std::string& host) {
    ClientConfig config = TestConfig();
    config.default_api_host = host;
    return config;
  }

  // Frames until the routine ends; the real transport needs wall time between them.
  bool RunToEnd(const engine::RoutineHandle& handle) {
    // Bounds the wait: 2000 rounds with 2 ms of sleep come to at least 4 seconds, after which the
    // caller gets false instead of a hang.
    for (int i = 0; i < 2000 && handle.is_running(); ++i) {
      engine_.Tick(testing::kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return !handle.is_running();
  }

  // Declared first, so it is already listening when config_ asks for its host, and it is destroyed
  // last, after the client and the engine that talk to it. For the same reason engine_ stands
  // before client_, which is built from it.
  LoopbackServer server_;
  engine::Engine engine_;
  engine::HttpClient client_;
  AuthStores stores_;
  FakeGameManager game_manager_;

 private:
  ScopedClientConfig config_;
};

// What ReportedGet copies out of its frame before the frame goes away. coins stays -1 when no
// answer was decoded and also when the answer had no ChangeItems.
struct Seen {
  int success = 0;
  int error = 0;
  int64_t coins = -1;
  engine::HttpOutcome outcome = engine::HttpOutcome::kPending;
  long status = 0;
  std::string body;
};

// Spells out the steps of an operation instead of calling Run, so that it can copy outcome, status
// and body from the request on the way. The url is taken by value because the coroutine keeps its
// own copy across suspensions.
engine::Routine ReportedGet(std::string url, Seen* seen) {
  RequestFrame frame("RequestLoopback", FailureVariant::kReported);
  frame.OnError([seen] { ++seen->error; });
  co_await frame.Send(engine::HttpRequest::Get(std::move(url)));
  seen->outcome = frame.request().outcome();
  seen->status = frame.request().status();
  seen->body = frame.request().body();
  if (frame.succeeded()) {
    // Require may throw, so decoding runs inside Guard, and success is counted only after the
    // coins have been read.
    frame.Guard(
        [&] {
          auto answer = Net::Require(Net::ReadGeneral<ChangeResponse>(frame.request().body()),
                                     "ChangeResponse");
          seen->coins = answer->ChangeItems ? answer->ChangeItems->Coins : -1;
          ++seen->success;
        },
        "decoding the answer");
  } else {
    // Only a transport failure logs the address, and it goes through LogAddress, which blanks the
    // token values.
    if (frame.request().is_transport_failure())
      Net::LogAddress("error loading: ", frame.request().url());
    frame.HandleFailure();
  }
  // Awaited on both paths. The tests read the server's log as soon as the routine ends, so the
  // post must have arrived by then.
  co_await frame.Finish();
}

TEST_F(LoopbackTest, StatusesEndAsTheFrameExpects) {
  struct Case {
    std::string page;
    engine::HttpOutcome outcome;
    long status;
    std::string body;  // what the request keeps
    int success;
    int error;
    std::string posted;
  };
  // The 201 row keeps its body and posts it. The 404 and 500 rows expect an empty body although
  // the server sent one, and post the status line instead.
  const std::vector<Case> cases = {
      {"ok", engine::HttpOutcome::kSuccess, 200, R"({"ChangeItems":{"Coins":3}})", 1, 0, ""},
      {"created", engine::HttpOutcome::kErrorStatus, 201,
       R"({"Error":{"Message":"coins","Code":1003}})", 0, 1,
       R"({"Error":{"Message":"coins","Code":1003}})"},
      {"missing", engine::HttpOutcome::kProtocolError, 404, "", 0, 1, "HTTP/1.1 404 Not Found"},
      {"broken", engine::HttpOutcome::kProtocolError, 500, "", 0, 1,
       "HTTP/1.1 500 Internal Server Error"},
  };
  // One server serves the whole test and its log keeps growing, so each row checks the increase: 0
  // posts after "ok", then 1, 2 and 3.
  size_t posts_before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    Seen seen;
    std::string url = UrlManager::Instance().BuildApiUrl("/t/" + c.page + "?api_token={apiToken}",
                                                         Net::Parameters());
    ASSERT_TRUE(RunToEnd(engine_.StartRoutine(ReportedGet(url, &seen))));
    EXPECT_EQ(seen.outcome, c.outcome);
    EXPECT_EQ(seen.status, c.status);
    EXPECT_EQ(seen.body, c.body);
    EXPECT_EQ(seen.success, c.success);
    EXPECT_EQ(seen.error, c.error);
    if (c.success) {
      EXPECT_EQ(seen.coins, 3);
    }
    // The 404 body carries 2002, but nobody reads it.
    EXPECT_FALSE(game_manager_.Maintenance());
    std::vector<std::string> posts = server_.log_entries();
    ASSERT_EQ(posts.size(), posts_before + (c.posted.empty() ? 0 : 1));
    if (!c.posted.empty()) {
      // The method and user follow the message directly, with no space between.
      EXPECT_EQ(posts.back(), c.posted + "(Method: RequestLoopback, User: 42)");
    }
    posts_before = posts.size();
  }
}

TEST_F(LoopbackTest, RefusedConnectionIsATransportFailureAndNoLineShowsTheToken) {
  engine::LogCapture log;
  Seen seen;
  // Only the GET goes to the closed port. The API host is still the running server, so the failure
  // report can be delivered there.
  int port = ClosedPort();
  std::string url = "http://127.0.0.1:" + std::to_string(port) +
                    "/api/v1/t/ok?api_token=tok-SECRET&access_token=graph-SECRET";
  ASSERT_TRUE(RunToEnd(engine_.StartRoutine(ReportedGet(url, &seen))));
  EXPECT_EQ(seen.outcome, engine::HttpOutcome::kConnectionError);
  EXPECT_EQ(seen.error, 1);
  std::vector<std::string> posts = server_.log_entries();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_FALSE(posts[0].starts_with("(Method:"));  // the client's error text came first
  for (const std::string& post : posts) EXPECT_EQ(post.find("SECRET"), std::string::npos);
  // The address stays readable: parameter names are kept and only their values are emptied.
  EXPECT_TRUE(log.Contains("error loading: http://127.0.0.1:" + std::to_string(port) +
                           "/api/v1/t/ok?api_token=&access_token="));
  for (const engine::LogEntry& entry : log.entries()) {
    EXPECT_EQ(entry.message.find("SECRET"), std::string::npos) << entry.message;
  }
}

TEST_F(LoopbackTest, BlockingSendEndsAtItsTimeLimit) {
  engine::HttpRequest quick = engine::HttpRequest::Get(server_.host() + "/api/v1/t/ok");
  // Needs no engine ticks, which is why this test starts no routine.
  EXPECT_TRUE(quick.SendBlocking(std::chrono::milliseconds(5000)));
  EXPECT_TRUE(quick.is_success());

  engine::HttpRequest slow = engine::HttpRequest::Get(server_.host() + "/slow");
  // The page holds its answer for up to ten seconds, so the 200 ms limit runs out first. Running
  // out of time counts as a connection error and leaves an error text.
  EXPECT_FALSE(slow.SendBlocking(std::chrono::milliseconds(200)));
  EXPECT_EQ(slow.outcome(), engine::HttpOutcome::kConnectionError);
  EXPECT_FALSE(slow.error().empty());
  // Frees the worker still waiting in the slow page.
  server_.Release();
}

}  // namespace
}  // namespace game::net
