/*
 * Sends malformed requests over HTTP and checks that each gets its expected status. The first test
 * saves the world as text before and after the whole table, so a refused request that still
 * altered state shows up as a difference. The second sends a body too large to accept and then an
 * ordinary request, to show that the server still answers.
 */
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

using BadInputTest = ServerTest;

TEST_F(BadInputTest, BadRequestsGetAClearStatusAndChangeNothing) {
  // Saved before the first request. The callback returns the text itself, so nothing from the
  // world is held once WithWorld ends.
  std::string before = server_->WithWorld([](World& world) { return world.Save(); });
  struct Case {
    const char* what;
    const char* method;
    // Rows that test a broken id spell out the address around it, since the {id} placeholder would
    // put a good one there.
    std::string path;
    // Ignored for GET rows. The lone "=" is a form with one empty name and value, so the POST
    // still has a body.
    std::string body;  // sent as a form body
    int status;
  };
  // Several numbers are chosen to look valid if they wrapped: 4294967297 is 2^32 + 1 and
  // 18446744073709551617 is 2^64 + 1, so both would turn into 1 when cut to 32 or 64 bits. The
  // plus sign is written %2B in form bodies because a bare plus there means a blank, and 1%2F2
  // becomes 1/2 only after decoding.
  const Case cases[] = {
      {"unknown route", "GET", Path("/api/v1/nothing/here"), "", 404},
      {"unknown route under a player", "POST", Path("/api/v1/user/{id}/nothing"), "=", 404},
      {"id that is not a number", "GET", "/api/v1/user/12ab?api_token=" + guest_.token, "", 400},
      {"negative id", "POST", "/api/v1/user/-5/progress?api_token=" + guest_.token, "=", 400},
      {"id with a plus", "POST", "/api/v1/user/+" + Path("{id}/progress"), "=", 400},
      {"id of minus zero", "POST", "/api/v1/user/-0/progress?api_token=" + guest_.token, "=", 400},
      {"id beyond 64 bits", "POST",
       "/api/v1/user/99999999999999999999/progress?api_token=" + guest_.token, "=", 400},
      {"empty id", "POST", "/api/v1/user//progress?api_token=" + guest_.token, "=", 400},
      {"id with a blank", "POST", "/api/v1/user/%20" + Path("{id}/progress"), "=", 400},
      {"bad escape in the path", "GET", "/api/v1/user/%zz?api_token=x", "", 400},
      {"bad escape in the form", "POST", Path("/api/v1/user/{id}/personalizedads"), "option=%g1",
       400},
      {"shelf with a slash", "POST", Path("/api/v1/user/{id}/floor/1/shelf/1%2F2"),
       "itemId=2001&shelfIndex=1&method=add", 400},
      {"shelf with dots", "POST", Path("/api/v1/user/{id}/floor/1/shelf/.."),
       "itemId=2001&shelfIndex=1&method=add", 400},
      {"floor not owned", "POST", Path("/api/v1/user/{id}/floor/3"),
       "itemId=3001&gridX=1&gridY=1&action=add", 400},
      {"floor not a number", "POST", Path("/api/v1/user/{id}/floor/x"), "action=add", 400},
      {"grid off the floor", "POST", Path("/api/v1/user/{id}/floor/1"),
       "itemId=3001&gridX=999&gridY=1&action=add", 400},
      {"unknown action", "POST", Path("/api/v1/user/{id}/floor/1"), "itemId=3001&action=fly", 400},
      {"amount not a number", "POST", Path("/api/v1/user/{id}/spins"), "spins=lots", 400},
      {"amount of no package", "POST", Path("/api/v1/user/{id}/spins"), "spins=7", 400},
      {"restock of nothing", "POST", Path("/api/v1/user/{id}/floor/1/item/2001/restock"),
       "quantity=0", 400},
      {"negative quantity", "POST", Path("/api/v1/user/{id}/floor/1/item/2001/restock"),
       "quantity=-1", 400},
      {"quantity beyond 32 bits", "POST", Path("/api/v1/user/{id}/floor/1/item/2001/restock"),
       "quantity=4294967297", 400},
      {"quantity with a plus", "POST", Path("/api/v1/user/{id}/floor/1/item/2001/restock"),
       "quantity=%2B1", 400},
      {"quantity with trailing junk", "POST", Path("/api/v1/user/{id}/floor/1/item/2001/restock"),
       "quantity=1x", 400},
      {"empty quantity", "POST", Path("/api/v1/user/{id}/floor/1/item/2001/restock"),
       "quantity=", 400},
      {"item id beyond 64 bits", "POST",
       Path("/api/v1/user/{id}/floor/1/item/18446744073709551617/restock"), "quantity=1", 400},
      {"invitees with a negative id", "POST", Path("/api/v1/user/{id}/gift/2003"),
       "giftType=FR&invitees=100000000001,-2", 400},
      {"invitees with an empty id", "POST", Path("/api/v1/user/{id}/gift/2003"),
       "giftType=FR&invitees=100000000001,,100000000002", 400},
      {"login without fields", "POST", "/api/v1/mobile/user/login?buildVersion=1", "=", 400},
      {"content path climbing out", "GET", "/qlm/../../etc/passwd", "", 400},
  };
  for (const Case& c : cases) {
    httplib::Result result =
        std::string(c.method) == "GET"
            ? client_->Get(c.path.c_str())
            : client_->Post(c.path.c_str(), c.body, "application/x-www-form-urlencoded");
    // The result is false when no HTTP answer arrived at all, so this must come before the status
    // is read through it.
    ASSERT_TRUE(result) << c.what;
    EXPECT_EQ(result->status, c.status) << c.what;
  }
  std::string after = server_->WithWorld([](World& world) { return world.Save(); });
  // One comparison covers the whole table: it proves that no row left a change behind, but does
  // not tell which row did if it fails.
  EXPECT_EQ(before, after);
}

TEST_F(BadInputTest, AnOversizedBodyIsRefusedAndTheServerGoesOn) {
  // 10u << 20 is 10 × 1,048,576 = 10,485,760 bytes, and the "x=" prefix adds two more.
  std::string huge(10u << 20, 'a');
  auto result = client_->Post(Path("/api/v1/user/{id}/progress").c_str(), "x=" + huge,
                              "application/x-www-form-urlencoded");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 413);
  // A second client opens its own connection, so the follow-up does not depend on what became of
  // the one that carried the refused body.
  httplib::Client fresh("127.0.0.1", server_->port());
  // One empty pair is sent as "=", the same minimal form the table above uses.
  auto next = fresh.Post(Path("/api/v1/user/{id}/progress").c_str(), httplib::Params{{"", ""}});
  ASSERT_TRUE(next);
  EXPECT_EQ(next->status, 200);
}

}  // namespace
}  // namespace server::testing
