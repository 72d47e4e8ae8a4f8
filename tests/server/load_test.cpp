#include <atomic>
#include <cstdio>
#include <thread>

#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

using LoadTest = ServerTest;

// 64 clients share eight players; every call grants coins through a purchase report, so a lost
// update shows as a balance below the sum of the grants.
TEST_F(LoadTest, ConcurrentClientsLoseNoUpdate) {
  constexpr int kClients = 64;
  constexpr int kCalls = 2000;
  constexpr int kPlayers = 8;
  constexpr int64_t kGrant = 2400;
  const std::string product = "com.brindlecove.quillora.2400coin";
  std::vector<Server::Credentials> players;
  for (int i = 0; i < kPlayers; ++i) players.push_back(server_->CreateGuest());

  std::atomic<int> next{0};
  std::atomic<int> failures{0};
  std::vector<std::atomic<int64_t>> granted(kPlayers);
  std::vector<std::thread> threads;
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", server_->port());
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      for (int call; (call = next.fetch_add(1)) < kCalls;) {
        const auto& player = players[static_cast<size_t>((call + c) % kPlayers)];
        std::string transaction = "load-" + std::to_string(call);
        std::string path = "/api/v1/user/" + std::to_string(player.user_id) + "/iap/" + product +
                           "/android?api_token=" + player.token;
        auto result =
            call % 4 == 3
                ? client.Get(("/api/v1/user/" + std::to_string(player.user_id) +
                              "?api_token=" + player.token)
                                 .c_str())
                : client.Post(path.c_str(),
                              httplib::Params{{"transactionId", transaction},
                                              {"receipt", Server::SignReceipt(
                                                              kReceiptKey, transaction, product)}});
        if (!result || result->status != 200) {
          if (failures.fetch_add(1) < 3) {
            std::fprintf(stderr, "call %d: %s %d\n", call,
                         result ? "status" : httplib::to_string(result.error()).c_str(),
                         result ? result->status : 0);
          }
        } else if (call % 4 != 3) {
          granted[static_cast<size_t>((call + c) % kPlayers)].fetch_add(kGrant);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  int64_t total = 0;
  for (int i = 0; i < kPlayers; ++i) {
    auto user = ReadUser(players[static_cast<size_t>(i)]);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Stats->Coins, 5000 + granted[static_cast<size_t>(i)].load());
    total += user->Stats->Coins - 5000;
  }
  EXPECT_EQ(total, kGrant * (kCalls - kCalls / 4));
}

}  // namespace
}  // namespace server::testing
