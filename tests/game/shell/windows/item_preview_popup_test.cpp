// The item-preview pop-up in its three modes, its donation and its gift road, against the fake
// transport, with the stand-in friend selector of the social screens.
#include "game/shell/windows/item_preview_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/http/fake_http_transport.h"
#include "game/shell/pictures/item_preview.h"
#include "tests/game/shell/windows/windows_test_support.h"

namespace game::shell {
namespace {

using engine::FakeHttpAnswer;
// Plays the pop-up as a player would: the fixture's tests open it from a screen button, tap
// controls by their path under the canvas, then read back texts, visibility, recorded requests and
// the ids the pop-up's action received. Answers have to be routed on the fake transport before the
// tap that sends the request. The two paths are the pop-up's root and its content, where the gift
// and donate buttons sit; the title and the close button belong to the frame, one level above the
// content.
constexpr const char* kPreview = "PopupsCanvas/ItemPreviewPopup";
constexpr const char* kContent = "PopupsCanvas/ItemPreviewPopup/Frame/Content";

// GoogleTest builds a new fixture for each test, so the world, the recorded ids and the button
// counter start fresh. Within one test they carry over from one Open to the next.
class ItemPreviewPopupTest : public ::testing::Test {
 protected:
  ItemPreviewQuilloraPopup& preview() {
    return *world_.windows.popups->itemPreviewQuilloraPopupWindow;
  }
  // The ASSERT lines return from this helper only: a failed open marks the test as failed, but the
  // calling test still runs on.
  void Open(std::shared_ptr<model::Item> item, ItemPreviewPopupMode mode) {
    // The name uses opens_ as it stands, and the tap below reads the same value before raising it,
    // so the first call adds and taps Open0 and the second Open1. Item and mode are captured by
    // value because the lambda runs at the tap.
    world_.AddScreenButton("Open" + std::to_string(opens_), [this, item, mode] {
      world_.StartOnScreen(world_.windows.popups->OpenItemPreviewPopup(
          item, mode, [this](std::shared_ptr<model::Item> done) { acted_on.push_back(done->Id); }));
    });
    ASSERT_TRUE(world_.player.Tap("TestScreen/Open" + std::to_string(opens_++)));
    ASSERT_TRUE(world_.StepUntilOpen(preview().animator.get()));
  }
  // Matches by substring and returns pointers to the requests that sent() yields, not copies, in
  // the order they were sent. Read them before anything else is sent.
  std::vector<const engine::RecordedHttpRequest*> Sent(std::string_view part) {
    std::vector<const engine::RecordedHttpRequest*> out;
    for (const auto& request : world_.transport->sent()) {
      if (request.url.find(part) != std::string::npos) out.push_back(&request);
    }
    return out;
  }

  testing::WindowsWorld world_;
  std::vector<int32_t> acted_on;
  int opens_ = 0;
};

TEST_F(ItemPreviewPopupTest, EachModeShowsItsOwnButton) {
  struct Case {
    ItemPreviewPopupMode mode;
    bool gift;
    bool donate;
    const char* screenshot;
  };
  // Both buttons are checked in each row, so a mode that shows the other mode's button as well as
  // its own fails.
  const Case cases[] = {{ItemPreviewPopupMode::None, false, false, "item_preview_none"},
                        {ItemPreviewPopupMode::CanGift, true, false, "item_preview_gift"},
                        {ItemPreviewPopupMode::CanDonate, false, true, "item_preview_donate"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenshot);
    Open(testing::WindowsWorld::MakeItem(11, "Sugar Plum Dress"), c.mode);
    EXPECT_EQ(world_.player.TextAt(std::string(kPreview) + "/Frame/Title"), "Sugar Plum Dress");
    EXPECT_EQ(world_.player.IsShown(std::string(kContent) + "/GiftButton"), c.gift);
    EXPECT_EQ(world_.player.IsShown(std::string(kContent) + "/DonateButton"), c.donate);
    if (c.donate) {
      EXPECT_TRUE(preview().donateButton->interactable());
    }
    world_.player.Screenshot(c.screenshot);
    // The window has to be closed completely before the next round, because an open waits while
    // the shared pop-up is still in use.
    ASSERT_TRUE(world_.player.Tap(std::string(kPreview) + "/Frame/CloseButton"));
    ASSERT_TRUE(world_.StepUntilClosed(&preview().game_object()));
  }
}

TEST_F(ItemPreviewPopupTest, AnItemWithoutAListOrStorePictureLeavesThePictureAsItWas) {
  Open(testing::WindowsWorld::MakeItem(12, "Pictured"), ItemPreviewPopupMode::None);
  // Whatever id the first item left in the picture is the baseline, and the second open must not
  // change it.
  int32_t shown = preview().itemPreview->item_id();
  ASSERT_TRUE(world_.player.Tap(std::string(kPreview) + "/Frame/CloseButton"));
  ASSERT_TRUE(world_.StepUntilClosed(&preview().game_object()));
  auto bare = testing::WindowsWorld::MakeItem(13, "Bare");
  // With its front asset set to the AP display type, the item offers no picture the pop-up would
  // ask for, so the preview keeps the id it had.
  bare->Assets()->front()->DisplayType = model::ItemAsset::ItemAssetDisplayType::AP;
  Open(bare, ItemPreviewPopupMode::None);
  EXPECT_EQ(preview().itemPreview->item_id(), shown);
}

TEST_F(ItemPreviewPopupTest, ADonationDeletesTheGoodRunsTheActionAndCloses) {
  world_.transport->Route("/stockroom/21", FakeHttpAnswer::Ok("{}"));
  Open(testing::WindowsWorld::MakeItem(21, "Lamp"), ItemPreviewPopupMode::CanDonate);
  ASSERT_TRUE(world_.player.Tap(std::string(kContent) + "/DonateButton"));
  // The overlay is up straight after the tap, while the donation is unanswered, and must be gone
  // once the window has closed.
  EXPECT_TRUE(world_.scene_controls.overlay_visible);
  ASSERT_TRUE(world_.StepUntilClosed(&preview().game_object()));
  // An ASSERT, because the next line indexes the first element and an empty list would make that
  // undefined.
  ASSERT_EQ(Sent("/stockroom/21").size(), 1u);
  EXPECT_STREQ(Sent("/stockroom/21")[0]->verb(), "DELETE");
  EXPECT_EQ(acted_on, std::vector<int32_t>{21});
  EXPECT_FALSE(world_.scene_controls.overlay_visible);
}

TEST_F(ItemPreviewPopupTest, AFailedDonationSaysSoAndLeavesTheButtonOff) {
  world_.transport->Route("/stockroom/22", FakeHttpAnswer::Status(500, "{}"));
  Open(testing::WindowsWorld::MakeItem(22, "Vase"), ItemPreviewPopupMode::CanDonate);
  ASSERT_TRUE(world_.player.Tap(std::string(kContent) + "/DonateButton"));
  // The overlay going away is the sign that the failed answer was handled, so the message and the
  // button are read after it.
  ASSERT_TRUE(world_.player.StepUntil([&] { return !world_.scene_controls.overlay_visible; }, 20,
                                      "the overlay hidden"));
  world_.player.Step(2);
  EXPECT_EQ(world_.player.TextAt("InfoWindowCanvas/SystemMessage/Text"),
            "Ops, something went wrong!");
  EXPECT_TRUE(preview().game_object().active_self()) << "a failure does not close it";
  EXPECT_FALSE(preview().donateButton->interactable());
  // The tap's own result is not checked, since the button is disabled by now. The request count,
  // still 1 after four more steps, is what tells.
  world_.player.Tap(std::string(kContent) + "/DonateButton");
  world_.player.Step(4);
  EXPECT_EQ(Sent("/stockroom/22").size(), 1u) << "the disabled button sends nothing";
  EXPECT_TRUE(acted_on.empty());
}

TEST_F(ItemPreviewPopupTest, TheGiftRoadGivesFromTheClosetAndTellsTheFriend) {
  testing::TestFriendSelector* selector = world_.AddFriendSelector();
  // Friends 5 and 6 already have item 31. They come back below as the selector's excluded_friends,
  // so the player cannot offer them a second one.
  world_.transport->Route("findfriendswithitem?itemId=31",
                          FakeHttpAnswer::Ok(R"({"success":true,"data":["5","6"]})"));
  // The answer's data is the closet after the gift. The test expects [1,2], without item 31, to
  // become the user's Closet.
  world_.transport->Route("/friend/77/giveItemFromCloset?itemId=31",
                          FakeHttpAnswer::Ok(R"({"success":true,"data":[1,2]})"));
  world_.transport->Route("/apprequest", FakeHttpAnswer::Ok(R"({"success":true})"));
  // The cache starts with three ids, so finding it empty afterwards shows that the gift cleared it
  // as a whole and did not just take out item 31.
  world_.manager->CachedWardrobeItems =
      std::make_shared<model::List<int32_t>>(model::List<int32_t>{1, 2, 31});
  Open(testing::WindowsWorld::MakeItem(31, "Silk Scarf"), ItemPreviewPopupMode::CanGift);

  ASSERT_TRUE(world_.player.Tap(std::string(kContent) + "/GiftButton"));
  ASSERT_TRUE(world_.player.StepUntilShown("PopupsCanvas/FriendSelector/Frame/Content/Pick", 40));
  EXPECT_EQ(selector->data.title, "Up for grabs!");
  EXPECT_EQ(selector->data.message,
            "Send this <color=#ff00ffff>Silk Scarf</color> to your friends. Choose one");
  EXPECT_EQ(selector->data.item_call_to_action, "SEND");
  EXPECT_EQ(selector->data.excluded_friends, (std::vector<std::string>{"5", "6"}));
  EXPECT_TRUE(preview().game_object().active_self()) << "the preview stays under the selector";
  EXPECT_FALSE(world_.scene_controls.overlay_visible);

  // Being shown and having reached the animator's Shown state are separate conditions, and the tap
  // on Pick waits for the second.
  ASSERT_TRUE(world_.player.StepUntil([&] { return selector->animator->IsInState("Shown"); }, 40,
                                      "selector open"));
  ASSERT_TRUE(world_.player.Tap("PopupsCanvas/FriendSelector/Frame/Content/Pick"));
  ASSERT_TRUE(world_.StepUntilClosed(&preview().game_object()));
  world_.player.Step(4);

  EXPECT_EQ(*world_.manager->User()->Wardrobe->Closet.get(), (model::List<int32_t>{1, 2}));
  EXPECT_TRUE(world_.manager->CachedWardrobeItems->empty());
  EXPECT_EQ(acted_on, std::vector<int32_t>{31});
  auto requests = Sent("/apprequest");
  ASSERT_EQ(requests.size(), 1u);
  std::string data, message, ids;
  // Fields are picked by name, so their order in the form does not matter. A missing field leaves
  // its string empty and fails the comparison below.
  for (const auto& [name, value] : requests[0]->Form()) {
    if (name == "data") data = value;
    if (name == "message") message = value;
    if (name == "ids") ids = value;
  }
  EXPECT_EQ(data, R"({"qlrefcat":"gift_give","giftType":"abandoned","itemId":31,"referrer":"42"})");
  EXPECT_EQ(message, "I want you to have this Silk Scarf");
  EXPECT_EQ(ids, "77");
}

TEST_F(ItemPreviewPopupTest, AFailedFriendsLookUpSaysSo) {
  // The selector is registered although it must stay hidden, so its absence at the end comes from
  // the failed look-up and not from a missing window.
  world_.AddFriendSelector();
  world_.transport->Route("findfriendswithitem", FakeHttpAnswer::ConnectionError());
  Open(testing::WindowsWorld::MakeItem(32, "Gloves"), ItemPreviewPopupMode::CanGift);
  ASSERT_TRUE(world_.player.Tap(std::string(kContent) + "/GiftButton"));
  world_.player.Step(6);
  EXPECT_EQ(world_.player.TextAt("InfoWindowCanvas/SystemMessage/Text"),
            "Unable to get friends without the item. Please try again later.");
  EXPECT_FALSE(world_.scene_controls.overlay_visible);
  EXPECT_FALSE(world_.player.IsShown("PopupsCanvas/FriendSelector"));
}

// The notice is compared as exact text, so member order and quoting count: itemId 7 has no quotes,
// the referrer has them. The sender is not an argument, so the NetWorld must be alive during the
// call to supply the player.
TEST(ClosetGiftNoticeTest, MembersInOrderWithTheItemAsANumberAndTheSenderAsText) {
  net::testing::NetWorld world;
  EXPECT_EQ(ClosetGiftNotice(7),
            R"({"qlrefcat":"gift_give","giftType":"abandoned","itemId":7,"referrer":"42"})");
}

}  // namespace
}  // namespace game::shell
