// The host page, browser and link stand-ins.
#include "platform/web_page/host_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "platform/browser/browser.h"
#include "platform/deep_links/deep_link_source.h"

namespace platform {
namespace {

TEST(HostPage, DriverCallsEntryPointsByNameUntilTheyAreWithdrawn) {
  std::vector<std::string> got;
  HostPage::Register("GameManager", "SetUserId", [&](const std::string& a) { got.push_back(a); });
  // The same method name under another object is a separate entry point; the "o" prefix shows
  // which handler ran.
  HostPage::Register("Other", "SetUserId", [&](const std::string& a) { got.push_back("o" + a); });
  HostPageDriver page;
  EXPECT_TRUE(page.Send("GameManager", "SetUserId", "42"));
  EXPECT_TRUE(page.Send("Other", "SetUserId", "1"));
  {
    engine::LogCapture log;
    EXPECT_FALSE(page.Send("GameManager", "setuserid", "7"));  // names are exact
    EXPECT_TRUE(log.Contains(engine::LogLevel::kWarning, "GameManager.setuserid"));
  }
  // Withdraws the object's entry point and leaves the other object's in place. The registry is
  // static and the handlers refer to the local `got`, so both objects must be withdrawn before the
  // test ends.
  HostPage::Unregister("GameManager");
  EXPECT_FALSE(page.Send("GameManager", "SetUserId", "43"));
  EXPECT_TRUE(HostPage::HasEntryPoint("Other", "SetUserId"));
  HostPage::Unregister("Other");
  EXPECT_EQ(got, (std::vector<std::string>{"42", "o1"}));
  // Undelivered calls are recorded too: two delivered, one with the wrong case and one after
  // withdrawal make four.
  ASSERT_EQ(page.sent().size(), 4u);
  EXPECT_FALSE(page.sent()[3].delivered);

  // The list of calls out is shared by the whole process, so earlier entries are cleared before
  // counting.
  HostPage::ClearCallsOut();
  HostPage::CallPage("WebglOpenTab", "gifts");
  ASSERT_EQ(HostPage::calls_out().size(), 1u);
  EXPECT_EQ(HostPage::calls_out()[0].argument, "gifts");
}

TEST(LocalBrowser, RecordsTheAddressAndLogsItWithoutTokens) {
  LocalBrowser browser;
  Browser::SetCurrent(&browser);
  engine::LogCapture log;
  Browser::Current().OpenUrl("https://help.test/delete?access_token=abc");
  EXPECT_EQ(browser.opened(),
            (std::vector<std::string>{"https://help.test/delete?access_token=abc"}));
  EXPECT_FALSE(log.Contains("abc"));
  // Removes the pointer to the local browser before it goes out of scope. Current returns a
  // reference, so another browser must take its place.
  Browser::SetCurrent(nullptr);
  EXPECT_NE(&Browser::Current(), &browser);
}

TEST(LocalDeepLinkSource, LaunchUrlFromTheSettingAndLaterLinksAsEvents) {
  SetLaunchUrl("quillora://open?storeId=5");
  EXPECT_EQ(DeepLinkSource::Current().LaunchUrl(), "quillora://open?storeId=5");
  std::vector<std::string> links;
  auto subscription = LocalDeepLinks().DeepLinkActivated.SubscribeScoped(
      [&](const std::string& url) { links.push_back(url); });
  // Only this later link raises the event; the launch address is read by asking for it.
  LocalDeepLinks().Activate("quillora://open?storeId=6");
  EXPECT_EQ(links, (std::vector<std::string>{"quillora://open?storeId=6"}));
  SetLaunchUrl("");
}

}  // namespace
}  // namespace platform
