// The personalised-ads window in its two modes, opened by itself and through the pop-up manager.
#include "game/shell/windows/personalized_ads.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/http/fake_http_transport.h"
#include "game/net/settings.h"
#include "tests/game/shell/windows/windows_test_support.h"

namespace game::shell {
namespace {

// Opens the window with a flag that picks its mode: with false, Next records the player's consent
// through a game request, and with true it turns to the platform and sends the game nothing. The
// tests tell the modes apart by the recorded requests, the user's setting and the log. Opening
// through the manager sets the flag but leaves the texts alone, so flag and texts are checked
// separately.
constexpr const char* kAds = "PopupsCanvas/PersonalizedAdsPopup/Frame";

class PersonalizedAdsTest : public ::testing::Test {
 protected:
  PersonalizedAds& ads() { return *world_.windows.popups->personalizedAds; }
  void UsePlatform(const std::string& platform) {
    net::ClientConfig config = net::Settings::Config();
    config.platform = platform;
    // emplace destroys an earlier override before it builds the new one, so two are never alive
    // together. The copy above was taken while the earlier one was still in force.
    config_.emplace(config);
  }
  testing::WindowsWorld world_;
  // Declared after world_ and so destroyed before it: the override ends while the world still
  // exists.
  std::optional<net::ScopedClientConfig> config_;
};

TEST_F(PersonalizedAdsTest, TheNoticeRecordsYesAndCloses) {
  world_.transport->Route("/personalizedads", engine::FakeHttpAnswer::Ok("{}"));
  // Starting from Na makes the Yes at the end a change caused by the Next button.
  world_.manager->User()->Info->Personalized_Ads = model::PersonalizedAds::Na;
  world_.AddScreenButton("Notice", [this] { ads().Open(false); });
  ASSERT_TRUE(world_.player.Tap("TestScreen/Notice"));
  ASSERT_TRUE(world_.StepUntilOpen(ads().animator.get()));
  EXPECT_EQ(world_.player.TextAt(std::string(kAds) + "/Title"), "You Are In Control");
  EXPECT_EQ(world_.player.TextAt(std::string(kAds) + "/Content/Body"),
            "To help you see the type of ads you are more likely to be interested in, some of the "
            "companies that advertise on Quillora use info about your activity to personalize the "
            "ads you see.\n\n If you prefer, you can turn these features off in your settings.");
  EXPECT_FALSE(world_.player.IsShown(std::string(kAds) + "/CloseButton"));
  world_.player.Screenshot("personalized_ads_notice");
  // The offset puts the tap on the blocker beside the window. The same tap closes the item
  // preview, but this notice has to be answered.
  world_.player.Tap("PopupsCanvas/PersonalizedAdsPopup/Blocker", {-560, 0});
  world_.player.Step(12);
  EXPECT_TRUE(ads().animator->IsInState("Shown")) << "a tap outside does not close it";
  ASSERT_TRUE(world_.player.Tap(std::string(kAds) + "/Content/NextButton"));
  ASSERT_TRUE(world_.StepUntilClosed(&ads().game_object()));
  EXPECT_EQ(world_.manager->User()->Info->Personalized_Ads, model::PersonalizedAds::Yes);
  // A few more steps after the close let a late or second request show up before they are counted.
  world_.player.Step(4);
  auto requests = world_.GameRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].url.find("/personalizedads"), std::string::npos);
  EXPECT_NE(requests[0].body.find("yes"), std::string::npos);
}

TEST_F(PersonalizedAdsTest, TheRequestAsksThePlatformOnIosOnly) {
  struct Case {
    const char* platform;
    const char* log_line;
  };
  const Case cases[] = {{"android", "only asked on iOS"}, {"ios", "Tracking status received: 3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    UsePlatform(c.platform);
    // A new capture for each round, so a line logged for one platform cannot satisfy the check for
    // the other.
    engine::LogCapture log;
    ads().Open(true);
    ASSERT_TRUE(world_.StepUntilOpen(ads().animator.get()));
    EXPECT_EQ(world_.player.TextAt(std::string(kAds) + "/Title"), "Make Your Ads More Relevant");
    EXPECT_EQ(world_.player.TextAt(std::string(kAds) + "/Content/NextButton"), "Next");
    if (std::string(c.platform) == "ios") world_.player.Screenshot("personalized_ads_request");
    ASSERT_TRUE(world_.player.Tap(std::string(kAds) + "/Content/NextButton"));
    ASSERT_TRUE(world_.StepUntilClosed(&ads().game_object()));
    // The log is what separates the two rounds, since the texts are the same and neither platform
    // leads to a game request.
    EXPECT_TRUE(log.Contains(c.log_line));
  }
  EXPECT_TRUE(world_.GameRequests().empty()) << "the request mode sends nothing";
}

TEST_F(PersonalizedAdsTest, OpenedThroughTheManagerItKeepsItsLastTexts) {
  // This first open puts the request texts in place. The later one through the manager passes
  // false, so the title still belongs to the request while request() already says notice.
  ads().Open(true);
  ASSERT_TRUE(world_.StepUntilOpen(ads().animator.get()));
  ASSERT_TRUE(world_.player.Tap(std::string(kAds) + "/Content/NextButton"));
  ASSERT_TRUE(world_.StepUntilClosed(&ads().game_object()));
  world_.StartOnScreen(world_.windows.popups->OpenPersonalizedAdsPopup(false));
  ASSERT_TRUE(world_.StepUntilOpen(ads().animator.get()));
  EXPECT_EQ(world_.player.TextAt(std::string(kAds) + "/Title"), "Make Your Ads More Relevant");
  EXPECT_FALSE(ads().request()) << "the flag handed over decides what Next does";
}

}  // namespace
}  // namespace game::shell
