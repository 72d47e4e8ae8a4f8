/*
 * Tests the server's account endpoints over HTTP, from registration and log-in to store progress,
 * privacy requests, remote logging and app configuration. Most tests use the fixture's running
 * server and its registered guest, change state by posting requests, and then read the user back
 * to see what was kept. Where a request cannot set up the state, a test edits the world directly
 * or moves the server's clock. The last test runs its own servers in turn over one saved world
 * file.
 */
#include <chrono>

#include "tests/server/server_fixture.h"
#include "tests/support/temp_folder.h"

namespace server::testing {
namespace {

using AccountTest = ServerTest;

TEST_F(AccountTest, GuestRegistersLogsInAndReadsItself) {
  // No form is sent, so the server makes up the email and password of a new guest. They are the
  // only way to log in to this account later.
  auto registered = Post("/api/v1/mobile/user/register?buildVersion=1");
  ASSERT_TRUE(registered);
  ASSERT_EQ(registered->status, 200);
  auto credentials = Json(registered->body);
  std::string email = credentials["Email"].GetString();
  std::string password = credentials["Password"].GetString();
  EXPECT_FALSE(password.empty());

  auto login =
      Post("/api/v1/mobile/user/login?buildVersion=1", {{"email", email}, {"password", password}});
  ASSERT_TRUE(login);
  ASSERT_EQ(login->status, 200);
  auto answer = Json(login->body);
  Server::Credentials player{answer["UserId"].GetInt64(), answer["Token"].GetString(), email,
                             password};
  // Guest ids lie in a range of their own, from 5000000001 to 5499999999, and a guest's token
  // carries a readable marker. The Apple test below checks the opposite for both.
  EXPECT_GE(player.user_id, 5000000001LL);
  EXPECT_LE(player.user_id, 5499999999LL);
  EXPECT_NE(player.token.find("mobileguest"), std::string::npos);

  auto user = ReadUser(player);
  ASSERT_TRUE(user);
  EXPECT_EQ(user->Info->user_id, player.user_id);
  EXPECT_EQ(user->Floors, 1);
  EXPECT_FALSE(user->Error);  // a successful read never carries an error record
  EXPECT_FALSE(user->Wardrobe->Closet->empty());

  // A second log-in gives a new token; the first keeps working.
  auto again =
      Post("/api/v1/mobile/user/login?buildVersion=1", {{"email", email}, {"password", password}});
  ASSERT_TRUE(again && again->status == 200);
  EXPECT_TRUE(ReadUser(player));
}

TEST_F(AccountTest, LoginWithAWrongPasswordIsRefused) {
  // The email is the guest's own and only the password is off by one added character, so the
  // refusal must come from the password check.
  auto login = Post("/api/v1/mobile/user/login?buildVersion=1",
                    {{"email", guest_.email}, {"password", guest_.password + "x"}});
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 400);
}

TEST_F(AccountTest, AppleRegistrationFindsTheSameAccountAgain) {
  // The same form is posted twice. The Apple user id ties both to one account, so the email stays
  // the same while each answer brings a password.
  httplib::Params form = {{"appleIdToken", AppleToken("apple-user-1")},
                          {"appleUserId", "apple-user-1"}};
  auto first = Post("/api/v1/mobile/user/register?buildVersion=1", form);
  auto second = Post("/api/v1/mobile/user/register?buildVersion=1", form);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->status, 200);
  std::string email = Json(first->body)["Email"].GetString();
  EXPECT_EQ(email, Json(second->body)["Email"].GetString());
  // The newest password logs in; the account is not a guest.
  auto login = Post("/api/v1/mobile/user/login?buildVersion=1",
                    {{"email", email}, {"password", Json(second->body)["Password"].GetString()}});
  ASSERT_TRUE(login && login->status == 200);
  auto answer = Json(login->body);
  EXPECT_EQ(std::string(answer["Token"].GetString()).find("mobileguest"), std::string::npos);
  EXPECT_FALSE(IsGuestId(answer["UserId"].GetInt64()));
}

TEST_F(AccountTest, ProgressSellsGoodsIntoTheCoinBalanceAndCollectionMovesThem) {
  // A fixed clock makes the sales depend only on the time the test adds later, not on how long it
  // takes to run.
  server_->SetClock(std::chrono::system_clock::from_time_t(1800000000));
  // Sales are simulated from the first read on.
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/progress"))->status, 200);
  // Put one good on a shelf of the guest's store.
  auto user = ReadUser();
  // Takes whatever the new guest has first in storage and in stock; both must hold at least one
  // entry, since begin() is dereferenced unchecked.
  int32_t shelf_item = user->Stockroom->Storage->begin()->first;
  int32_t good = user->Stockroom->Inventory->begin()->first;
  // One unit of it: the whole stock goes on sale.
  server_->WithWorld(
      [&](World& world) { (*world.FindUser(guest_.user_id)->Stockroom->Inventory)[good] = 1; });
  auto placed = Post(
      Path("/api/v1/user/{id}/floor/1"),
      {{"itemId", std::to_string(shelf_item)}, {"gridX", "2"}, {"gridY", "2"}, {"action", "add"}});
  ASSERT_TRUE(placed && placed->status == 200);
  // Placing the item gives it an identifier of its own, and the shelf request needs that rather
  // than the item id.
  std::string shelf = std::to_string(Json(placed->body)["Identifier"].GetInt());
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/floor/1/shelf/" + shelf),
                 {{"itemId", std::to_string(good)}, {"shelfIndex", "1"}, {"method", "add"}})
                ->status,
            200);
  // With a single unit on the shelf, two minutes have to be enough to sell it.
  server_->AdvanceClock(std::chrono::minutes(2));
  auto progress = Post(Path("/api/v1/user/{id}/progress"));
  ASSERT_TRUE(progress && progress->status == 200);
  auto answer = Json(progress->body);
  ASSERT_TRUE(answer["SoldItems"].IsArray());
  ASSERT_EQ(answer["SoldItems"].Size(), 1u);  // one good was offered
  EXPECT_EQ(answer["SoldItems"][0].GetInt(), good);
  // The sale is credited to the coin balance, which is kept apart from the player's coins until it
  // is collected.
  int64_t balance = answer["ChangeItems"]["CoinBalance"].GetInt64();
  EXPECT_GT(balance, 0);
  // The sold list is cleared by the read.
  EXPECT_EQ(Json(Post(Path("/api/v1/user/{id}/progress"))->body)["SoldItems"].Size(), 0u);

  // Read after the sale and before the collection, so the difference is exactly the balance: with
  // 100 coins and a balance of 5, collecting must give 105 and leave 0.
  int64_t coins = ReadUser()->Stats->Coins;
  auto collected = Post(Path("/api/v1/user/{id}/coinbalance"));
  ASSERT_TRUE(collected && collected->status == 200);
  auto collected_answer = Json(collected->body);
  auto stats = collected_answer["ChangeItems"];
  EXPECT_EQ(stats["Coins"].GetInt64(), coins + balance);
  EXPECT_EQ(stats["CoinBalance"].GetInt64(), 0);
}

TEST_F(AccountTest, TutorialEndAndPrivacyRequests) {
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/tutorial"))->status, 200);
  EXPECT_FALSE(ReadUser()->Stats->Tutorial());

  ASSERT_EQ(Post(Path("/api/v1/user/{id}/personalizedads"), {{"option", "no"}})->status, 200);
  EXPECT_EQ(ReadUser()->Info->Personalized_Ads, game::model::PersonalizedAds::No);
  // A value the server does not know is refused with 400 instead of being read as yes or no.
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/personalizedads"), {{"option", "maybe"}})->status, 400);

  auto data = Post(Path("/api/v1/user/{id}/preparerequesteddata"), {{"type", "all"}});
  ASSERT_TRUE(data && data->status == 200);
  auto answer = Json(data->body);
  EXPECT_TRUE(answer["success"].GetBool());
  // The answer gives the address of a page, which is then fetched like a browser would. The
  // exported data must not contain the player's token.
  std::string page = answer["dataUrl"].GetString();
  auto export_page = Get(page);
  ASSERT_TRUE(export_page);
  EXPECT_EQ(export_page->status, 200);
  EXPECT_EQ(export_page->body.find(guest_.token), std::string::npos);
  EXPECT_EQ(Get("/privacy/export/" + std::string(32, '0'))->status, 404);

  auto deletion = Post(Path("/api/v1/user/{id}/requestdeletion"));
  ASSERT_TRUE(deletion && deletion->status == 200);
  std::string status_path = Json(deletion->body)["deletionStatusUrl"].GetString();
  auto status_page = Get(status_path);
  ASSERT_TRUE(status_page);
  EXPECT_NE(status_page->body.find("deleted"), std::string::npos);
  // The pages' keys work like tokens: the server's log never holds them.
  for (const auto& line : server_->ServerLog()) {
    // Cuts out the part after the last slash, which is the page's key: "/a/b/key" gives "key".
    // Searching for the key alone also catches a log line that holds it without the rest of the
    // path.
    EXPECT_EQ(line.find(page.substr(page.rfind('/') + 1)), std::string::npos) << line;
    EXPECT_EQ(line.find(status_path.substr(status_path.rfind('/') + 1)), std::string::npos) << line;
  }
}

TEST_F(AccountTest, RemoteLogEntriesAreKeptWithoutAToken) {
  // The address carries no token, so a client can report a failure even before it has logged in.
  // The message is kept word for word.
  auto posted = Post("/api/v1/app/log?buildVersion=1&platform=android",
                     {{"message", "boom(Method: RequestUser, User: 42)"}});
  ASSERT_TRUE(posted && posted->status == 200);
  auto entries = server_->RemoteLog();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], "boom(Method: RequestUser, User: 42)");
}

TEST_F(AccountTest, ConfigurationNamesTheCatalogueAndCarriesNoError) {
  auto game = Get("/api/v2/app/android?forceFBAds=false&navSelect=true&buildVersion=1");
  ASSERT_TRUE(game && game->status == 200);
  // Parsing with the game's own model checks that the answer has the shape the client reads.
  auto config = game::model::FromJsonStrict<game::model::JsonGame>(game->body);
  EXPECT_EQ(config->v2CatalogPath, "/catalogue/catalogue-v1.msgpack.gz");
  EXPECT_FALSE(config->error);
  EXPECT_FALSE(config->deliveryTimes->empty());
  // The platform is part of the path, and an unknown name is refused with 400.
  EXPECT_EQ(Get("/api/v2/app/symbian?buildVersion=1")->status, 400);
}

}  // namespace
}  // namespace server::testing

namespace server::testing {
namespace {

// The demo's social account: the token the SDK stand-in logs in with reads its player, and the
// player is the same after a restart over the saved world; another token reads nothing.
TEST(SocialDemoAccountTest, ItsTokenReadsTheSamePlayerAcrossARestart) {
  test_support::TempFolder folder;
  ServerOptions options;
  options.fast_password_hashing = true;
  // The world is saved in the temporary folder, which is declared before the servers and so
  // outlives them.
  options.state_file = folder.path() / "world.json";
  options.social_demo_token = "demo-social-7f3a";
  // Returns the HTTP status, or 0 when no answer came, so a failed connection cannot look like a
  // refusal.
  auto read = [](Server& server, const std::string& token) {
    httplib::Client client("127.0.0.1", server.port());
    auto result = client.Get("/api/v1/user/1000001?api_token=" + token + "&buildVersion=1");
    return result ? result->status : 0;
  };
  int64_t coins = 0;
  {
    Server server(options);
    ASSERT_TRUE(server.Start(0, nullptr));
    EXPECT_EQ(read(server, "demo-social-7f3a"), 200);
    EXPECT_EQ(read(server, "local-social-token"), 401);
    coins = server.WithWorld([](World& world) {
      // The extra 77 coins mark this player: one created afresh by the second server would not
      // have them. The edit bypasses the request handlers, so NoteChange is called by hand.
      world.FindUser(1000001)->Stats->Coins += 77;
      world.NoteChange();
      return world.FindUser(1000001)->Stats->Coins;
    });
    // The first server has to stop before the second starts, because both use the same state file.
    server.Stop();
  }
  Server again(options);
  ASSERT_TRUE(again.Start(0, nullptr));
  EXPECT_EQ(read(again, "demo-social-7f3a"), 200);
  EXPECT_EQ(again.WithWorld([](World& world) { return world.FindUser(1000001)->Stats->Coins; }),
            coins)
      << "the saved player, not a new one";
  again.Stop();
}

}  // namespace
}  // namespace server::testing
