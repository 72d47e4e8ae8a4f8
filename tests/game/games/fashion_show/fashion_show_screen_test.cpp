// The fashion show played against the stand-in: from "Home" open the lobby, join through the
// closet's entrance, then open the running show from the list and vote on a model; the server's
// show and counters follow the screen.
#include <gtest/gtest.h>

#include "engine/ui/selectable.h"
#include "game/closet/closet_controller.h"
#include "game/games/fashion_show/fashion_show_lobby.h"
#include "game/games/fashion_show/fashion_show_runway.h"
#include "tests/game/games/stand_in_screen.h"

namespace game::games::fashion_show {
namespace {

constexpr const char* kLobby = "FashionShowLobbyCanvas/FashionShowLobby/Frame/Content";

std::string LobbyPath(const std::string& rest) { return std::string(kLobby) + "/" + rest; }

class FashionShowScreenTest : public testing::StandInScreenTest {
 protected:
  model::Shared<model::DictionaryFashionShow> ServerShow(int32_t id) {
    return server_.WithWorld([id](server::World& world) {
      auto* show = world.FindShow(id);
      return show ? std::make_shared<model::DictionaryFashionShow>(*show) : nullptr;
    });
  }
  int32_t ShowOfPlayer() {
    int64_t me = net::Auth::UserId();
    return server_.WithWorld([me](server::World& world) {
      for (const auto& show : world.state().shows) {
        if (show && show->Participants) {
          for (const auto& entry : *show->Participants)
            if (entry && entry->UserId == me) return show->Id;
        }
      }
      return 0;
    });
  }
};

TEST_F(FashionShowScreenTest, JoinThroughTheClosetThenVoteOnTheRunningShow) {
  ASSERT_TRUE(ReachHome());
  // The stand-in names the newest running show as the current one of a player who has none;
  // a player without a show of their own is offered the join.
  Manager().SetFashionShow(nullptr);
  player_.Step(8);
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/FashionShowButton"));
  ASSERT_TRUE(player_.StepUntilShown(LobbyPath("ScrollerView"), 600));
  FashionShowController* lobby = FashionShowController::Find();
  ASSERT_NE(lobby, nullptr);
  EXPECT_EQ(lobby->active_tab(), model::FashionShowModalWindowTab::Popular);
  EXPECT_EQ(lobby->active_shows().size(), 3u);
  player_.Step(20);
  player_.Screenshot("lobby_popular");

  ASSERT_TRUE(player_.Tap(LobbyPath("TabJoinShowButton")));
  ASSERT_TRUE(player_.StepUntilShown(LobbyPath("StartPage/JoinButton"), 10));
  EXPECT_EQ(player_.TextAt(LobbyPath("StartPage/FashionShowText")), "FASHION SHOW");
  player_.Screenshot("lobby_join_page");
  ASSERT_TRUE(player_.Tap(LobbyPath("StartPage/JoinButton")));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 300));
  EXPECT_EQ(player_.TextAt("ClosetCanvas/ActionButton"), "Enter");
  EXPECT_FALSE(player_.IsShown(LobbyPath("StartPage/Spinner")));
  player_.Step(8);
  player_.Screenshot("closet_entrance");
  Counters before = ServerCounters();
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ActionButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return ShowOfPlayer() != 0; }, 600, "the server's entry"));
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown("ClosetCanvas/ActionButton"); }, 600,
                                "the closet closed"));
  int32_t joined = ShowOfPlayer();
  ASSERT_NE(Manager().FashionShow(), nullptr);
  EXPECT_EQ(Manager().FashionShow()->Id, joined);
  EXPECT_EQ(ServerCounters().energy, before.energy - 20);
  // The joined show waits for models: the page offers a refresh.
  EXPECT_TRUE(player_.IsShown(LobbyPath("StartPage/RefreshShowButton")));
  EXPECT_EQ(player_.TextAt(LobbyPath("StartPage/ModelsCountText")),
            "starting soon, \n" + std::to_string(ServerShow(joined)->Participants->size()) +
                " out of 8 models ready");
  player_.Step(40);
  player_.Screenshot("lobby_joined");

  // The running show from the latest shows: newest first, so row 0 holds shows 3 and 2.
  ASSERT_TRUE(player_.Tap(LobbyPath("TabLatestShowsButton")));
  player_.Step(4);
  std::string running_tile = LobbyPath("ScrollerView/Content/Cell 0 to 1/Tile 1/Container");
  ASSERT_TRUE(player_.IsShown(running_tile));
  auto* tile = player_.Find(LobbyPath("ScrollerView/Content/Cell 0 to 1/Tile 1"))
                   ->GetComponent<FashionShowRowCellView>();
  ASSERT_EQ(tile->show()->Id, 2);
  EXPECT_EQ(tile->preview_sprite_name(), "2");
  player_.Step(2);
  player_.Screenshot("lobby_latest");
  ASSERT_TRUE(player_.Tap(running_tile));
  ASSERT_TRUE(player_.StepUntil(
      [&] { return OnScene("FashionShow") && player_.IsShown("RunwayCanvas/Models/Model 0"); }, 900,
      "the runway"));
  EXPECT_EQ(net::Auth::FashionShowId(), 2);
  // The scene's read replaced the counters with the server's.
  EXPECT_EQ(ClientCounters(), ServerCounters());
  model::Shared<model::DictionaryFashionShow> show = ServerShow(2);
  EXPECT_EQ(player_.TextAt("RunwayCanvas/ShowBar/VotesText"), std::to_string(show->Votes));
  player_.Step(70);  // the start message
  player_.Screenshot("runway_before_vote");

  // Others' models offer vote and buy; nobody here is the player.
  std::string model = "RunwayCanvas/Models/Model 1";
  EXPECT_TRUE(player_.IsShown(model + "/ActionButtons/BuyButton"));
  EXPECT_FALSE(player_.IsShown(model + "/ActionButtons/ShareButton"));
  int32_t votes_before = (*show->Participants)[1]->Votes;
  ASSERT_TRUE(player_.Tap(model + "/ActionButtons/VoteButton"));
  ASSERT_TRUE(player_.StepUntil(
      [&] { return (*ServerShow(2)->Participants)[1]->Votes == votes_before + 1; }, 600,
      "the server's vote"));
  ASSERT_TRUE(player_.StepUntil(
      [&] { return player_.TextAt(model + "/Votes") == std::to_string(votes_before + 1); }, 600,
      "the counted vote on the screen"));
  player_.Step(2);
  EXPECT_EQ(ClientCounters(), ServerCounters());
  EXPECT_EQ(player_.TextAt("RunwayCanvas/ShowBar/VotesText"), std::to_string(show->Votes + 1));
  auto* vote = player_.Find(model + "/ActionButtons/VoteButton")->GetComponent<engine::Button>();
  EXPECT_TRUE(vote->interactable());
  player_.Screenshot("runway_after_vote");

  // The scene's own lobby over the runway, scrolled to the show.
  ASSERT_TRUE(player_.Tap("RunwayCanvas/FashionShowButton"));
  ASSERT_TRUE(player_.StepUntilShown(LobbyPath("ScrollerView"), 60));
  EXPECT_TRUE(player_.IsShown("RunwayCanvas/BlockRaycast"));
  player_.Step(20);
  player_.Screenshot("runway_lobby");
}

}  // namespace
}  // namespace game::games::fashion_show
