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

}  // namespace
}  // namespace server::testing
