/*
 * Checks the traffic between the game and its host web page in both directions. Tests send text to
 * entry points by object and method name, then look for the change in net::Auth, the URL manager,
 * the deep-link component, the game manager or the captured log. Calls out to the page are
 * recorded and answered at once with made-up results, and their callbacks stay registered so that
 * answer entry points can reach them later. Registered callbacks, recorded calls and developer
 * accounts are static state, which the fixture clears between tests. The last test needs no
 * fixture and compares the JSON of the records as exact text.
 */
#include "game/shell/platform/webgl_canvas_bindings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/net/auth.h"
#include "game/net/url_manager.h"
#include "game/shell/platform/deep_links_manager.h"
#include "game/shell/platform/login_controller_link.h"
#include "platform/web_page/host_page.h"
#include "tests/game/shell/platform/platform_test_support.h"

namespace game::shell {
namespace {

// A payment record with its preset members and what the caller fills.
template <class T, class Fill>
T Made(Fill fill) {
  // Default initialisation sets the presets before the lambda runs, so the caller names only what
  // differs. FbUICancelSubscription filled with subscription_id "s1" still writes method "pay" and
  // action "cancel_subscription".
  T record;
  fill(record);
  return record;
}

// Stands in for the log-in controller and counts PreloadData calls, so a test can tell whether an
// entry point started loading. A test registers a local of this type through SetInstance, and the
// fixture's destructor removes that registration.
class CountingLogin : public LoginControllerLink {
 public:
  void PreloadData() override { ++preloads; }
  int preloads = 0;
};

// The boot scene with the run-long object, the deep-link component and the bridge, driven by a
// stand-in page.
class BridgeTest : public ::testing::Test {
 protected:
  BridgeTest() {
    // Both are static, so a callback or a recorded call left by an earlier test in the same
    // process would otherwise show up in this one.
    WebglCanvasBindings::ResetPendingCallbacks();
    platform::HostPage::ClearCallsOut();
    // The world member is already built when this body runs, so there is an engine to create
    // objects in. The page reaches a component by its object's name, so "WebglCanvasBindings"
    // below has to match the name passed to Send.
    links = engine::GameObject::Create("DeepLinksManager")->AddComponent<DeepLinksManager>();
    engine::GameObject::Create("WebglCanvasBindings")->AddComponent<WebglCanvasBindings>();
    fps = engine::GameObject::Create("FPSDebug");
    // Starts hidden because the table row for SetFPSDebugVisible expects a change from "hidden" to
    // "shown".
    fps->SetActive(false);
    world.manager->fpsDebug = engine::Ref<engine::GameObject>(fps);
  }
  ~BridgeTest() override {
    LoginControllerLink::SetInstance(nullptr);
    WebglCanvasBindings::ResetPendingCallbacks();
    WebglDeveloperAccounts().clear();
  }

  // Declared first, so it is built before the page driver and destroyed after it. The two raw
  // pointers below refer to objects created in this world's engine and own nothing.
  testing::PlatformWorld world;
  platform::HostPageDriver page;
  DeepLinksManager* links = nullptr;
  engine::GameObject* fps = nullptr;
};

// The rows share one engine and run from top to bottom, so each "before" is the state that the
// earlier rows left. SetUserId goes from 42 to 77 in the first row, and the next two rows start
// from 77. Moving or removing a row means adjusting the ones after it.
TEST_F(BridgeTest, EntryPointsByNameAsATable) {
  struct Row {
    std::string entry_point;
    std::string argument;
    std::function<std::string()> observe;  // what the entry point changes, as text
    std::string before;
    std::string after;
  };
  GameManager& gm = *world.manager;
  auto user_id = [] { return std::to_string(net::Auth::UserId()); };
  auto ads = [&gm] { return std::string(gm.WebglAdsAvailable ? "true" : "false"); };
  auto store = [this] { return links->gameLaunchStoreId; };
  auto show = [this] { return std::to_string(links->gameLaunchFashionShowId); };
  auto look = [this] { return std::to_string(links->gameLaunchLookBookId); };
  // std::to_string writes a floating-point value with six decimals, which is why the pause rows
  // compare "1.000000" and "0.000000".
  auto scale = [this] { return std::to_string(world.engine_.time().time_scale()); };
  auto fps_shown = [this] { return std::string(fps->active_self() ? "shown" : "hidden"); };
  auto api = [] { return net::UrlManager::Instance().GetApiURL(); };
  // Refused text leaves the old value in place. "x7" is no number and the twenty-digit id does not
  // fit 64 bits, so 77 stays; 2147483648 is one above the 32-bit maximum, so 2147483647 stays.
  // Flags are read in upper, lower or mixed case, while "yes" changes nothing. An accepted API
  // address is kept exactly as sent, with its capitals and trailing slash; another scheme, host or
  // port, or a user part, is refused.
  const std::vector<Row> rows = {
      {"SetUserId", "77", user_id, "42", "77"},
      {"SetUserId", "x7", user_id, "77", "77"},
      {"SetUserId", "99999999999999999999", user_id, "77", "77"},
      {"SetAdsAvailable", "TRUE", ads, "false", "true"},
      {"SetAdsAvailable", "yes", ads, "true", "true"},
      {"SetAdsAvailable", "False", ads, "true", "false"},
      {"SetFPSDebugVisible", "false", fps_shown, "hidden", "shown"},
      {"SetGameLaunchStoreId", "512", store, "", "512"},
      {"SetGameLaunchFashionShowId", "9", show, "0", "9"},
      {"SetGameLaunchFashionShowId", "nine", show, "9", "9"},
      {"SetGameLaunchLookBookId", "2147483647", look, "0", "2147483647"},
      {"SetGameLaunchLookBookId", "2147483648", look, "2147483647", "2147483647"},
      {"PauseGame", "", scale, "1.000000", "0.000000"},
      {"ResumeGame", "", scale, "0.000000", "1.000000"},
      {"SetApiURL", "http://dev-api.test", api, "http://api.test", "http://dev-api.test"},
      {"SetApiURL", "http://API.test/", api, "http://dev-api.test", "http://API.test/"},
      {"SetApiURL", "https://api.test", api, "http://API.test/", "http://API.test/"},
      {"SetApiURL", "http://evil.test/?api_token=x", api, "http://API.test/", "http://API.test/"},
      {"SetApiURL", "http://api.test:8080", api, "http://API.test/", "http://API.test/"},
      {"SetApiURL", "http://user@api.test", api, "http://API.test/", "http://API.test/"},
      {"SetApiURL", "not an address", api, "http://API.test/", "http://API.test/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry_point + "(" + row.argument + ")");
    // Checking the state first shows that the change comes from this Send and was not already
    // there.
    EXPECT_EQ(row.observe(), row.before);
    // Send reports whether the entry point was found, not whether its argument was accepted. Rows
    // with refused text, such as SetUserId("x7"), expect true as well.
    EXPECT_TRUE(page.Send("GameManager", row.entry_point, row.argument));
    EXPECT_EQ(row.observe(), row.after);
  }
  // A name that is no entry point is the case where Send returns false.
  EXPECT_FALSE(page.Send("GameManager", "DropTables", "x"));
}

TEST_F(BridgeTest, LogLinesOfTheEntryPointsHoldNoTokenOrQuery) {
  engine::LogCapture log;
  // The host is not a configured one, so the address is refused and a warning is logged. The
  // logged address stops before the "?", which keeps the token in the query out of the log.
  page.Send("GameManager", "SetApiURL", "http://evil.test/p?api_token=secret-api");
  page.Send("GameManager", "SetAccessToken", "secret-page-token");
  // The ids 5, 6 and 7 differ so that each log line below can be matched to its own entry point.
  page.Send("GameManager", "SetGameLaunchStoreId", "5");
  page.Send("GameManager", "SetGameLaunchFashionShowId", "6");
  page.Send("GameManager", "SetGameLaunchLookBookId", "7");
  page.Send("GameManager", "CaptureAllKeyboardInput", "on");
  EXPECT_TRUE(log.Contains(engine::LogLevel::kWarning,
                           "SetApiURL ignored an address that is not a configured API host: "
                           "http://evil.test/p"));
  EXPECT_FALSE(log.Contains("secret-api"));
  EXPECT_FALSE(log.Contains("secret-page-token"));
  // Shows that the token did arrive. Without this, its absence from the log would prove little.
  EXPECT_EQ(net::Auth::AccessToken(), "secret-page-token");
  EXPECT_TRUE(log.Contains("once loaded, need to open 5 store"));
  EXPECT_TRUE(log.Contains("once loaded, need to open 6 fashion show"));
  EXPECT_TRUE(log.Contains("once loaded, need to open 7 look book entry"));
  EXPECT_TRUE(log.Contains("on"));
  // Puts back the token that the other tests use, since the one sent above was stored in
  // net::Auth.
  net::Auth::SetAccessToken("tok-abc");
}

TEST_F(BridgeTest, AccessTokenStartsLoadingOnlyWhileTheLogInSceneIsLoaded) {
  CountingLogin login;
  LoginControllerLink::SetInstance(&login);
  // The active scene decides whether a token starts the preload, so the test switches scenes by
  // name and leaves the registered controller in place.
  world.MakeActive("Login");
  page.Send("GameManager", "SetUserId", "42");
  page.Send("GameManager", "SetAccessToken", "tok-abc");
  // Two entry points were called by now, and the count of 1 shows that setting the user id did not
  // start a preload of its own.
  EXPECT_EQ(login.preloads, 1);
  world.MakeActive("Home");
  // Same token and same controller as before; only the active scene differs, so the count has to
  // stay at 1.
  page.Send("GameManager", "SetAccessToken", "tok-abc");
  EXPECT_EQ(login.preloads, 1);
}

TEST_F(BridgeTest, PlatformCallbacksAreLoggedOnlyForDeveloperAccounts) {
  engine::LogCapture log;
  page.Send("GameManager", "PlatformCallbackSuccess", R"({"a":1})");
  EXPECT_FALSE(log.Contains("got success for: "));
  // 42 is the signed-in user's id in this world, as the first row of the entry point table shows.
  // The same callback text that went unlogged a moment ago is logged once that id is in the list.
  WebglDeveloperAccounts() = {42};
  page.Send("GameManager", "PlatformCallbackSuccess", R"({"a":1})");
  page.Send("GameManager", "PlatformCallbackFailure", R"({"b":2})");
  EXPECT_TRUE(log.Contains(R"(got success for: {"a":1})"));
  EXPECT_TRUE(log.Contains(R"(got failure for: {"b":2})"));
}

TEST_F(BridgeTest, CallsOutAreAnsweredAtOnceAndLogged) {
  engine::LogCapture log;
  std::vector<WebglFbAppAppRequestResult> requests;
  // The callback stays registered after its immediate answer and refers to a local vector, so the
  // fixture has to drop it when the test ends.
  auto on_request = [&](const WebglFbAppAppRequestResult& r) { requests.push_back(r); };
  WebglCanvasBindings::WebglFbAppRequest("Come", on_request, {"1", "2"}, "app_users", {"3"}, 25,
                                         R"({"qlrefcat":"gifts_page"})", "Gift");
  // Leaves out data and title, and passes empty lists and a maximum of 0, to cover the shortest
  // form of the call.
  WebglCanvasBindings::WebglFbAppRequest("Come", on_request, {}, "app_non_users", {}, 0);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].request, "dummy");
  // The made-up answer repeats the recipients of its own request, so the first holds "1" and "2"
  // and the second, sent without recipients, holds none.
  EXPECT_EQ(requests[0].to, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(requests[1].request, "dummy");
  EXPECT_TRUE(requests[1].to.empty());
  // The data member is itself JSON carried as a string, so its quotes appear escaped inside the
  // outer record.
  EXPECT_TRUE(log.Contains(
      R"(WebglFbAppRequest json: {"message":"Come","to":["1","2"],"filter":"app_users",)"
      R"("exclude_ids":["3"],"max_recipients":25,"data":"{\"qlrefcat\":\"gifts_page\"}",)"
      R"("title":"Gift"})"));

  std::vector<bool> answers;
  auto on_bool = [&](const WebglBooleanResult& r) { answers.push_back(r.result); };
  WebglCanvasBindings::FbUiShareDialog(FbUiShareParams{.href = "https://game/x"}, on_bool);
  WebglCanvasBindings::FbUiPaymentSubscriptionDialog(
      Made<FbUICancelSubscription>([](auto& r) { r.subscription_id = "s1"; }), on_bool);
  WebglCanvasBindings::WebglCallBooleanFunction("openPddSelectionPopup", on_bool);
  WebglCanvasBindings::WebglCallFunctionWithStringParam("facebookPurchaseBundle", "c9", on_bool);
  // The answers are in call order: share, payment and string-parameter calls get true, while the
  // boolean function call gets false. The single false in third place shows that each call reached
  // its own kind of answer.
  EXPECT_EQ(answers, (std::vector<bool>{true, true, false, true}));
  EXPECT_TRUE(log.Contains(
      R"(calling fb.ui method in javascript, params: {"method":"share","href":"https://game/x"})"));
  EXPECT_TRUE(log.Contains(R"(calling fb.ui method in javascript, params: {"method":"pay",)"
                           R"("action":"cancel_subscription","subscription_id":"s1"})"));
  EXPECT_TRUE(log.Contains(
      "WebglCallBooleanFunction with name: openPddSelectionPopup, sending false response"));
  EXPECT_TRUE(log.Contains("webgl call: facebookPurchaseBundle(c9) with `true` result;"));

  // The next four calls take no callback, so they can be checked only through the log and the
  // record of calls out.
  WebglCanvasBindings::OpenWebglFbShareDialog("https://game/show?id=1");
  WebglCanvasBindings::WebglOpenTab("gifts");
  // This call and the next go through the game manager, yet land in the same record as the calls
  // made through the bindings.
  world.manager->WebglShowRewardedVideo(R"({"u":1})");
  world.manager->WebglPlatformInvite(R"({"p":2})");
  EXPECT_TRUE(log.Contains(R"(WebglFbShareDialog json: {"href":"https://game/show?id=1"})"));
  EXPECT_TRUE(log.Contains("calling WebglOpenTab method in javascript, tab: gifts"));
  EXPECT_TRUE(
      log.Contains(R"(calling WebglShowRewardedVideo method in javascript, json: {"u":1})"));
  EXPECT_TRUE(log.Contains(R"(calling WebglPlatformInvite method in javascript, json: {"p":2})"));
  std::vector<std::string> functions;
  for (const auto& call : platform::HostPage::calls_out()) functions.push_back(call.function);
  // The share and the payment dialogs both go out as "FbUiDialog"; the "method" member of their
  // JSON tells them apart. The order of this list is the order of the calls above.
  EXPECT_EQ(functions, (std::vector<std::string>{
                           "WebglFbAppRequest", "WebglFbAppRequest", "FbUiDialog", "FbUiDialog",
                           "WebglCallBooleanFunction", "WebglCallFunctionWithStringParam",
                           "WebglFbShareDialog", "WebglOpenTab", "WebglShowRewardedVideo",
                           "WebglPlatformInvite"}));
}

TEST_F(BridgeTest, AnswerEntryPointsReachThePendingCallbackAndNeverThrow) {
  // No callback pending: nothing happens.
  EXPECT_TRUE(page.Send("WebglCanvasBindings", "OnWebglFbAppRequest", R"({"request":"r"})"));
  EXPECT_TRUE(page.Send("WebglCanvasBindings", "OnWebglBooleanFunction", "true"));

  std::vector<WebglFbAppAppRequestResult> requests;
  WebglCanvasBindings::WebglFbAppRequest(
      "m", [&](const WebglFbAppAppRequestResult& r) { requests.push_back(r); }, {"5"}, "", {}, 1);
  // Drops the immediate "dummy" answer. The call was needed only to register the callback that the
  // rows below reach.
  requests.clear();
  engine::LogCapture log;
  struct AppRow {
    std::string text;
    std::string request;
    std::vector<std::string> to;
  };
  // An answer that cannot be read in full becomes an empty record, and the callback still runs. In
  // the last row "r2" is valid text, but the number in "to" spoils the whole answer, so the
  // request comes out empty as well.
  const std::vector<AppRow> app_rows = {
      {"", "", {}},
      {R"({"request":"r1","to":["7","8"]})", "r1", {"7", "8"}},
      {R"({"request":5})", "", {}},
      {"not json", "", {}},
      {R"({"request":"r2","to":[1]})", "", {}},
  };
  for (const AppRow& row : app_rows) {
    SCOPED_TRACE(row.text);
    requests.clear();
    EXPECT_NO_THROW(page.Send("WebglCanvasBindings", "OnWebglFbAppRequest", row.text));
    ASSERT_EQ(requests.size(), 1u);  // the same callback, again and again
    EXPECT_EQ(requests[0].request, row.request);
    EXPECT_EQ(requests[0].to, row.to);
  }
  // Three of the five rows hold malformed answers: a number as request, text that is no JSON, and
  // a number among the recipients. The empty text and the valid answer add no error.
  EXPECT_EQ(log.Count(engine::LogLevel::kError), 3u);

  std::vector<bool> answers;
  WebglCanvasBindings::WebglCallBooleanFunction(
      "showSendingCampaignModal",
      [&](const WebglBooleanResult& r) { answers.push_back(r.result); });
  // Removes the immediate false, leaving just the answers that the page sends below.
  answers.clear();
  // The match is exact here: "true" and "1" give true, and "TRUE" gives false although
  // SetAdsAvailable accepts it. Unknown or empty text also runs the callback, so six texts give
  // six answers.
  for (const char* text : {"true", "TRUE", "1", "0", "", "yes"}) {
    page.Send("WebglCanvasBindings", "OnWebglBooleanFunction", text);
  }
  EXPECT_EQ(answers, (std::vector<bool>{true, false, true, false, false, false}));
}

// The page reads these texts, so member names, their order, the presets and the treatment of empty
// values are all held fixed.
TEST(WebglRecords, GoldenJsonForEveryRecord) {
  struct Row {
    std::string record;
    std::string json;
  };
  using engine::json::Write;
  // Empty strings, empty lists and zeros are written out and not left out. Inherited members come
  // first, so payment records begin with "method" and "action". The id 9000000000 needs more than
  // 32 bits. Records built without a qlrefcat, such as BonusCollectionGiftData, show their preset
  // one.
  const std::vector<Row> rows = {
      {Write(WebglFbAppAppRequestParams{"Hi", {"1"}, "app_users", {}, 50, "d", "t"}),
       R"({"message":"Hi","to":["1"],"filter":"app_users","exclude_ids":[],"max_recipients":50,)"
       R"("data":"d","title":"t"})"},
      {Write(WebglFbAppAppRequestParams{}),
       R"({"message":"","to":[],"filter":"","exclude_ids":[],"max_recipients":0,"data":"",)"
       R"("title":""})"},
      {Write(FbUiShareParams{.href = "h"}), R"({"method":"share","href":"h"})"},
      {Write(FbUiPayParams{}), R"({"method":"pay"})"},
      {Write(Made<FbUICreateSubscription>([](auto& r) { r.product = "p1"; })),
       R"({"method":"pay","action":"create_subscription","product":"p1"})"},
      {Write(Made<FbUIModifySubscription>([](auto& r) { r.subscription_id = "s1"; })),
       R"({"method":"pay","action":"modify_subscription","subscription_id":"s1"})"},
      {Write(Made<FbUIChangeSubscription>([](auto& r) {
         // The order of these assignments does not matter; the JSON order comes from the record's
         // own description.
         r.subscription_id = "s1";
         r.product = "p2";
       })),
       R"({"method":"pay","action":"change_subscription","subscription_id":"s1","product":"p2"})"},
      {Write(Made<FbUICancelSubscription>([](auto& r) { r.subscription_id = "s1"; })),
       R"({"method":"pay","action":"cancel_subscription","subscription_id":"s1"})"},
      {Write(Made<FbUIReactivateSubscription>([](auto& r) { r.subscription_id = "s1"; })),
       R"({"method":"pay","action":"reactivate_subscription","subscription_id":"s1"})"},
      {Write(WebglFbShareDialogParams{"h"}), R"({"href":"h"})"},
      {Write(WebglFunctionWithStringParam{"facebookPurchaseBundle", "c9"}),
       R"({"functionName":"facebookPurchaseBundle","functionParamValue":"c9"})"},
      {Write(WebglFbAppAppRequestResult{"dummy", {"1", "2"}}),
       R"({"request":"dummy","to":["1","2"]})"},
      {Write(WebglBooleanResult{true}), R"({"result":true})"},
      {Write(SendClosetGiftData{"gift_give", "abandoned", 77, "42"}),
       R"({"qlrefcat":"gift_give","giftType":"abandoned","itemId":77,"referrer":"42"})"},
      {Write(NewLookData{"lookbookentry", "", 9000000000, "42"}),
       R"({"qlrefcat":"lookbookentry","giftType":"","lookBookId":9000000000,"referrer":"42"})"},
      {Write(SendGiftData{"gifts_page", 5, "42"}),
       R"({"qlrefcat":"gifts_page","giftId":5,"referrer":"42"})"},
      {Write(ReturnGiftData{"giftboxacceptall", 5, "FREE", "42"}),
       R"({"qlrefcat":"giftboxacceptall","giftId":5,"giftType":"FREE","referrer":"42"})"},
      {Write(NeighborAppRequestData{"friend_invite_i", "42"}),
       R"({"qlrefcat":"friend_invite_i","referrer":"42"})"},
      {Write(BonusCollectionGiftData{.isPremium = 1, .collectionId = 3, .referrer = "42"}),
       R"({"isPremium":1,"qlrefcat":"collectionunlockgift","collectionId":3,"referrer":"42"})"},
      {Write(FashionShowInviteData{.showId = "8", .currentShowId = "9", .referrer = "42"}),
       R"({"qlrefcat":"fashionShow","showId":"8","currentShowId":"9","referrer":"42"})"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.record, row.json);
}

}  // namespace
}  // namespace game::shell
