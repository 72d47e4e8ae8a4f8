// What the frame puts on the wire: verbs, addresses, form bodies and the remote log entry.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/http/http_form.h"
#include "engine/http/http_request.h"
#include "game/net/net.h"
#include "tests/support/net_world.h"

namespace game::net {
namespace {

using engine::FakeHttpAnswer;
using testing::NetWorld;

using RequestMaker = std::function<engine::HttpRequest(RequestFrame&)>;

// The maker gets the frame because addresses are built through it. It is taken by value so that
// the coroutine owns it, and no success handler is passed, since only what was sent is examined.
engine::Routine SendThroughFrame(RequestMaker make) {
  RequestFrame frame("RequestWire", FailureVariant::kReported);
  co_await frame.Run(make(frame), nullptr);
}

// One request and what the transport must have recorded for it. has_body is separate from body
// because an empty form sends no body at all. An empty content_type_prefix matches any header
// value.
struct WireCase {
  std::string name;
  RequestMaker make;
  std::string verb;
  std::string url;
  bool has_body;
  std::string body;  // checked when not multipart
  std::string content_type_prefix;
};

TEST(RequestFrameWire, FormsAndVerbsReachTheTransportAsBuilt) {
  // The parameters are filled in by the frame: the player's id in the path, then the token and the
  // build version in the query.
  const std::string coin_url =
      "http://api.test/api/v1/user/42/coinbalance?api_token=tok-abc"
      "&buildVersion=1.2";
  std::vector<WireCase> cases = {
      {"one empty field",
       [](RequestFrame& f) {
         // A field with an empty name and an empty value encodes to a lone "=", so the request
         // does have a body.
         return engine::HttpRequest::PostForm(f.ApiUrl(UrlManager::UserCoinBalance),
                                              Net::OneEmptyField());
       },
       "POST", coin_url, true, "=", "application/x-www-form-urlencoded"},
      {"empty form sends no body",
       [](RequestFrame& f) {
         // The extra pairs fill placeholders in the path: showId 5 and entryId 9 give
         // /fashionshow/5/entry/9/vote.
         return engine::HttpRequest::PostForm(
             f.ApiUrl(UrlManager::PostFashionShowVote, {{"showId", "5"}, {"entryId", "9"}}),
             engine::HttpForm());
       },
       "POST",
       "http://api.test/api/v1/fashionshow/5/entry/9/vote?api_token=tok-abc&buildVersion=1.2",
       false, "", ""},
      {"caller's fields, then the operation's own",
       [](RequestFrame& f) {
         // Fields keep the order in which they were added, so the operation's "action" comes after
         // the caller's two.
         engine::HttpForm form{{"itemId", "5"}, {"quantity", "2"}};
         form.AddField("action", "add");
         return engine::HttpRequest::PostForm(
             f.ApiUrl(UrlManager::StoreFurniture, {{"floorId", "1"}}), form);
       },
       "POST", "http://api.test/api/v1/user/42/floor/1?api_token=tok-abc&buildVersion=1.2", true,
       "itemId=5&quantity=2&action=add", "application/x-www-form-urlencoded"},
      {"GET carries no body",
       [](RequestFrame& f) {
         // This address already has a query of its own, so the token is joined with '&' and not
         // with a second '?'.
         return engine::HttpRequest::Get(f.ApiUrl(UrlManager::UserWithWardrobe));
       },
       "GET", "http://api.test/api/v1/user/42?fields=closet&api_token=tok-abc&buildVersion=1.2",
       false, "", ""},
      {"DELETE on a versioned template",
       [](RequestFrame& f) {
         // VersionedApiUrl leads to /api/v2 here, where ApiUrl gives /api/v1 in the other rows.
         return engine::HttpRequest::Delete(
             f.VersionedApiUrl(UrlManager::DeleteLookBook, {{"lookBookId", "77"}}));
       },
       "DELETE", "http://api.test/api/v2/user/42/lookbook/77?api_token=tok-abc&buildVersion=1.2",
       false, "", ""},
      {"multipart with a file part",
       [](RequestFrame& f) {
         engine::MultipartForm form;
         // Six bytes, among them one outside ASCII and a line break, as a real image would
         // contain.
         form.AddFile("photo", std::string("\x89PNG\r\n", 6), "photo.png", "image/png");
         form.AddField("type", "my_closet_view");
         return engine::HttpRequest::PostMultipart(f.ApiUrl(UrlManager::UserPhoto), form);
       },
       "POST", "http://api.test/api/v1/user/42/photo?api_token=tok-abc&buildVersion=1.2", true, "",
       "multipart/form-data; boundary="},
  };
  for (const WireCase& c : cases) {
    SCOPED_TRACE(c.name);
    NetWorld world;
    world.transport->SetFallback(FakeHttpAnswer::Ok());
    world.TickUntilDone(world.Start(SendThroughFrame(c.make)));
    // A successful exchange posts nothing to the remote log, so the request itself is the only one
    // recorded.
    ASSERT_EQ(world.transport->sent().size(), 1u);
    const engine::RecordedHttpRequest& sent = world.transport->last();
    EXPECT_EQ(sent.verb(), c.verb);
    EXPECT_EQ(sent.url, c.url);
    EXPECT_EQ(sent.has_body, c.has_body);
    std::string content_type = sent.Header("Content-Type").value_or("");
    EXPECT_TRUE(content_type.starts_with(c.content_type_prefix)) << content_type;
    if (c.content_type_prefix.starts_with("multipart")) {
      // The boundary is read back from the header, not assumed: everything after the first '=' is
      // taken, so "boundary=abc" gives "abc".
      std::string boundary = content_type.substr(content_type.find('=') + 1);
      EXPECT_NE(sent.body.find("name=\"photo\"; filename=\"photo.png\"\r\nContent-Type: image/png"),
                std::string::npos);
      // The blank line separates the part's headers from its value.
      EXPECT_NE(sent.body.find("name=\"type\"\r\n\r\nmy_closet_view\r\n"), std::string::npos);
      // The closing delimiter has two more dashes after the boundary; without them the form would
      // be unfinished.
      EXPECT_TRUE(sent.body.ends_with("--" + boundary + "--\r\n"));
    } else {
      EXPECT_EQ(sent.body, c.body);
    }
  }
}

TEST(RequestFrameWire, RemoteLogEntryForUserZero) {
  NetWorld world;
  world.transport->SetFallback(FakeHttpAnswer::Ok());
  // Replaces the world's user so that an id of 0 is shown to be written out as "User: 0" and not
  // left out.
  Auth::SetUserId(0);
  engine::RoutineHandle handle = world.Start(Net::RequestLog("RequestCollectCoinBalance", "boom"));
  EXPECT_EQ(world.TickUntilDone(handle), 1);
  const engine::RecordedHttpRequest& sent = world.transport->last();
  EXPECT_EQ(sent.verb(), std::string("POST"));
  // The log carries no access token.
  EXPECT_EQ(sent.url, "http://api.test/api/v1/app/log?buildVersion=1.2&platform=android");
  // The whole entry, with its suffix, is a single form field, so the brackets, colons and spaces
  // must be percent-encoded.
  EXPECT_EQ(sent.body,
            "message=" + engine::PercentEncode("boom(Method: RequestCollectCoinBalance, User: 0)"));
}

TEST(RequestFrameWire, ParametersPutTheOperationsOwnKeysBetweenUserAndToken) {
  NetWorld world;
  UrlParameters parameters = Net::Parameters({{"showId", "8"}, {"unused", "x"}});
  std::vector<std::string> keys;
  for (const auto& [key, value] : parameters.entries()) keys.push_back(key);
  // The order is fixed: the player's id, the operation's keys as given, then token and build
  // version.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"userId", "showId", "unused", "apiToken", "buildVersion"}));
  // A pair the template does not name changes nothing.
  EXPECT_EQ(UrlManager::Instance().BuildApiUrl(UrlManager::GetFashionShow, parameters),
            "http://api.test/api/v1/fashionshow/8?api_token=tok-abc&buildVersion=1.2");
  // An operation may send another user's id in place of the player's.
  UrlParameters other = Net::Parameters({{"userId", "7"}});
  // The operation's userId takes the place of the player's 42, so the path reads /user/7.
  // GetApiUrl yields the v2 address for this template.
  EXPECT_EQ(UrlManager::Instance().GetApiUrl(UrlManager::UserLookBookEntries, other),
            "http://api.test/api/v2/user/7/lookbook?api_token=tok-abc&buildVersion=1.2");
}

}  // namespace
}  // namespace game::net
