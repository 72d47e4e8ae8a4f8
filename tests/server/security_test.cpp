#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

using SecurityTest = ServerTest;

TEST_F(SecurityTest, ATokenNeverActsForAnotherPlayer) {
  auto other = server_->CreateGuest();
  struct Case {
    const char* method;
    std::string path;
  };
  std::string them = std::to_string(other.user_id);
  const Case cases[] = {
      {"GET", "/api/v1/user/" + them},
      {"POST", "/api/v1/user/" + them + "/progress"},
      {"POST", "/api/v1/user/" + them + "/coinbalance"},
      {"POST", "/api/v1/user/" + them + "/floor/1"},
      {"POST", "/api/v1/user/" + them + "/spins"},
      {"GET", "/api/v1/user/" + them + "/store/" + them + "/floor/1"},
  };
  for (const Case& c : cases) {
    for (const std::string& token :
         {guest_.token, std::string(), std::string("mobileguestforged")}) {
      std::string path = c.path + "?api_token=" + token + "&buildVersion=1";
      auto result = std::string(c.method) == "GET" ? Get(path) : Post(path, {{"action", "add"}});
      ASSERT_TRUE(result) << path;
      EXPECT_EQ(result->status, 401) << c.method << " " << c.path << " token " << token.size();
    }
  }
  // Nothing changed for the other player.
  auto user = ReadUser(other);
  EXPECT_EQ(user->Stats->Coins, 5000);
}

TEST_F(SecurityTest, AReplayedPurchaseIsGrantedOnceAndAForgedOneNever) {
  std::string product = "com.brindlecove.quillora.600credit";
  std::string path = Path("/api/v1/user/{id}/iap/" + product + "/android");
  std::string receipt = Server::SignReceipt(kReceiptKey, "tx-1", product);
  int32_t credits = ReadUser()->Stats->Credit;

  auto first = Post(path, {{"transactionId", "tx-1"}, {"receipt", receipt}});
  auto replay = Post(path, {{"transactionId", "tx-1"}, {"receipt", receipt}});
  ASSERT_TRUE(first && replay);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(replay->status, 200);
  EXPECT_EQ(ReadUser()->Stats->Credit, credits + 600);

  struct Forged {
    const char* transaction;
    std::string receipt;
  };
  const Forged forged[] = {
      {"tx-2", receipt},                                            // receipt of another purchase
      {"tx-2", Server::SignReceipt("other key", "tx-2", product)},  // signed with another key
      {"tx-2", ""},
      {"tx-2", std::string(receipt.size(), 'a')},
  };
  for (const Forged& f : forged) {
    auto result = Post(path, {{"transactionId", f.transaction}, {"receipt", f.receipt}});
    ASSERT_TRUE(result);
    EXPECT_NE(result->status, 200) << f.receipt;
  }
  EXPECT_EQ(ReadUser()->Stats->Credit, credits + 600);
  auto reports = server_->Purchases();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[0].granted);
  EXPECT_FALSE(reports[1].granted);
}

TEST_F(SecurityTest, TheServerLogHoldsNoTokenOrPassword) {
  auto registered = Post("/api/v1/mobile/user/register?buildVersion=1");
  auto credentials = Json(registered->body);
  std::string password = credentials["Password"].GetString();
  auto login = Post("/api/v1/mobile/user/login?buildVersion=1",
                    {{"email", credentials["Email"].GetString()}, {"password", password}});
  std::string token = Json(login->body)["Token"].GetString();
  ASSERT_TRUE(Get("/api/v1/user/1?api_token=" + token));
  ASSERT_TRUE(Post(Path("/api/v1/user/{id}/progress")));
  auto lines = server_->ServerLog();
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_EQ(line.find(guest_.token), std::string::npos) << line;
    EXPECT_EQ(line.find(password), std::string::npos) << line;
    EXPECT_EQ(line.find("api_token"), std::string::npos) << line;
  }
  // Neither is stored in the clear either.
  std::string saved = server_->WithWorld([](World& world) { return world.Save(); });
  EXPECT_EQ(saved.find(token), std::string::npos);
  EXPECT_EQ(saved.find(password), std::string::npos);
}

TEST_F(SecurityTest, VisitorsDoNotSeeAnotherPlayersEmail) {
  auto other = server_->CreateGuest();
  server_->WithWorld(
      [&](World& world) { world.FindUser(other.user_id)->Info->email = "private@example.com"; });
  for (const char* path : {"/api/v1/neighbor/{other}", "/api/v1/user/{other}/avatar"}) {
    std::string target = path;
    target.replace(target.find("{other}"), 7, std::to_string(other.user_id));
    auto result = Get(Path(target));
    ASSERT_TRUE(result && result->status == 200) << path;
    EXPECT_EQ(result->body.find("private@example.com"), std::string::npos) << path;
    auto user = game::model::FromJson<game::model::User>(result->body);
    EXPECT_EQ(user->Info->user_id, other.user_id);
  }
  EXPECT_EQ(ReadUser(other)->Info->email, "private@example.com");  // the player's own read
}

}  // namespace
}  // namespace server::testing
