// The side games' branches by build, played against the stand-in server in this process: a bonus
// collection gift shared through the social SDK on a phone and through the host page on the web;
// on the web a launch into a running show shows no model actions, and a launch into a look opens
// that look once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/json/json.h"
#include "game/games/collections/collections_controller.h"
#include "game/games/collections/collections_rules.h"
#include "game/shell/platform/deep_links_manager.h"
#include "game/shell/platform/webgl_records.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/social/selectors/multi_friend_selector.h"
#include "platform/web_page/host_page.h"
#include "server/lib/routes.h"
#include "tests/game/games/stand_in_screen.h"

namespace game::games {
namespace {

constexpr int64_t kPlayer = 100000000900LL;
constexpr const char* kDialog = "ModalWindowCanvas/Dialog/Frame/";
constexpr const char* kSelector = "PopupsCanvas/MultiFriendSelector/Frame/";

class SideGamesOnPlatformTest : public testing::StandInScreenTest,
                                public ::testing::WithParamInterface<const char*> {
 protected:
  SideGamesOnPlatformTest() {
    platform_ = GetParam();
    if (!Web()) social_player_ = kPlayer;
  }
  void SetUp() override {
    testing::StandInScreenTest::SetUp();
    platform::HostPage::ClearCallsOut();
  }
  bool Web() const { return platform_ == "webgl"; }
  // The web build waits for its page to hand over who plays (and what to open first).
  ::testing::AssertionResult HandOver(
      const std::vector<std::pair<std::string, std::string>>& more) {
    if (!Web()) return ::testing::AssertionSuccess();
    player_.Step(30);
    const std::string token = server_.IssueSocialToken(kPlayer);
    platform::HostPageDriver page;
    for (const auto& [name, argument] : more) {
      if (!page.Send("GameManager", name, argument))
        return ::testing::AssertionFailure() << "the page could not send " << name;
    }
    if (!page.Send("GameManager", "SetUserId", std::to_string(kPlayer)) ||
        !page.Send("GameManager", "SetAccessToken", token)) {
      return ::testing::AssertionFailure() << "the page could not hand over the player";
    }
    return ::testing::AssertionSuccess();
  }
  std::vector<platform::HostPage::CallOut> CallsTo(const std::string& function) {
    std::vector<platform::HostPage::CallOut> calls;
    for (const auto& call : platform::HostPage::calls_out())
      if (call.function == function) calls.push_back(call);
    return calls;
  }
};

// A collection unlocked by a player of the social network offers its bonus gift to at most five
// friends; the request goes out through the build's own road and nothing more is granted.
TEST_P(SideGamesOnPlatformTest, ShareABonusCollectionGift) {
  ASSERT_TRUE(HandOver({}));
  ASSERT_TRUE(ReachHome());
  ASSERT_EQ(net::Auth::UserId(), kPlayer);
  ASSERT_FALSE(net::Auth::IsGuest());
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/CollectionsButton"));
  const std::string row = "CollectionCanvas/List/Content/Collection 0";
  ASSERT_TRUE(player_.StepUntil(
      [&] { return OnScene("Collection") && player_.IsShown(row) && Uncovered(); }, 600,
      "the collections"));
  auto* controller = collections::Controller::Instance();
  ASSERT_TRUE(player_.Tap("CollectionCanvas/FilterButton"));
  ASSERT_TRUE(player_.Tap("CollectionCanvas/FilterButton"));
  player_.Step(2);
  ASSERT_EQ(player_.TextAt("CollectionCanvas/FilterButton"), "Locked");
  ASSERT_FALSE(controller->ActiveGroup->Collections.empty());
  auto locked = controller->ActiveGroup->Collections.front();
  ASSERT_TRUE(player_.StepUntilShown(row + "/LockBlock", 30));
  ASSERT_TRUE(player_.Tap(row + "/Background"));
  ASSERT_TRUE(player_.StepUntilShown(std::string(kDialog) + "Content/ActionButton", 60));
  ASSERT_TRUE(player_.Tap(std::string(kDialog) + "Content/ActionButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return locked->ForceUnlock; }, 600, "the unlock's answer"));
  // The offer to share follows the unlock.
  ASSERT_TRUE(player_.StepUntil(
      [&] { return player_.TextAt(std::string(kDialog) + "Title") == "Up for grabs!"; }, 120,
      "the offer to share"));
  player_.Step(20);
  EXPECT_EQ(player_.TextAt(std::string(kDialog) + "Content/Question"),
            "Share a new bonus collection gift for your friends?");
  EXPECT_EQ(player_.TextAt(std::string(kDialog) + "Content/ActionButton"), "Share");
  player_.Screenshot(std::string("bonus_gift_offer_") + GetParam());
  ASSERT_TRUE(player_.Tap(std::string(kDialog) + "Content/ActionButton"));
  const std::string first =
      std::string(kSelector) + "Content/List/Content/Cell 0 to 2/Friend 0/ActionButton";
  ASSERT_TRUE(player_.StepUntilShown(first, 600));
  player_.Step(20);
  EXPECT_EQ(player_.TextAt(std::string(kSelector) + "Title"), "Share bonus collection gift");
  EXPECT_EQ(player_.TextAt(std::string(kSelector) + "Content/SelectedAmount"),
            "Selected 0 from max 5");
  auto* multi = static_cast<social::MultiFriendSelectorQuilloraPopup*>(
      shell::PopupsWindowManager::Instance()->multiFriendSelectorQuilloraPopup.window.get());
  ASSERT_FALSE(multi->unfiltered().empty());
  const std::string picked = multi->unfiltered()[0]->Id;
  ASSERT_TRUE(player_.Tap(first));
  const Counters before = ServerCounters();
  ASSERT_TRUE(player_.Tap(std::string(kSelector) + "Content/SendButton"));
  ASSERT_TRUE(
      player_.StepUntil([&] { return !player_.IsShown("PopupsCanvas/MultiFriendSelector"); }, 120,
                        "the selector closed on sending"));

  const std::string gift = collections::BonusCollectionGiftJson(*locked, kPlayer);
  if (Web()) {
    EXPECT_TRUE(sdk_.app_requests().empty());
    auto calls = CallsTo("WebglFbAppRequest");
    ASSERT_EQ(calls.size(), 1u);
    shell::WebglFbAppAppRequestParams sent;
    ASSERT_TRUE(engine::json::ReadStrict(calls[0].argument, sent)) << calls[0].argument;
    EXPECT_EQ(sent.message, "New bonus collection gift for your store!");
    EXPECT_EQ(sent.to, std::vector<std::string>{picked});
    EXPECT_EQ(sent.filter, "app_users");
    EXPECT_TRUE(sent.exclude_ids.empty());
    EXPECT_EQ(sent.max_recipients, 0);
    EXPECT_EQ(sent.data, gift);
    EXPECT_EQ(sent.title, "Bonus collection gift");
  } else {
    EXPECT_TRUE(CallsTo("WebglFbAppRequest").empty());
    ASSERT_EQ(sdk_.app_requests().size(), 1u);
    const platform::SocialAppRequest& sent = sdk_.app_requests()[0];
    EXPECT_EQ(sent.message, "New bonus collection gift for your store!");
    EXPECT_EQ(sent.to, std::vector<std::string>{picked});
    EXPECT_FALSE(sent.filters.has_value());
    EXPECT_TRUE(sent.exclude_ids.empty());
    EXPECT_EQ(sent.max_recipients, 0);
    EXPECT_EQ(sent.data, gift);
    EXPECT_EQ(sent.title, "Bonus collection gift");
  }
  player_.Step(10);
  EXPECT_EQ(ServerCounters(), before) << "sharing grants nothing";
  EXPECT_TRUE(server_.AppRequests().empty()) << "nothing goes through the game server";
  player_.Screenshot(std::string("bonus_gift_shared_") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Builds, SideGamesOnPlatformTest, ::testing::Values("android", "webgl"));

class SideGamesOnTheWebTest : public SideGamesOnPlatformTest {};

// The page launches the game into a running show the player is in: the runway comes first, and
// on the web no model offers its actions (vote, buy, share, invite).
TEST_P(SideGamesOnTheWebTest, ALaunchIntoAShowShowsNoModelActions) {
  const int32_t id = server_.WithWorld([](server::World& world) {
    for (const auto& show : world.state().shows)
      if (show && show->Status == model::DictionaryFashionShow::StatusActive) return show->Id;
    return 0;
  });
  ASSERT_NE(id, 0) << "a running show in the stand-in's world";
  ASSERT_TRUE(HandOver({{"SetGameLaunchFashionShowId", std::to_string(id)}}));
  ASSERT_TRUE(player_.StepUntil(
      [&] { return OnScene("FashionShow") && player_.IsShown("RunwayCanvas/Models/Model 0"); },
      3000, "the runway of the launch"));
  EXPECT_EQ(net::Auth::FashionShowId(), id);
  player_.Step(70);
  int models = 0;
  for (; player_.Find("RunwayCanvas/Models/Model " + std::to_string(models)); ++models) {
    const std::string model = "RunwayCanvas/Models/Model " + std::to_string(models);
    EXPECT_FALSE(player_.IsShown(model + "/ActionButtons")) << model;
    EXPECT_TRUE(player_.IsShown(model + "/Votes")) << model;
  }
  EXPECT_GE(models, 2);
  player_.Screenshot("web_runway");
  ASSERT_TRUE(player_.Tap("RunwayCanvas/HomeButton"));
  ASSERT_TRUE(ReachHome());
}

// The page launches the game into a look of the player's own book: that look is shown first, and
// the launch id is used once (the book opened again starts from the first look).
TEST_P(SideGamesOnTheWebTest, ALaunchIntoALookOpensItOnce) {
  const int64_t look = server_.WithWorld([](server::World& world) {
    int64_t last = 0;
    for (int i = 0; i < 3; ++i) {
      server::LookBookEntry entry;
      entry.id = world.state().next_lookbook_id++;
      entry.owner = kPlayer;
      entry.author = 100000000001LL;
      entry.message = "look " + std::to_string(i);
      entry.create_date = 1798000000 + i;
      world.state().look_books.push_back(entry);
      last = entry.id;
    }
    return last - 1;  // the middle one
  });
  ASSERT_TRUE(HandOver({{"SetGameLaunchLookBookId", std::to_string(look)}}));
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return OnScene("LookBook") && player_.TextAt("LookBookCanvas/LookBooksCounter") == "2/3";
      },
      3000, "the launched look"));
  EXPECT_EQ(player_.TextAt("LookBookCanvas/TitleText"), "My Look Book");
  EXPECT_EQ(player_.TextAt("LookBookCanvas/Page/Message"), "look 1");
  EXPECT_EQ(shell::DeepLinksManager::Instance()->gameLaunchLookBookId, 0);
  player_.Step(20);
  player_.Screenshot("web_look_book_launch");
  ASSERT_TRUE(player_.Tap("LookBookCanvas/BtnHome"));
  ASSERT_TRUE(ReachHome());
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/MenuButton"));
  player_.Step(12);
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/LookBookButton"));
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return OnScene("LookBook") && player_.TextAt("LookBookCanvas/LookBooksCounter") == "1/3";
      },
      900, "the book from its first look"));
}

INSTANTIATE_TEST_SUITE_P(Web, SideGamesOnTheWebTest, ::testing::Values("webgl"));

}  // namespace
}  // namespace game::games
