/*
 * Sends deep link addresses through a simulated shell and checks where they end up: held in the
 * component for later, turned into a scene load, or posted as a clearance help request. The link
 * cases build a PlatformWorld, add the component to a fresh object and feed it an address, either
 * set as the launch address before the component exists or activated afterwards. The scene that is
 * active when a link arrives decides between holding and acting, so it is set first. Effects are
 * read back from the component, the loaded scenes, the sent addresses and the shown messages.
 */
#include "game/shell/platform/deep_links_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/net/auth.h"
#include "tests/game/shell/platform/platform_test_support.h"

namespace game::shell {
namespace {

using testing::PlatformWorld;

// The component takes up the launch address while it is being added, so a test that needs one must
// set it on the link source before this call. A second call in the same world returns a component
// that does not become Instance().
DeepLinksManager* AddDeepLinks() {
  return engine::GameObject::Create("DeepLinksManager")->AddComponent<DeepLinksManager>();
}

// The effect fields default to nothing happening, so a row that gives only a scene and an address
// asserts that the link is ignored: nothing held, no scene loaded, no request sent.
struct LinkRow {
  std::string name;
  std::string active_scene;
  std::string address;
  // Effects.
  std::string held_store = {};
  // Zero means that no show is held.
  int32_t held_show = 0;
  std::string held_clearance = {};  // "type referrer item"
  std::vector<std::string> scenes = {};
  // True expects exactly one request, false expects none.
  bool posts_help = false;
  // Goes into the client config before the component is created; with "webgl" even a valid store
  // link has no effect.
  std::string platform = "android";
};

const std::string kApp = "quillora://open";

// The same address appears under several scenes because the scene changes the outcome: storeId=5
// is held on Persistent and Login, but loads NeighborStore on Home.
std::vector<LinkRow> LinkRows() {
  const std::string clearance = kApp +
                                "?clearance=daily&item_id=8&qlrefcat=clearance_post"
                                "&referrer=3&fbrefcat=publish";
  const std::string show = kApp + "?qlrefcat=fashionshowjoin&showId=9&referrer=3&fbrefcat=publish";
  // Keys match in any case (storeid=6 is held as 6) but the value publish does not (Publish is
  // ignored). The ids 2147483648 and 4294967296 are one past the signed and unsigned 32-bit
  // maximum, so those links must be dropped rather than wrapped. The referrer 5%2F..%2Fx decodes
  // to 5/../x, which would change the request path, so no request may go out.
  return {
      {.name = "store held at launch",
       .active_scene = "Persistent",
       .address = kApp + "?storeId=5",
       .held_store = "5"},
      {.name = "store held on the log-in scene",
       .active_scene = "Login",
       .address = kApp + "?storeId=5",
       .held_store = "5"},
      {.name = "store opened at once at home",
       .active_scene = "Home",
       .address = kApp + "?storeId=5",
       .scenes = {"NeighborStore"}},
      {.name = "a later link replaces the held store",
       .active_scene = "Persistent",
       .address = kApp + "?storeid=6",
       .held_store = "6"},
      {.name = "store wins over a fashion show",
       .active_scene = "Persistent",
       .address = show + "&storeId=5",
       .held_store = "5"},
      {.name = "fashion show held", .active_scene = "Login", .address = show, .held_show = 9},
      {.name = "fashion show opened at home",
       .active_scene = "Home",
       .address = show,
       .scenes = {"FashionShow"}},
      {.name = "publish differs in case",
       .active_scene = "Home",
       .address = kApp + "?qlrefcat=fashionshowjoin&showId=9&fbrefcat=Publish"},
      {.name = "show id beyond 32 bits",
       .active_scene = "Persistent",
       .address = kApp + "?qlrefcat=fashionshowjoin&showId=2147483648&fbrefcat=publish"},
      {.name = "unknown category",
       .active_scene = "Home",
       .address = kApp + "?qlrefcat=wheel_moxie&referrer=3&fbrefcat=publish"},
      {.name = "clearance held",
       .active_scene = "Persistent",
       .address = clearance,
       .held_clearance = "daily 3 8"},
      {.name = "clearance held on the log-in scene",
       .active_scene = "Login",
       .address = clearance,
       .held_clearance = "daily 3 8"},
      {.name = "clearance posted at home",
       .active_scene = "Home",
       .address = clearance,
       .posts_help = true},
      {.name = "clearance without item",
       .active_scene = "Persistent",
       .address = kApp + "?clearance=daily&item_id=&qlrefcat=clearance_post&referrer=3"
                         "&fbrefcat=publish"},
      {.name = "clearance with a path in the referrer",
       .active_scene = "Home",
       .address = kApp + "?clearance=daily&item_id=8&qlrefcat=clearance_post"
                         "&referrer=5%2F..%2Fx&fbrefcat=publish"},
      {.name = "clearance of an unknown type",
       .active_scene = "Home",
       .address = kApp + "?clearance=monthly&item_id=8&qlrefcat=clearance_post&referrer=3"
                         "&fbrefcat=publish"},
      {.name = "clearance item id beyond 32 bits",
       .active_scene = "Persistent",
       .address = kApp + "?clearance=weekly&item_id=4294967296&qlrefcat=clearance_post"
                         "&referrer=3&fbrefcat=publish"},
      {.name = "not an absolute address", .active_scene = "Persistent", .address = "storeId=5"},
      {.name = "no known key", .active_scene = "Persistent", .address = kApp + "?foo=1"},
      {.name = "web build ignores links",
       .active_scene = "Persistent",
       .address = kApp + "?storeId=5",
       .platform = "webgl"},
  };
}

// Each row gets a new world and component, so nothing held by one row can leak into the next.
TEST(DeepLinksManager, LinksAsATableOfAddressesAndEffects) {
  for (const LinkRow& row : LinkRows()) {
    SCOPED_TRACE(row.name);
    PlatformWorld world;
    net::ClientConfig config = net::Settings::Config();
    config.platform = row.platform;
    net::ScopedClientConfig platform(config);
    // The route is set even for rows that expect no request; those are judged by the number of
    // sent addresses.
    world.transport->Route("/clearance/", engine::FakeHttpAnswer::Ok(R"({"success":true})"));
    DeepLinksManager* links = AddDeepLinks();
    // Must come before the activation, since the link is judged against the scene active at that
    // moment. For "Persistent" the call returns at once and the boot scene stays active.
    world.MakeActive(row.active_scene);

    world.links.Activate(row.address);
    // Gives a scene load or a request started by the link a few frames to take effect before the
    // results are read.
    world.Tick(3);

    EXPECT_EQ(links->gameLaunchStoreId, row.held_store);
    EXPECT_EQ(links->gameLaunchFashionShowId, row.held_show);
    // The three parts are read only while a request is held and are joined so that one comparison
    // covers them.
    std::string held = links->HasClearanceHelpRequest() ? links->clearance_help_type() + " " +
                                                              links->clearance_help_referrer_id() +
                                                              " " + links->clearance_help_item_id()
                                                        : "";
    EXPECT_EQ(held, row.held_clearance);
    EXPECT_EQ(world.scene_controls.LoadedScenes(), row.scenes);
    std::vector<std::string> urls = world.SentUrls();
    EXPECT_EQ(urls.size(), row.posts_help ? 1u : 0u);
    // EXPECT_EQ does not stop the test, so the list is checked again before its first element is
    // read.
    if (row.posts_help && !urls.empty()) {
      // The address gives referrer=3, clearance=daily and item_id=8. The closing question mark
      // pins the end of the item id, so item 80 would not match.
      EXPECT_NE(urls[0].find("/api/v2/user/3/clearance/daily/item/8?"), std::string::npos);
    }
    // Opening a store at once also switches the identity to it: storeId=5 arrives as the number 5
    // in both ids.
    if (row.scenes == std::vector<std::string>{"NeighborStore"}) {
      EXPECT_EQ(net::Auth::NeighborId(), 5);
      EXPECT_EQ(net::Auth::StoreId(), 5);
    }
  }
}

TEST(DeepLinksManager, LaunchAddressIsHeldAtStartAndLoggedWithoutTokens) {
  PlatformWorld world;
  // The token sits next to a usable store id, so the address is processed and logged while the
  // test checks that the token stays out of the log.
  world.links.SetLaunchUrl(kApp + "?storeId=5&access_token=secret-fb");
  // The capture must exist before the component, which logs while it is being created.
  engine::LogCapture log;
  DeepLinksManager* links = AddDeepLinks();
  EXPECT_EQ(links->gameLaunchStoreId, "5");
  EXPECT_TRUE(log.Contains("DeepLinksManager: new Instance"));
  EXPECT_TRUE(log.Contains("OnDeepLinkActivated: "));
  EXPECT_FALSE(log.Contains("secret-fb"));

  // A second component destroys its own object; the first keeps what it holds.
  DeepLinksManager* second = AddDeepLinks();
  EXPECT_TRUE(log.Contains("DeepLinksManager: Destroy"));
  // The second pointer is only compared, never dereferenced, because its object is on its way out.
  EXPECT_NE(second, DeepLinksManager::Instance());
  EXPECT_EQ(DeepLinksManager::Instance(), links);
}

TEST(DeepLinksManager, LinkBeforeTheIdentityIsKeptWithAWarning) {
  PlatformWorld world;
  // An empty token is enough to count as not authorized. The link is still held; the only
  // difference is the warning.
  net::Auth::SetAccessToken("");
  engine::LogCapture log;
  DeepLinksManager* links = AddDeepLinks();
  world.links.Activate(kApp + "?storeId=8");
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::kWarning, "deep links not enabled for non authorized users"));
  EXPECT_EQ(links->gameLaunchStoreId, "8");
  // Auth is reached through static calls, so the token is put back for whatever runs next.
  net::Auth::SetAccessToken("tok-abc");
}

// Success outranks the code: with code 80 and one helper the text is still the thank-you with #1.
// On failure, codes 80, 30 and 20 have their own texts, and 80 keeps its text even when the server
// sends one. Code 40 shows the server's "Item expired", and 90 with no server message yields an
// empty text.
TEST(DeepLinksManager, ClearanceHelpMessageTable) {
  struct Row {
    bool success;
    int32_t helpers;
    int32_t code;
    std::string server_message;
    std::string shown;
  };
  const std::vector<Row> rows = {
      {true, 3, -1, "", "Thank you for helping. You are friend #3 who has helped."},
      {true, 1, 80, "ignored", "Thank you for helping. You are friend #1 who has helped."},
      {false, 0, 80, "server text", "You have already helped them"},
      {false, 0, 30, "", "Oops, could not find item in clearance!"},
      {false, 0, 20, "", "You cannot help yourself get clearance items!"},
      {false, 0, 40, "Item expired", "Item expired"},
      {false, 0, 90, "", ""},
  };
  for (const Row& row : rows) {
    net::JsonClearanceHelpResponse answer;
    answer.success = row.success;
    answer.helperNumber = row.helpers;
    answer.errorMessageCode = row.code;
    answer.message = row.server_message;
    EXPECT_EQ(DeepLinksManager::ClearanceHelpMessage(answer), row.shown) << row.code;
  }
}

TEST(DeepLinksManager, HeldClearanceIsPostedOnceAtHomeAndShowsTheAnswer) {
  struct Row {
    engine::FakeHttpAnswer answer;
    std::vector<std::string> shown;
  };
  // The last two rows show nothing: one has an unlisted code with an empty message, the other
  // never gets an answer.
  const std::vector<Row> rows = {
      {engine::FakeHttpAnswer::Ok(R"({"success":true,"helperNumber":3})"),
       {"Thank you for helping. You are friend #3 who has helped."}},
      {engine::FakeHttpAnswer::Ok(R"({"success":false,"errorMessageCode":80,"message":"x"})"),
       {"You have already helped them"}},
      {engine::FakeHttpAnswer::Ok(R"({"success":false,"errorMessageCode":90,"message":""})"), {}},
      {engine::FakeHttpAnswer::ConnectionError(), {}},
  };
  for (const Row& row : rows) {
    PlatformWorld world;
    world.transport->Route("/clearance/", row.answer);
    world.links.SetLaunchUrl(kApp +
                             "?qlrefcat=clearance_post&clearance=weekly&referrer=3"
                             "&item_id=8&fbrefcat=publish");
    DeepLinksManager* links = AddDeepLinks();
    // The rest of the row is meaningless without a held request, so this stops the test.
    ASSERT_TRUE(links->HasClearanceHelpRequest());
    world.MakeActive("Home");
    // Reaching home does not post by itself; the request goes out only through the call below.
    EXPECT_TRUE(world.SentUrls().empty());

    links->ProcessClearanceHelpRequestIfAny();
    world.Tick(3);
    std::vector<std::string> shown;
    for (const auto& [text, type] : world.messages) {
      EXPECT_EQ(type, model::SystemMessageType::Info);
      shown.push_back(text);
    }
    EXPECT_EQ(shown, row.shown);
    // Answer or failure, the request is forgotten: the next home start posts nothing.
    EXPECT_FALSE(links->HasClearanceHelpRequest());
    links->ProcessClearanceHelpRequestIfAny();
    world.Tick(3);
    // Still one after the second call, which proves that the request was cleared and not merely
    // answered.
    EXPECT_EQ(world.SentUrls().size(), 1u);
    EXPECT_NE(world.SentUrls()[0].find("/user/3/clearance/weekly/item/8"), std::string::npos);
  }
}

}  // namespace
}  // namespace game::shell
