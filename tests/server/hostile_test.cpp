// The server tried as a hostile client would: requests that crashed it, used memory without bound
// or handed out value it never charged for.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "game/model/store.h"
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

// A new connection to the server on `port`; -1 when it cannot be made.
int ConnectLoopback(int port) {
  // A failed socket() leaves fd at -1, on which connect() fails as well, so the single test of
  // connect() covers both failures; closing -1 then only returns an error.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port and address go into the structure in network byte order, hence htons and htonl.
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  ::close(fd);
  return -1;
}

// Sends `text` as it is over a new loopback connection and returns what arrives: within a second,
// until the peer has been quiet for a tenth of a second, or, when `until_closed`, within five
// seconds until the server closes the connection.
std::string RawExchange(int port, const std::string& text, bool until_closed = false) {
  // A failed connection or a partial send skips the reading and gives an empty string, so a caller
  // comparing status codes sees no answers at all. MSG_NOSIGNAL turns writing to a closed peer
  // into an error return instead of a SIGPIPE that would end the test process.
  int fd = ConnectLoopback(port);
  std::string answer;
  if (fd >= 0 &&
      ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size())) {
    // The deadline is only looked at between polls, so an exchange can overrun it by one poll of
    // 100 ms.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(until_closed ? 5 : 1);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd wait{fd, POLLIN, 0};
      // Polling before recv() keeps the blocking socket from holding the test past the deadline.
      // Zero means nothing arrived in 100 ms, a negative value an error, and both are treated as
      // quiet.
      if (::poll(&wait, 1, 100) <= 0) {
        if (!until_closed && !answer.empty()) break;  // a quiet tenth of a second after an answer
        continue;
      }
      ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      // Zero is an orderly close and a negative value an error such as a reset; what arrived
      // before either is still returned.
      if (got <= 0) break;
      answer.append(buffer, static_cast<size_t>(got));
    }
  }
  ::close(fd);
  return answer;
}

// The status codes of the answers in `raw`, in order.
std::vector<int> Statuses(const std::string& raw) {
  std::vector<int> statuses;
  // The trailing space in the pattern matters: a status line has one after the version, while a
  // request line ends there. Bodies are searched too, so a body containing the same text would be
  // counted as an answer.
  for (size_t at = raw.find("HTTP/1.1 "); at != std::string::npos;
       at = raw.find("HTTP/1.1 ", at + 1)) {
    // The pattern is nine characters long, so at + 9 is the first digit of the code; atoi stops at
    // the space after it. "HTTP/1.1 404 Not Found" gives 404.
    statuses.push_back(std::atoi(raw.c_str() + at + 9));
  }
  return statuses;
}

using HostileTest = ServerTest;

// Places two shelves, puts a good on the first and moves it to the second, which has no entry for
// goods until then. The stored floor is read back at the end, so the check covers the record and
// not just the answer to the move.
TEST_F(HostileTest, AGoodMovesToAShelfThatHoldsNoGoodsYet) {
  auto user = ReadUser();
  // The ids come from what the guest starts with, so the test depends on both Storage and
  // Inventory having at least one entry.
  std::string shelf_item = std::to_string(user->Stockroom->Storage->begin()->first);
  std::string good = std::to_string(user->Stockroom->Inventory->begin()->first);
  // Returns the identifier the server gave the new shelf, which the later requests use to name it.
  // A failed request gives an empty string, after the expectation has already recorded the
  // failure.
  auto add_shelf = [&](const char* x) {
    auto added = Post(Path("/api/v1/user/{id}/floor/1"),
                      {{"itemId", shelf_item}, {"gridX", x}, {"gridY", "1"}, {"action", "add"}});
    EXPECT_TRUE(added && added->status == 200);
    return added ? std::to_string(Json(added->body)["Identifier"].GetInt()) : std::string();
  };
  std::string first = add_shelf("1");
  // The good has to be in slot 1 of the first shelf before the move, since the move names that
  // shelf and slot as its source.
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/floor/1/shelf/" + first),
                 {{"itemId", good}, {"shelfIndex", "1"}, {"method", "add"}})
                ->status,
            200);
  std::string second = add_shelf("4");  // no goods yet: its slots are made by the move
  auto moved = Post(Path("/api/v1/user/{id}/floor/1"), {{"itemId", good},
                                                        {"identifier", first},
                                                        {"index", "1"},
                                                        {"newIdentifier", second},
                                                        {"newIndex", "1"},
                                                        {"action", "move"}});
  ASSERT_TRUE(moved && moved->status == 200);
  auto floor = game::model::FromJson<game::model::Store>(
      Get(Path("/api/v1/user/{id}/store/{id}/floor/1"))->body);
  // Goods maps a shelf identifier to its slots, and the slots map an index to a good. The source
  // slot must be gone and the target must hold the same id, so the move neither duplicates nor
  // loses the good.
  EXPECT_FALSE((*floor->Goods->get(first))->contains("1"));
  EXPECT_EQ(std::to_string(*(*floor->Goods->get(second))->get("1")), good);
}

TEST_F(HostileTest, DeeplyNestedJsonIsRefusedWithoutCrashing) {
  const std::string deep(400000, '[');
  // The avatar opens with an ordinary Items list so that the nesting begins only inside Makeup, at
  // a place where an object is expected.
  std::string avatar_deep = R"({"Items":[1001],"Makeup":)" + std::string(200000, '{');
  struct Case {
    const char* what;
    std::string path;
    httplib::MultipartFormDataItems form;  // a form field this long only fits in multipart
  };
  const Case cases[] = {
      {"batch", Path("/api/v1"), {{"batch", deep, "", ""}}},
      {"fashion-show avatar", Path("/api/v1/fashionshow"), {{"avatar", deep, "", ""}}},
      {"look-book avatar", Path("/api/v2/user/{id}/lookbook"), {{"avatar", avatar_deep, "", ""}}},
  };
  for (const Case& c : cases) {
    // The result is empty when the connection ends without an answer, which is how a crash would
    // show; the assertion below therefore comes before the status is read. client_ is called
    // directly because the form is multipart.
    auto result = client_->Post(c.path.c_str(), c.form);
    ASSERT_TRUE(result) << c.what;
    EXPECT_EQ(result->status, 400) << c.what;
  }
  // Nesting the records really have still reads.
  auto batch = Post(Path("/api/v1"), {{"batch", R"([{"method":"GET","relative_url":"api/v1/user/)" +
                                                    std::to_string(guest_.user_id) + "?api_token=" +
                                                    guest_.token + R"(","request_id":"user"}])"}});
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->status, 200);
}

// Registers an account with a good token, then asks for the same account with tokens that each
// fail in one respect. A refusal must also keep the account's email out of its body, and the
// original password must still log in afterwards.
TEST_F(HostileTest, AppleSignInNeedsATokenSignedForThatUser) {
  const std::string path = "/api/v1/mobile/user/register?buildVersion=1";
  auto owner =
      Post(path, {{"appleIdToken", AppleToken("apple-ann")}, {"appleUserId", "apple-ann"}});
  ASSERT_TRUE(owner && owner->status == 200);
  // The registration answer carries the generated credentials; they are kept to search the
  // refusals for the email and to log in at the end.
  std::string email = Json(owner->body)["Email"].GetString();
  std::string password = Json(owner->body)["Password"].GetString();

  const std::string other_seed(64, '7');
  int64_t now = server_->NowUnix();
  const std::string audience = server_->options().apple_audience;
  std::string good = AppleToken("apple-ann");
  std::string tampered = good;
  // The first dot ends the token's header, so this index is the third character of the claims.
  // Flipping its lowest bit changes the claims while the signature stays the one made for the old
  // text.
  tampered[good.find('.') + 3] ^= 1;  // a claim changed after signing
  struct Case {
    const char* what;
    std::string token;
  };
  // Every row is sent with the user id apple-ann. The token for apple-bob is properly signed, so
  // only comparing its subject with the claimed user can refuse it; the expired one differs from a
  // good one only in ending a second before now.
  const Case cases[] = {
      {"no token", ""},
      {"not a signed token", "id-token"},
      {"another user's token", AppleToken("apple-bob")},
      {"signed by another key",
       engine::identity::SignAppleIdentityToken(other_seed, "apple-ann", audience, now + 60)},
      {"expired",
       engine::identity::SignAppleIdentityToken(kAppleSeed, "apple-ann", audience, now - 1)},
      {"issued to another app", engine::identity::SignAppleIdentityToken(
                                    kAppleSeed, "apple-ann", "com.other.app", now + 60)},
      {"tampered", tampered},
  };
  for (const Case& c : cases) {
    auto taken = Post(path, {{"appleIdToken", c.token}, {"appleUserId", "apple-ann"}});
    ASSERT_TRUE(taken) << c.what;
    EXPECT_EQ(taken->status, 400) << c.what;
    EXPECT_EQ(taken->body.find(email), std::string::npos) << c.what;
  }
  // The owner still logs in with the password the account was given.
  auto login =
      Post("/api/v1/mobile/user/login?buildVersion=1", {{"email", email}, {"password", password}});
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 200);
}

// After the deletion request, the token must fail for a read and for a write with 401, and the
// password must fail at login with 400, so neither way back into the account remains.
TEST_F(HostileTest, ADeletedAccountsTokenAndPasswordStopWorking) {
  auto deletion = Post(Path("/api/v1/user/{id}/requestdeletion"));
  ASSERT_TRUE(deletion && deletion->status == 200);
  EXPECT_EQ(Get(Path("/api/v1/user/{id}"))->status, 401);
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/progress"))->status, 401);
  auto login = Post("/api/v1/mobile/user/login?buildVersion=1",
                    {{"email", guest_.email}, {"password", guest_.password}});
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 400);
}

TEST_F(HostileTest, ANeighbourSeesOnlyTheProfileAVisitShows) {
  auto other = server_->CreateGuest();
  auto result = Get(Path("/api/v1/neighbor/" + std::to_string(other.user_id)));
  ASSERT_TRUE(result && result->status == 200);
  auto answer = Json(result->body);
  ASSERT_TRUE(answer.IsObject());
  // Comparing the whole key list, in order, makes the test fail as soon as any further field of
  // the other player's record is added to the answer.
  EXPECT_EQ(answer.Keys(), (std::vector<std::string>{"Info", "Avatar", "Floors"}));
  EXPECT_EQ(answer["Info"].Keys(), (std::vector<std::string>{"user_id", "user_name"}));
  // The answer has no Stockroom or Wardrobe, so the checks below rely on FromJson leaving empty
  // ones in place, not null pointers.
  auto user = game::model::FromJson<game::model::User>(result->body);
  EXPECT_EQ(user->Info->user_id, other.user_id);
  EXPECT_EQ(user->Floors, 1);
  EXPECT_TRUE(user->Stockroom->Inventory->empty());
  EXPECT_TRUE(user->Wardrobe->Closet->empty());
}

// Runs the server with a body limit of 64 KiB (65536 bytes), small enough that the tests can
// exceed it with short requests; the other options stay those of ServerTest.
class HostileLimitsTest : public ServerTest {
 protected:
  ServerOptions Options() override {
    ServerOptions options = ServerTest::Options();
    options.max_body_bytes = 64u << 10;
    return options;
  }
};

TEST_F(HostileLimitsTest, BodiesAreBoundedHoweverTheyAreFramed) {
  const std::string path = Path("/api/v1/user/{id}/progress");
  // Chunked: no length is stated, the limit holds while it is read.
  std::string chunked = "POST " + path +
                        " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded"
                        "\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Each chunk holds 0x8000 = 32768 bytes. Two of them reach the limit of 65536 exactly and the
  // third passes it; all eight make 262144. Since the chunk sizes come one at a time, the total
  // can only be found by adding them up during the read.
  for (int i = 0; i < 8; ++i) chunked += "8000\r\n" + std::string(0x8000, 'a') + "\r\n";
  chunked += "0\r\n\r\n";
  // One status and no more: the unread chunks must not be answered as if they were further
  // requests.
  EXPECT_EQ(Statuses(RawExchange(server_->port(), chunked)), std::vector<int>{413});
  // Compressed: 16 MiB of zeros sent in a few kilobytes are refused as they are inflated.
  httplib::Client compressing("127.0.0.1", server_->port());
  compressing.set_compress(true);
  // The limit has to count inflated bytes here, because the compressed body is far below 64 KiB on
  // the wire.
  auto gzip = compressing.Post(path.c_str(), "x=" + std::string(16u << 20, '0'),
                               "application/x-www-form-urlencoded");
  ASSERT_TRUE(gzip);
  EXPECT_EQ(gzip->status, 413);
  // The remote log keeps entries of a bounded size and number.
  const std::string log = "/api/v1/app/log?buildVersion=1&platform=android";
  // The message alone is 100000 bytes, above the 65536 allowed for a body.
  httplib::MultipartFormDataItems long_entry = {{"message", std::string(100000, 'm'), "", ""}};
  auto refused = client_->Post(log.c_str(), long_entry);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 413);
  // Entries are added directly on the server, ten more than it may keep. They are numbered from 0,
  // so the last is kMaxRemoteLogEntries + 9; finding it at the back shows that the newest entry is
  // kept when the log is full.
  for (size_t i = 0; i < Server::kMaxRemoteLogEntries + 10; ++i) {
    server_->AddRemoteLog("entry " + std::to_string(i));
  }
  EXPECT_LE(server_->RemoteLog().size(), Server::kMaxRemoteLogEntries);
  EXPECT_EQ(server_->RemoteLog().back(),
            "entry " + std::to_string(Server::kMaxRemoteLogEntries + 9));
  // The server goes on.
  EXPECT_EQ(Post(path)->status, 200);
}

// Sends requests whose end depends on which header is believed. A reader that picks another length
// than its neighbour would take part of a body for the next request, so the server must answer 400
// and not choose.
TEST_F(HostileTest, FramingTwoParsersCouldReadDifferentlyIsRefused) {
  const std::string target = Path("/api/v1/user/{id}/tutorial");
  // The head stops before the blank line, so that each case can add its own framing headers and
  // finish it.
  const std::string head = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                           "Content-Type: application/x-www-form-urlencoded\r\n";
  struct Case {
    const char* what;
    std::string text;
  };
  // In the first row the body is "=" by one length and "=&=" by the other, leaving "&=" over. In
  // the second, a length of 3 would take the text "1\r\n", while the chunks hold the single byte
  // "=".
  const Case cases[] = {
      {"two differing lengths", head + "Content-Length: 1\r\nContent-Length: 3\r\n\r\n=&="},
      {"a length and chunks",
       head + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n=\r\n0\r\n\r\n"},
      {"a GET with a body",
       "GET " + Path("/api/v1/user/{id}") + " HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n=="},
  };
  for (const Case& c : cases) {
    // The vector has one element, so a second answer, produced from the bytes left over, would
    // fail the case as well.
    EXPECT_EQ(Statuses(RawExchange(server_->port(), c.text)), std::vector<int>{400}) << c.what;
  }
  // Two equal lengths are one length.
  EXPECT_EQ(Statuses(RawExchange(
                server_->port(),
                head + "Content-Length: 1\r\nContent-Length: 1\r\nConnection: close\r\n\r\n=")),
            std::vector<int>{200});
}

TEST_F(HostileTest, PipelinedRequestsAreAllAnsweredInOrder) {
  // Requests sent in one write on one connection, with and without bodies: each is answered, in
  // the order sent.
  const std::string form = "option=no";
  // The method and path go in front of this, and the body's length or encoding and the blank line
  // after it, so one text serves several kinds of framing.
  const std::string form_head =
      "HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n";
  const std::string consent = "POST " + Path("/api/v1/user/{id}/personalizedads") + " " + form_head;
  const std::string get_user = "GET " + Path("/api/v1/user/{id}") + " HTTP/1.1\r\nHost: x\r\n\r\n";
  // Ends a pipeline: the unknown path gives a recognisable 404, and Connection: close makes the
  // server hang up, so RawExchange returns then and does not wait out its five seconds.
  const std::string last =
      "GET " + Path("/api/v1/nothing/here") + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  const std::string three = get_user + consent + "Content-Length: " + std::to_string(form.size()) +
                            "\r\n\r\n" + form + last;
  std::string raw = RawExchange(server_->port(), three, true);
  EXPECT_EQ(Statuses(raw), (std::vector<int>{200, 200, 404}));
  // Each answer is found by a text of its own, which proves the order of the bodies and not only
  // of the status codes.
  size_t user = raw.find("\"user_id\":" + std::to_string(guest_.user_id));
  size_t success = raw.find("\"success\":true");
  size_t missing = raw.find("not found");
  EXPECT_NE(user, std::string::npos);
  // npos is the largest size_t, so an absent user or success text already fails a comparison. An
  // absent "not found" would pass as the last position and needs its own check.
  EXPECT_TRUE(user < success && success < missing && missing != std::string::npos);
  // The pipelined body reached its handler: option=no is stored. This also sets the starting point
  // for the check of Yes further down.
  EXPECT_EQ(ReadUser()->Info->Personalized_Ads, game::model::PersonalizedAds::No);

  struct Case {
    const char* what;
    std::string text;
    std::vector<int> statuses;
  };
  // The chunks "opti" (4 bytes) and "on=yes" (6) join to option=yes. In the row with differing
  // lengths, a length of 0 would leave the GET behind to be answered, while 45 would swallow part
  // of it; the only answer allowed is the 400.
  const Case cases[] = {
      {"a chunked body, then a read",
       consent + "Transfer-Encoding: chunked\r\n\r\n4\r\nopti\r\n6\r\non=yes\r\n0\r\n\r\n" +
           get_user + last,
       {200, 200, 404}},
      {"many small requests",
       get_user + get_user + get_user + get_user + get_user + last,
       {200, 200, 200, 200, 200, 404}},
      // A request refused for its framing or not understood ends the connection: what it left
      // unread is never taken for the next request.
      {"differing lengths",
       "POST " + Path("/api/v1/user/{id}/tutorial") + " " + form_head +
           "Content-Length: 45\r\nContent-Length: 0\r\n\r\n" + get_user,
       {400}},
      {"a request line that is not HTTP", "NONSENSE\r\n\r\n" + get_user, {400}},
  };
  // Reading until the server closes means that a late extra answer is caught too, and that a
  // refused request is given time to end its connection.
  for (const Case& c : cases) {
    EXPECT_EQ(Statuses(RawExchange(server_->port(), c.text, true)), c.statuses) << c.what;
  }
  // The setting was No before these cases, so Yes can only come from the chunked body having been
  // joined correctly.
  EXPECT_EQ(ReadUser()->Info->Personalized_Ads, game::model::PersonalizedAds::Yes);

  // A burst larger than the server's read buffer, so that requests and bodies straddle its ends.
  std::string burst;
  std::vector<int> expected;
  // Each round adds a GET without a body and a POST with one, answered 404 and 200. With 150
  // rounds and the closing request, 301 answers are expected in exactly this order.
  for (int i = 0; i < 150; ++i) {
    burst += "GET /api/v1/nothing/" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\n\r\n";
    burst += consent + "Content-Length: 10\r\n\r\noption=yes";
    expected.insert(expected.end(), {404, 200});
  }
  // Guards the test itself: if shorter requests ever brought the burst to 32 KiB or less, it would
  // no longer cover what it is meant to.
  ASSERT_GT(burst.size(), 32u << 10);
  expected.push_back(404);
  EXPECT_EQ(Statuses(RawExchange(server_->port(), burst + last, true)), expected);
}

// Gives the server eight workers and half a second to read a request, so that the tests can
// outnumber the workers and wait for the limit to pass within a short run.
class HostileSlowClientTest : public ServerTest {
 protected:
  ServerOptions Options() override {
    ServerOptions options = ServerTest::Options();
    options.worker_threads = 8;
    options.request_read_limit = std::chrono::milliseconds(500);
    return options;
  }
};

TEST_F(HostileSlowClientTest, ClientsSendingSlowlyDoNotHoldTheWorkers) {
  // Twice as many connections as workers, each sending its headers a byte at a time.
  std::vector<int> slow;
  for (int i = 0; i < 16; ++i) {
    int fd = ConnectLoopback(server_->port());
    ASSERT_GE(fd, 0);
    slow.push_back(fd);
  }
  // Shared with the drip thread, hence atomic: the main thread sets it and the loop looks at it
  // once per round.
  std::atomic<bool> stop{false};
  std::thread drip([&] {
    // There is no blank line at the end, and forty rounds send only forty of these sixty bytes, so
    // none of the slow connections ever completes its headers.
    const std::string head = "GET /api/v1/fashionshows HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    for (size_t at = 0; at < 40 && !stop; ++at) {  // at most four seconds
      // The result of send() is ignored because the server may already have closed the connection;
      // MSG_DONTWAIT keeps one full socket from delaying the others.
      for (int fd : slow)
        ::send(fd, head.data() + at % head.size(), 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // Lets the slow connections get their first bytes in before the ordinary request, yet stays
  // below the 500 ms read limit so that they are still open when it is made.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  httplib::Client client("127.0.0.1", server_->port());
  // Should the workers be held, the request comes back without a result after two seconds instead
  // of hanging the test.
  client.set_read_timeout(std::chrono::seconds(2));
  auto start = std::chrono::steady_clock::now();
  auto result = client.Get(Path("/api/v1/user/{id}").c_str());
  auto waited = std::chrono::steady_clock::now() - start;
  // The thread is stopped and joined before the sockets are closed, since it still sends on them,
  // and before the assertions, since returning from the test with a joinable thread would
  // terminate the process.
  stop = true;
  drip.join();
  for (int fd : slow) ::close(fd);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_LT(waited, std::chrono::seconds(2));
}

TEST_F(HostileSlowClientTest, AQuietKeptConnectionAndASlowBodyAreClosedAtTheLimit) {
  // Reads until the server closes the connection (true) or two seconds pass (false).
  auto closed_by_server = [](int fd, std::string& got) {
    // Two seconds are four times the read limit set for this fixture, which leaves room for a slow
    // machine.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd wait{fd, POLLIN, 0};
      if (::poll(&wait, 1, 50) <= 0) continue;
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      // A close and a connection error both count as closed by the server; earlier bytes have been
      // added to `got`.
      if (n <= 0) return true;
      got.append(buffer, static_cast<size_t>(n));
    }
    return false;
  };
  // Without Connection: close the server may keep the connection after answering, so it is the
  // silence that follows that must end it.
  const std::string get = "GET " + Path("/api/v1/user/{id}") + " HTTP/1.1\r\nHost: x\r\n\r\n";
  int quiet = ConnectLoopback(server_->port());
  ASSERT_GE(quiet, 0);
  ::send(quiet, get.data(), get.size(), MSG_NOSIGNAL);
  std::string answer;
  EXPECT_TRUE(closed_by_server(quiet, answer));
  EXPECT_EQ(Statuses(answer), std::vector<int>{200});
  ::close(quiet);
  // The headers promise a body that never comes.
  int slow = ConnectLoopback(server_->port());
  ASSERT_GE(slow, 0);
  // Ten bytes are announced and one is sent, so the request stays incomplete until the limit
  // passes.
  const std::string head = "POST " + Path("/api/v1/user/{id}/tutorial") +
                           " HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n=";
  ::send(slow, head.data(), head.size(), MSG_NOSIGNAL);
  // The lambda appends to its argument, so the first connection's answer has to be cleared away.
  answer.clear();
  EXPECT_TRUE(closed_by_server(slow, answer));
  // Closing without a word and answering 400 first are both accepted; anything that treats the
  // partial body as complete is not.
  EXPECT_TRUE(Statuses(answer).empty() || Statuses(answer) == std::vector<int>{400});
  ::close(slow);
}

TEST_F(HostileTest, InputThatCannotBeStoredOrEchoedIsRefused) {
  // The whole saved world is compared before and after the refusals, which catches a change made
  // anywhere by a request that was then answered 400.
  std::string before = server_->WithWorld([](World& world) { return world.Save(); });
  // Well-formed JSON whose single item id has 20000 digits: it is refused for its size, not for
  // its syntax.
  const std::string huge_avatar = R"({"Items":[)" + std::string(20000, '1') + R"(],"Makeup":{}})";
  std::string many_items = R"({"Items":[1001)";
  // One id is already in the text, so the list ends with 101 entries.
  for (int i = 0; i < 100; ++i) many_items += ",1001";
  many_items += "]}";
  struct Case {
    const char* what;
    std::string path;
    httplib::Params form;
  };
  // 0xFF occurs nowhere in UTF-8, ED A0 80 would encode the surrogate U+D800, and C0 AF is a
  // two-byte spelling of "/", which has a one-byte form. NaN and infinity parse as floating-point
  // numbers but have no form in JSON.
  const Case cases[] = {
      {"a stray UTF-8 byte in a form value",
       Path("/api/v1/user/{id}/preparerequesteddata"),
       {{"type", "json\xff"}}},
      {"an encoded surrogate in a form value",
       Path("/api/v1/user/{id}/preparerequesteddata"),
       {{"type", "\xed\xa0\x80"}}},
      {"an overlong slash in the query", Path("/api/v1/user/{id}/tutorial?x=%C0%AF"), {{"", ""}}},
      {"a NaN offset",
       "/api/v2/item/1001/assets/10011?accessToken=" + std::string(kToolToken),
       {{"x_pos", "nan"}, {"y_pos", "1"}}},
      {"an infinite offset",
       "/api/v2/item/1001/assets/10011?accessToken=" + std::string(kToolToken),
       {{"x_pos", "1"}, {"y_pos", "inf"}}},
      {"an avatar larger than any outfit", Path("/api/v1/fashionshow"), {{"avatar", huge_avatar}}},
      {"a display name longer than any name",
       "/api/v1/mobile/user/register?buildVersion=1",
       {{"appleIdToken", AppleToken("apple-long")},
        {"appleUserId", "apple-long"},
        {"appleDisplayName", std::string(5000, 'n')}}},
      {"an avatar wearing too many items",
       Path("/api/v2/user/{id}/lookbook"),
       {{"avatar", many_items}}},
  };
  for (const Case& c : cases) {
    auto result = client_->Post(c.path.c_str(), c.form);
    ASSERT_TRUE(result) << c.what;
    EXPECT_EQ(result->status, 400) << c.what;
  }
  // A batch sub-request is held to the same rule.
  auto batch =
      Post(Path("/api/v1"), {{"batch", R"([{"method":"GET","relative_url":"api/v1/user/)" +
                                           std::to_string(guest_.user_id) + "?x=%FF&api_token=" +
                                           guest_.token + R"(","request_id":"user"}])"}});
  ASSERT_TRUE(batch && batch->status == 200);
  // The batch itself succeeds with 200; the refusal stands in the entry named by the request_id,
  // so one bad sub-request does not fail the whole batch.
  EXPECT_EQ(Json(batch->body)["user"]["Error"]["Code"].GetInt(), 400);
  EXPECT_EQ(server_->WithWorld([](World& world) { return world.Save(); }), before);
  // A well-formed name in any script is kept.
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/preparerequesteddata"),
                 {{"type", "d\xc3\xa9j\xc3\xa0 \xf0\x9f\x91\x97"}})
                ->status,
            200);
}

TEST_F(HostileTest, ATokenSentInThePathIsNotLogged) {
  // The token stands where an id belongs, first whole and then without its first eleven
  // characters. Searching the log for the shorter part finds either form.
  Get("/api/v1/user/" + guest_.token + "?buildVersion=1");
  Get("/api/v1/neighbor/" + guest_.token.substr(11));  // without the kind in front
  for (const auto& line : server_->ServerLog()) {
    EXPECT_EQ(line.find(guest_.token.substr(11)), std::string::npos) << line;
  }
  bool logged_id = false;
  // An ordinary request must leave its user id in the log; otherwise the search above could pass
  // merely because nothing was logged.
  Get(Path("/api/v1/user/{id}"));
  for (const auto& line : server_->ServerLog()) {
    logged_id = logged_id || line.find(std::to_string(guest_.user_id)) != std::string::npos;
  }
  EXPECT_TRUE(logged_id);  // ids are no secret and stay readable
}

// Economy: the server grants nothing it did not charge for.
class HostileEconomyTest : public ServerTest {
 protected:
  // Three ad rewards a day let a test reach the limit in a few requests.
  ServerOptions Options() override {
    ServerOptions options = ServerTest::Options();
    options.ad_rewards_per_day = 3;
    return options;
  }
  // Returns a copy read from the server at the time of the call, so a value kept from before a
  // request can be compared with a fresh one after it.
  game::model::Stats Stats() { return *ReadUser()->Stats; }
  // Applies `f` to the guest's live record inside WithWorld, without a request, to set up balances
  // that play would take long to reach. The world is passed along for tests that also change
  // prices.
  template <class F>
  void Change(F&& f) {
    server_->WithWorld([&](World& world) { f(*world.FindUser(guest_.user_id), world); });
  }
};

TEST_F(HostileEconomyTest, AFiveDayClaimPaysEachDayOnce) {
  // With a streak of 5 all the days used below are open to claim, so a refusal can only come from
  // the repeated day.
  Change([](game::model::User& user, World&) { user.FiveDayGiftsData->Streak = 5; });
  int64_t coins = Stats().Coins;
  // The repeats are adjacent, many, or apart as in "2,3,2". The coins are compared afterwards, so
  // paying the first mention of a day before noticing the second would fail.
  for (const char* days : {"1,1", "1,1,1,1,1,1,1,1", "2,3,2"}) {
    EXPECT_EQ(Post(Path("/api/v1/user/{id}/claimfivedayrewards"), {{"days", days}})->status, 400)
        << days;
  }
  EXPECT_EQ(Stats().Coins, coins);
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/claimfivedayrewards"), {{"days", "1,3"}})->status, 200);
  // Day 1 pays 500 and day 3 pays 1500; that both still pay shows that the refused claims did not
  // use them up.
  EXPECT_EQ(Stats().Coins, coins + 500 + 1500);
}

TEST_F(HostileEconomyTest, RewardedAdsHaveADailyLimitAndEnergyItsCap) {
  const std::string ads = "/api/v1/app/admobads?buildVersion=1&api_token=" + guest_.token;
  const std::string id = std::to_string(guest_.user_id);
  // A fixed clock keeps the day from changing in the middle of the test and lets it step to the
  // next day on demand.
  server_->SetClock(std::chrono::system_clock::from_time_t(1800000000));
  // Five below the cap of 150, so the first reward fills the energy and the second has nothing
  // left to add.
  Change([](game::model::User& user, World&) { user.Stats->Energy = 145; });
  ASSERT_EQ(Post(ads, {{"puid", id + "&guest-energy"}, {"pc", "energy"}})->status, 200);
  EXPECT_EQ(Stats().Energy, 150);
  EXPECT_EQ(InBandCode(Post(ads, {{"puid", id + "&guest-energy"}, {"pc", "energy"}})), 1104);
  EXPECT_EQ(Stats().Energy, 150);
  int32_t tokens = Stats().Tokens;
  // One of the three daily grants went to energy, and the one refused at the cap did not count.
  // Two of these five requests therefore pay 5 tokens each, and the rest pay nothing.
  for (int i = 0; i < 5; ++i) Post(ads, {{"puid", id + "&guest-tokens"}, {"pc", "tokens"}});
  EXPECT_EQ(Stats().Tokens, tokens + 2 * 5);  // three grants a day in all
  server_->AdvanceClock(std::chrono::hours(24));
  EXPECT_EQ(Post(ads, {{"puid", id + "&guest-tokens"}, {"pc", "tokens"}})->status, 200);
}

TEST_F(HostileEconomyTest, AStockroomOrderChargesEachGoodInItsCurrencyWithinBounds) {
  // Prices one good only in credits and the other only in coins, so that each balance shows the
  // charge for one good.
  Change([](game::model::User& user, World& world) {
    world.state().items[2010].coins = 0;
    world.state().items[2010].credits = 4;
    world.state().items[2011].coins = 30;
    world.state().items[2011].credits = 0;
    user.Stats->Coins = 100000;
    user.Stats->Credit = 100;
    (*user.Collections)["3"] = 1;  // the collection of 2009 to 2012
  });
  auto order = [&](const std::string& items, const char* quantity) {
    return Post(
        Path("/api/v1/user/{id}/stockroom"),
        {{"collectionId", "3"}, {"items", items}, {"quantity", quantity}, {"instantly", "1"}});
  };
  ASSERT_EQ(order("2010,2011", "5")->status, 200);
  // 100 - 20 for five pieces at 4 credits - 2 for the two goods delivered at once leaves 78.
  EXPECT_EQ(Stats().Credit, 100 - 4 * 5 - 2);  // and a credit a good for the instant delivery
  // 30 * 5 = 150 coins, less a tenth, is 135, leaving 99865.
  EXPECT_EQ(Stats().Coins, 100000 - (30 * 5 * 9 / 10));  // five at a time save 10%
  EXPECT_EQ(InBandCode(order("2010", "100")), 1002);     // 400 credits
  std::string many = "2011";
  // The list grows to 41 entries of the same good, so the count of entries is what is refused,
  // whatever their number of distinct ids.
  for (int i = 0; i < 40; ++i) many += ",2011";
  EXPECT_EQ(order(many, "100")->status, 400);  // too many items in one order
  // Another 100 would bring the count to 1000050. The coins left easily pay for the order, so the
  // refusal comes from the stock and the count must stay as it was.
  Change([](game::model::User& user, World&) { (*user.Stockroom->Inventory)[2011] = 999950; });
  EXPECT_EQ(InBandCode(order("2011", "100")), 1102);
  EXPECT_EQ(*ReadUser()->Stockroom->Inventory->get(2011), 999950);
}

TEST_F(HostileEconomyTest, FreeGiftsAreTheConfigurationsAndGoOnlyToRelations) {
  const std::string neighbour = "100000000001";
  auto stranger = server_->CreateGuest();
  // The receiver is the same neighbour who can be sent a gift below, so it is the item that is
  // refused here.
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/gift/1039"), {{"giftType", "FR"}, {"invitees", neighbour}})
                ->status,
            400);
  auto sent =
      Post(Path("/api/v1/user/{id}/gift/2003"),
           {{"giftType", "FR"}, {"invitees", neighbour + "," + std::to_string(stranger.user_id)}});
  ASSERT_TRUE(sent && sent->status == 200);
  // The request names a neighbour and a stranger, and the answer lists one gift: an unrelated
  // receiver is left out without failing the rest.
  EXPECT_EQ(Json(sent->body)["data"].Size(), 1u);
  // The stranger has only the gifts a new player finds waiting, none from this sender.
  auto read = ReadUser(stranger);
  for (const auto& gift : *read->ReceivedGifts) {
    EXPECT_NE(gift->SenderId, guest_.user_id) << "a gift reached a player who is not a relation";
  }
}

TEST_F(HostileEconomyTest, MakeupIsWornOnlyWhenOwnedOrFree) {
  // The credits pay for the shade bought further down; having them must not be enough to wear it.
  Change([](game::model::User& user, World&) { user.Stats->Credit = 100; });
  auto wear = [&](const char* version) {
    return Post(Path("/api/v1/user/{id}/avatar"),
                {{"makeupAsset", "110"}, {"makeupVersion", version}})
        ->status;
  };
  EXPECT_EQ(wear("5"), 400);
  EXPECT_EQ(wear("9"), 400);
  EXPECT_EQ(wear("1"), 200);  // an unpriced shade
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/makeup"), {{"assetId", "110"}, {"version", "5"}})->status,
            200);
  // The very request refused at the start now succeeds, so owning the shade is what made the
  // difference.
  EXPECT_EQ(wear("5"), 200);
}

TEST_F(HostileEconomyTest, AnotherPlayersStoreSellsOnlyWhatItHolds) {
  const int64_t neighbour = 100000000001LL;
  int32_t held = 0, not_held = 0;
  // Picks, among goods with a coin price, the first that the neighbour's store holds and the first
  // that it does not. Both are real and priced, so only the store's stock can tell them apart.
  server_->WithWorld([&](World& world) {
    auto& merchandise = *world.FindStore(neighbour, 1)->store->Merchandise;
    for (const auto& [id, item] : world.state().items) {
      if (item.kind != ItemInfo::Kind::kGoods || item.coins <= 0) continue;
      // Merchandise is keyed by the id as text, while the item table uses the number.
      if (merchandise.contains(std::to_string(id))) {
        if (held == 0) held = item.id;
      } else if (not_held == 0) {
        not_held = item.id;
      }
    }
    // One piece left: the first purchase must succeed and the next must find none.
    merchandise[std::to_string(held)] = 1;
  });
  ASSERT_NE(held, 0);
  ASSERT_NE(not_held, 0);
  Change([](game::model::User& user, World&) { user.Stats->Coins = 100000; });
  // The owner's earnings are read from CoinBalance, a separate field from the Coins that buyers
  // spend.
  auto owner_balance = [&] {
    return server_->WithWorld(
        [&](World& world) { return world.FindUser(neighbour)->Stats->CoinBalance; });
  };
  int64_t balance = owner_balance();
  auto buy = [&](int32_t item) {
    return Post(Path("/api/v1/user/{id}/store/" + std::to_string(neighbour) + "/item/" +
                     std::to_string(item) + "?floor=1"));
  };
  // A refused sale must leave both sides alone: the buyer keeps all 100000 coins and the owner's
  // balance does not move.
  EXPECT_EQ(buy(not_held)->status, 400);
  EXPECT_EQ(Stats().Coins, 100000);
  EXPECT_EQ(owner_balance(), balance);
  ASSERT_EQ(buy(held)->status, 200);
  EXPECT_GT(owner_balance(), balance);
  EXPECT_EQ(buy(held)->status, 400);  // the last one is sold
}

// Clothes and goods (clothes put on shelves) bought in a mall are worn: they go to the closet,
// once; furniture and decorations go to the stockroom.
TEST_F(HostileEconomyTest, AMallPurchaseGoesWhereItsKindBelongs) {
  using Kind = ItemInfo::Kind;
  struct Case {
    Kind kind;
    bool closet;
  };
  // Says for each kind whether a purchase is expected in the closet; the loop below buys one item
  // of each.
  const Case cases[] = {{Kind::kGoods, true},
                        {Kind::kClothing, true},
                        {Kind::kFurniture, false},
                        {Kind::kDecoration, false}};
  Change([](game::model::User& user, World&) {
    user.Stats->Coins = 10000000;
    user.Stats->Credit = 100000;
  });
  const int64_t mall = server_->WithWorld([](World& world) { return world.state().malls.front(); });
  for (const Case& c : cases) {
    // Looks for an item of this kind that has a price and is not yet in the closet, because an
    // owned one would be refused. Zero stands for none found and stops the test at the assertion
    // below.
    const int64_t item = server_->WithWorld([&](World& world) -> int64_t {
      const auto& closet = *world.FindUser(guest_.user_id)->Wardrobe->Closet;
      for (const auto& [id, info] : world.state().items) {
        if (info.kind == c.kind && (info.coins > 0 || info.credits > 0) &&
            std::find(closet.begin(), closet.end(), id) == closet.end()) {
          return id;
        }
      }
      return 0;
    });
    ASSERT_NE(item, 0) << static_cast<int>(c.kind);
    auto buy = [&] {
      return Post(Path("/api/v1/user/{id}/store/" + std::to_string(mall) + "/item/" +
                       std::to_string(item)));
    };
    // Read anew for each kind, as the purchases before it have already lowered the balances.
    const auto before = ReadUser();
    ASSERT_EQ(buy()->status, 200) << static_cast<int>(c.kind);
    const auto after = ReadUser();
    const auto& closet = *after->Wardrobe->Closet;
    // Counting, not just searching, also catches an item added to the closet twice.
    EXPECT_EQ(std::count(closet.begin(), closet.end(), item), c.closet ? 1 : 0)
        << static_cast<int>(c.kind);
    EXPECT_EQ(after->Stockroom->Inventory->contains(static_cast<int32_t>(item)),
              before->Stockroom->Inventory->contains(static_cast<int32_t>(item)))
        << "nothing bought lands in the goods on hand";
    // An item may be priced in coins or in credits, so a drop in either balance shows that it was
    // paid for.
    EXPECT_TRUE(after->Stats->Coins < before->Stats->Coins ||
                after->Stats->Credit < before->Stats->Credit)
        << static_cast<int>(c.kind);
    if (c.closet) {
      auto again = buy();
      EXPECT_EQ(again->status, 202) << "a second one is refused in band";
      // The refusal must also be free: both balances stay where the first purchase left them.
      EXPECT_EQ(ReadUser()->Stats->Coins, after->Stats->Coins);
      EXPECT_EQ(ReadUser()->Stats->Credit, after->Stats->Credit);
    }
  }
}

}  // namespace
}  // namespace server::testing
