// The runway's vote answers and the lobby tile's background read, over the fake transport: a
// refused vote takes the server's counters but is not counted; an error answer of the tile's
// read changes nothing and does not log the player out.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/selectable.h"
#include "game/games/fashion_show/fashion_show_lobby.h"
#include "game/games/fashion_show/fashion_show_rules.h"
#include "game/games/fashion_show/fashion_show_runway.h"
#include "game/store/store_openers.h"
#include "platform/social/social_network_sdk.h"
#include "tests/game/games/fake_screen.h"

namespace game::games::fashion_show {
namespace {

using model::DictionaryFashionShow;
using model::DictionaryFashionShowEntry;

// Plays the fashion show's runway and lobby with prepared server answers and checks the model
// objects, the texts on screen and the requests sent. Show builds a show whose entrants have
// consecutive ids from 70, so a tap on Model 1 is a vote for entry 71. Runway tests put the show
// in the manager before they enter the scene; the lobby test enters first and then opens the list
// itself. Votes are followed by waiting for an energy value that only the answer can bring.
model::Shared<DictionaryFashionShow> Show(int32_t id, std::string status, int entrants,
                                          std::string activated_at) {
  auto show = std::make_shared<DictionaryFashionShow>();
  show->Id = id;
  show->Name = "Gala";
  show->Status = std::move(status);
  // Differs from the entrants' 4 + 4, so the show's total is checked as a count of its own.
  show->Votes = 9;
  show->ActivatedAt = std::move(activated_at);
  show->Participants = std::make_shared<model::List<model::Shared<DictionaryFashionShowEntry>>>();
  for (int i = 0; i < entrants; ++i) {
    auto entry = std::make_shared<DictionaryFashionShowEntry>();
    entry->Id = 70 + i;
    entry->UserId = 5000000001LL + i;  // guests: no profile reads
    entry->Votes = 4;
    entry->Avatar = std::make_shared<model::UserAvatar>();
    show->Participants->push_back(entry);
  }
  return show;
}

class FashionShowFakeScreenTest : public testing::FakeScreenTest {
 protected:
  FashionShowFakeScreenTest() {
    RegisterFashionShowScene(world_.engine_.scenes());
    world_.engine_.scenes().Register("Lobby", [](engine::Scene&) { BuildFashionShowLobby(); });
  }
};

TEST_F(FashionShowFakeScreenTest, ARefusedVoteTakesTheServersCountersButIsNotCounted) {
  auto show = Show(2, "active", 2, UtcTextAgo(std::chrono::hours(1)));
  world_.manager->SetVisitedFashionShow(show);
  net::Auth::SetFashionShowId(2);
  model::Stats& stats = *world_.manager->User()->Stats;
  stats.SetEnergy(50);
  stats.SetExperience(10);
  world_.transport->Route(
      "/entry/71/vote",
      engine::FakeHttpAnswer::Ok(R"({"success":false,"energy":44,"experience":11})", 3), false);
  ASSERT_TRUE(Enter("FashionShow"));
  const std::string vote = "RunwayCanvas/Models/Model 1/ActionButtons/VoteButton";
  ASSERT_TRUE(player_.IsShown(vote));
  ASSERT_TRUE(player_.Tap(vote));
  // At once, before the answer: the vote's price and reward.
  EXPECT_EQ(stats.Energy, 35);
  EXPECT_EQ(stats.Experience, 13);
  auto* button = player_.Find(vote)->GetComponent<engine::Button>();
  // Off until the answer comes, so a second tap cannot send another vote meanwhile.
  EXPECT_FALSE(button->interactable());
  // The answer's numbers are absolute: 44 and 11 replace the local 35 and 13, while the entrant's
  // and the show's votes stay as they were.
  ASSERT_TRUE(player_.StepUntil([&] { return stats.Energy == 44; }, 20, "the answer's energy"));
  EXPECT_EQ(stats.Experience, 11);
  EXPECT_EQ((*show->Participants)[1]->Votes, 4);
  EXPECT_EQ(show->Votes, 9);
  EXPECT_EQ(player_.TextAt("RunwayCanvas/Models/Model 1/Votes"), "4");
  EXPECT_TRUE(button->interactable());

  world_.transport->Route("/entry/71/vote", engine::FakeHttpAnswer::Ok(
                                                R"({"success":true,"energy":30,"experience":20})"));
  ASSERT_TRUE(player_.Tap(vote));
  // The tap alone takes 44 to 29, so 30 can only be the answer's. This time the entrant goes from
  // 4 votes to 5 and the show from 9 to 10.
  ASSERT_TRUE(player_.StepUntil([&] { return stats.Energy == 30; }, 20, "the second answer"));
  EXPECT_EQ(stats.Experience, 20);
  EXPECT_EQ((*show->Participants)[1]->Votes, 5);
  EXPECT_EQ(show->Votes, 10);
  // One more frame lets the labels catch up with the model before they are read.
  player_.Step(1);
  EXPECT_EQ(player_.TextAt("RunwayCanvas/Models/Model 1/Votes"), "5");
  EXPECT_EQ(player_.TextAt("RunwayCanvas/ShowBar/VotesText"), "10");
}

TEST_F(FashionShowFakeScreenTest, VotingNeedsFifteenEnergy) {
  world_.manager->SetVisitedFashionShow(Show(2, "active", 2, UtcTextAgo(std::chrono::hours(1))));
  net::Auth::SetFashionShowId(2);
  // One below the price of 15. The button still takes the tap, but the vote stops before a request
  // is sent and before energy is taken.
  world_.manager->User()->Stats->SetEnergy(14);
  ASSERT_TRUE(Enter("FashionShow"));
  ASSERT_TRUE(player_.Tap("RunwayCanvas/Models/Model 0/ActionButtons/VoteButton"));
  player_.Step(5);
  EXPECT_EQ(RequestsTo("/vote"), 0);
  EXPECT_EQ(world_.manager->User()->Stats->Energy, 14);
}

TEST_F(FashionShowFakeScreenTest, AnEndedShowOffersBuyOnlyAndThePlayersOwnModelNothing) {
  // The status still says active: a start 30 hours back is what ends the show, where one hour back
  // in the other runway tests leaves it open. Entrant 0 becomes the player, whose own model offers
  // no vote, purchase, share or invitation once the show is over.
  auto show = Show(2, "active", 2, UtcTextAgo(std::chrono::hours(30)));
  (*show->Participants)[0]->UserId = net::Auth::UserId();
  world_.manager->SetVisitedFashionShow(show);
  ASSERT_TRUE(Enter("FashionShow"));
  const std::string own = "RunwayCanvas/Models/Model 0/ActionButtons/";
  const std::string other = "RunwayCanvas/Models/Model 1/ActionButtons/";
  for (const char* button : {"VoteButton", "BuyButton", "ShareButton", "InviteButton"})
    EXPECT_FALSE(player_.IsShown(own + button)) << button;
  EXPECT_TRUE(player_.IsShown(other + "BuyButton"));
  EXPECT_FALSE(player_.IsShown(other + "VoteButton"));
  EXPECT_FALSE(player_.IsShown("RunwayCanvas/ShowBar/Timer"));
  // A guest's model keeps the template's name.
  EXPECT_EQ(player_.TextAt("RunwayCanvas/Models/Model 1/ModelName"), "Quillora Model");
}

TEST_F(FashionShowFakeScreenTest, InvitingOpensTheSelectorWithoutTheInvitedAndRecordsTheSent) {
  auto show = Show(2, "active", 2, UtcTextAgo(std::chrono::hours(1)));
  (*show->Participants)[0]->UserId = net::Auth::UserId();
  world_.manager->SetVisitedFashionShow(show);
  // Holds what the opener was called with. The defaults differ from the expected values, so a
  // field that was not filled in fails the test.
  struct Opened {
    std::string title;
    std::vector<std::string> excluded;
    int32_t most = 0;
    bool close_on_send = true;
    std::function<void(std::vector<std::string>)> on_selected;
  };
  std::vector<Opened> opened;
  // Stands in for the friend selector and keeps on_selected, so the test can choose the friends
  // itself, twice.
  store::StoreOpeners::Get().OpenMultiFriendSelector =
      [&](std::string title, std::vector<std::string> excluded, int32_t most, bool close_on_send,
          std::function<void(std::vector<std::string>)> on_selected, store::StoreOpeners::Action) {
        opened.push_back({title, excluded, most, close_on_send, on_selected});
      };
  // The same path serves reading and recording: the first request brings the already invited 501,
  // who is left out of the selector, and the later count of 2 means one read and one record.
  world_.transport->Route("/fashionshow/2/invites?",
                          engine::FakeHttpAnswer::Ok(R"({"success":true,"data":["501"]})"), false);
  ASSERT_TRUE(Enter("FashionShow"));
  const std::string own = "RunwayCanvas/Models/Model 0/ActionButtons/";
  EXPECT_TRUE(player_.IsShown(own + "ShareButton"));
  ASSERT_TRUE(player_.Tap(own + "InviteButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return !opened.empty(); }, 20, "the selector"));
  EXPECT_FALSE(world_.scene_controls.overlay_visible);
  EXPECT_EQ(opened[0].title, "Ask your friends to vote");
  EXPECT_EQ(opened[0].excluded, std::vector<std::string>{"501"});
  EXPECT_EQ(opened[0].most, 50);
  EXPECT_FALSE(opened[0].close_on_send);

  // The network's dialog confirms the first request for both and the second for no one: only
  // confirmed recipients are recorded as invited.
  platform::LocalSocialNetworkConfig config;
  config.initialized = true;
  config.app_request_script.push_back(
      platform::SocialAppRequestResult{.request_id = "r1", .to = {"601", "602"}});
  config.app_request_script.push_back(platform::SocialAppRequestResult{.cancelled = true});
  platform::LocalSocialNetworkSdk sdk(config);
  // Installed before the friends are chosen, since choosing them is what sends the request.
  // Declared after sdk so that it is destroyed first, while sdk still exists.
  platform::ScopedSocialNetworkSdk sdk_scope(&sdk);
  opened[0].on_selected({"601", "602"});
  ASSERT_TRUE(player_.StepUntil([&] { return RequestsTo("/fashionshow/2/invites?") == 2; }, 20,
                                "the invitees recorded"));
  ASSERT_EQ(sdk.app_requests().size(), 1u);
  const platform::SocialAppRequest& asked = sdk.app_requests()[0];
  EXPECT_EQ(asked.data, InviteData(2, net::Auth::UserId()));
  EXPECT_EQ(asked.to, (std::vector<std::string>{"601", "602"}));
  EXPECT_EQ(asked.message, "Vote on my Fashion Show and we both get 50 energy! Yay!");
  EXPECT_EQ(asked.title, "Vote for me!");
  EXPECT_EQ(asked.max_recipients, 0);
  EXPECT_FALSE(asked.filters.has_value());
  EXPECT_EQ(RequestsTo("/apprequest?"), 0) << "the game server relays nothing";
  const engine::RecordedHttpRequest* record = nullptr;
  for (const auto& r : world_.transport->sent()) {
    // Runs on to the last match, which is the recording; the first match is the read of those
    // already invited.
    if (r.url.find("/fashionshow/2/invites?") != std::string::npos) record = &r;
  }
  ASSERT_NE(record, nullptr);
  auto record_fields = record->Form();
  std::map<std::string, std::string> invited(record_fields.begin(), record_fields.end());
  EXPECT_EQ(invited["invitees"], "601,602");

  opened[0].on_selected({"603"});
  player_.Step(10);
  EXPECT_EQ(sdk.app_requests().size(), 2u);
  EXPECT_EQ(RequestsTo("/fashionshow/2/invites?"), 2) << "a cancelled request records no one";
}

// A waiting show's tile reads that show again about once a minute; a good answer updates the tile,
// an error leaves it alone, and the reads go on after an error.
TEST_F(FashionShowFakeScreenTest, ATilesBackgroundReadIgnoresAnErrorAndLaterTakesTheShow) {
  ASSERT_TRUE(Enter("Lobby"));
  auto all = std::make_shared<model::AllFashionShows>();
  all->Popular->push_back(Show(9, "new", 2, ""));
  world_.manager->SetAllFashionShows(all);
  FashionShowController* lobby = FashionShowController::Find();
  ASSERT_NE(lobby, nullptr);
  lobby->Open(all, model::FashionShowModalWindowTab::Popular, false);
  player_.Step(2);
  const std::string tile =
      "FashionShowLobbyCanvas/FashionShowLobby/Frame/Content/ScrollerView/Content/Cell 0 to 1/"
      "Tile 0";
  ASSERT_TRUE(player_.IsShown(tile + "/Container"));
  EXPECT_FALSE(player_.IsShown(tile + "/Container/Votes"));
  EXPECT_EQ(player_.TextAt(tile + "/Container/TimerText"), "2 out of 8 models ready");
  EXPECT_EQ(player_.TextAt(tile + "/Container/Title"), "Gala\n(starting soon)");
  EXPECT_FALSE(player_.IsShown("FashionShowLobbyCanvas/FashionShowLobby/Frame/Content/Tile 1"));

  // The status is in the 2xx range and the error is in the body, so a check of the status range
  // alone would take this for a good answer.
  world_.transport->Route(
      "/fashionshow/9?",
      engine::FakeHttpAnswer::Status(201, R"({"Error":{"Message":"gone","Code":1020}})"), false);
  // 1928 frames: 32 a second for 60 seconds, plus 8 to spare for the request and its answer.
  // Exactly one read falls in that span.
  player_.Step(32 * 60 + 8);  // a minute of frames
  EXPECT_EQ(RequestsTo("/fashionshow/9?"), 1);
  // No scene was loaded and the player is still 42, so the failed read has left the session as it
  // was.
  EXPECT_EQ(world_.scene_controls.LoadedScenes(), std::vector<std::string>{});
  EXPECT_EQ(net::Auth::UserId(), 42);
  EXPECT_EQ(player_.TextAt(tile + "/Container/TimerText"), "2 out of 8 models ready");

  // A separate object with three entrants, sent as JSON, so the new count can reach the tile only
  // through the answer.
  auto grown = Show(9, "new", 3, "");
  world_.transport->Route("/fashionshow/9?", engine::FakeHttpAnswer::Ok(model::ToJson(*grown)));
  player_.Step(32 * 60 + 8);
  EXPECT_EQ(RequestsTo("/fashionshow/9?"), 2);
  EXPECT_EQ(player_.TextAt(tile + "/Container/TimerText"), "3 out of 8 models ready");
  // A waiting show only tells the player to wait.
  ASSERT_TRUE(player_.Tap(tile + "/Container"));
  EXPECT_EQ(world_.scene_controls.LoadedScenes(), std::vector<std::string>{});
  player_.Screenshot("lobby_waiting_tile");
}

}  // namespace
}  // namespace game::games::fashion_show
