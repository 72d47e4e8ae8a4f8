// The platform hooks against the stand-in server: the friends list from its social graph and a
// clearance-help link posted to its game server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/shell/platform/deep_links_manager.h"
#include "game/shell/platform/facebook_manager.h"
#include "game/shell/platform/system_message_seam.h"
#include "platform/deep_links/deep_link_source.h"
#include "tests/game/e2e/e2e_world.h"

namespace game::e2e {
namespace {

// The friends test signs in as this player and expects the id one higher, 100000000002, in the
// returned list.
constexpr int64_t kFirstNeighbour = 100000000001LL;

class PlatformHooksEndToEndTest : public EndToEndTest {};

TEST_F(PlatformHooksEndToEndTest, FriendsListFromTheSocialGraphIsReadStrictlyAndKept) {
  // The cache is reached through static calls, so it is dropped before the test to force a real
  // first request, and again at the end so that this player's list is not left for a later test.
  shell::FacebookManager::DropFriendsCache();
  SocialPlayer(kFirstNeighbour).Become();
  engine::LogCapture log;
  // Each ask starts with an empty pointer, so a callback that never comes yields null and not the
  // previous answer.
  auto ask = [&] {
    model::Shared<model::FbUserFriendsData> got;
    EXPECT_TRUE(Run(shell::FacebookManager::GetFbUserFriendsData(
        [&](model::Shared<model::FbUserFriendsData> data) { got = std::move(data); })));
    return got;
  };
  model::Shared<model::FbUserFriendsData> friends = ask();
  ASSERT_NE(friends, nullptr);
  EXPECT_FALSE(log.Contains("failed to get friends from facebook"));
  std::vector<int64_t> ids;
  for (const auto& user : *friends->data) ids.push_back(user->id);
  EXPECT_NE(std::find(ids.begin(), ids.end(), kFirstNeighbour + 1), ids.end());
  // The second ask within 300 seconds is served from the cache.
  EXPECT_EQ(ask(), friends);
  // The log capture was opened before the first ask, so one entry with this prefix means that the
  // two asks made a single graph call between them.
  size_t graph_calls = 0;
  for (const auto& entry : log.entries()) {
    if (entry.message.starts_with("Fb API call: ")) ++graph_calls;
  }
  EXPECT_EQ(graph_calls, 1u);
  shell::FacebookManager::DropFriendsCache();
}

TEST_F(PlatformHooksEndToEndTest, ClearanceLinkAtHomeIsPostedAndItsAnswerShown) {
  ASSERT_NO_FATAL_FAILURE(StartAsGuest());
  std::vector<std::string> shown;
  shell::SystemMessageSeam::SetShower(
      [&](std::string_view text, model::SystemMessageType) { shown.emplace_back(text); });
  platform::LocalDeepLinkSource links;
  platform::DeepLinkSource::SetCurrent(&links);
  auto* deep_links =
      engine::GameObject::Create("DeepLinksManager")->AddComponent<shell::DeepLinksManager>();
  ASSERT_NO_FATAL_FAILURE(EnterHome());

  // The message count is taken before the link is activated, so the wait ends on a message this
  // link caused and not on one left from the previous link.
  auto help = [&](int64_t referrer, int64_t item) {
    size_t before = shown.size();
    links.Activate("quillora://open?qlrefcat=clearance_post&clearance=daily&referrer=" +
                   std::to_string(referrer) + "&item_id=" + std::to_string(item) +
                   "&fbrefcat=publish");
    EXPECT_TRUE(TickUntil([&] { return shown.size() > before; }));
    return shown.empty() ? std::string() : shown.back();
  };
  EXPECT_EQ(help(me_.user_id, 1), "You cannot help yourself get clearance items!");
  EXPECT_EQ(help(kFirstNeighbour, 999999), "Oops, could not find item in clearance!");
  EXPECT_FALSE(deep_links->HasClearanceHelpRequest());

  // The source and the shower refer to locals of this test, so both are unset before those locals
  // go out of scope.
  platform::DeepLinkSource::SetCurrent(nullptr);
  shell::SystemMessageSeam::SetShower(nullptr);
}

}  // namespace
}  // namespace game::e2e
