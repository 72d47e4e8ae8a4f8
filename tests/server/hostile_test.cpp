// The server tried as a hostile client would: requests that crashed it, used memory without bound
// or handed out value it never charged for.
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

using HostileTest = ServerTest;

TEST_F(HostileTest, AGoodMovesToAShelfThatHoldsNoGoodsYet) {
  auto user = ReadUser();
  std::string shelf_item = std::to_string(user->Stockroom->Storage->begin()->first);
  std::string good = std::to_string(user->Stockroom->Inventory->begin()->first);
  auto add_shelf = [&](const char* x) {
    auto added = Post(Path("/api/v1/user/{id}/floor/1"),
                      {{"itemId", shelf_item}, {"gridX", x}, {"gridY", "1"}, {"action", "add"}});
    EXPECT_TRUE(added && added->status == 200);
    return added ? std::to_string(Json(added->body)["Identifier"].GetInt()) : std::string();
  };
  std::string first = add_shelf("1");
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
  EXPECT_FALSE((*floor->Goods->get(first))->contains("1"));
  EXPECT_EQ(std::to_string(*(*floor->Goods->get(second))->get("1")), good);
}

TEST_F(HostileTest, DeeplyNestedJsonIsRefusedWithoutCrashing) {
  const std::string deep(400000, '[');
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

TEST_F(HostileTest, AppleSignInNeedsATokenSignedForThatUser) {
  const std::string path = "/api/v1/mobile/user/register?buildVersion=1";
  auto owner =
      Post(path, {{"appleIdToken", AppleToken("apple-ann")}, {"appleUserId", "apple-ann"}});
  ASSERT_TRUE(owner && owner->status == 200);
  std::string email = Json(owner->body)["Email"].GetString();
  std::string password = Json(owner->body)["Password"].GetString();

  const std::string other_seed(64, '7');
  int64_t now = server_->NowUnix();
  const std::string audience = server_->options().apple_audience;
  std::string good = AppleToken("apple-ann");
  std::string tampered = good;
  tampered[good.find('.') + 3] ^= 1;  // a claim changed after signing
  struct Case {
    const char* what;
    std::string token;
  };
  const Case cases[] = {
      {"no token", ""},
      {"not a signed token", "id-token"},
      {"another user's token", AppleToken("apple-bob")},
      {"signed by another key",
       identity::SignAppleIdentityToken(other_seed, "apple-ann", audience, now + 60)},
      {"expired", identity::SignAppleIdentityToken(kAppleSeed, "apple-ann", audience, now - 1)},
      {"issued to another app",
       identity::SignAppleIdentityToken(kAppleSeed, "apple-ann", "com.other.app", now + 60)},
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
  std::vector<std::string> members;
  for (const auto& member : answer.GetObject()) members.emplace_back(member.name.GetString());
  EXPECT_EQ(members, (std::vector<std::string>{"Info", "Avatar", "Floors"}));
  std::vector<std::string> info;
  for (const auto& member : answer["Info"].GetObject()) info.emplace_back(member.name.GetString());
  EXPECT_EQ(info, (std::vector<std::string>{"user_id", "user_name"}));
  auto user = game::model::FromJson<game::model::User>(result->body);
  EXPECT_EQ(user->Info->user_id, other.user_id);
  EXPECT_EQ(user->Floors, 1);
  EXPECT_TRUE(user->Stockroom->Inventory->empty());
  EXPECT_TRUE(user->Wardrobe->Closet->empty());
}

}  // namespace
}  // namespace server::testing
