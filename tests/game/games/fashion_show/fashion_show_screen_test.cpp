// The fashion show played against the stand-in: from "Home" open the lobby, join through the
// closet's entrance, then open the running show from the list and vote on a model; the server's
// show and counters follow the screen.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/ui/selectable.h"
#include "game/closet/closet_controller.h"
#include "game/games/fashion_show/fashion_show_lobby.h"
#include "game/games/fashion_show/fashion_show_runway.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/social/selectors/multi_friend_selector.h"
#include "server/lib/routes.h"
#include "tests/game/games/stand_in_screen.h"

namespace game::games::fashion_show {
namespace {

// Plays the client through its widgets, found by path, while reading and editing the server's
// world directly, so that a step can be checked on both sides. The fixture's helpers put a show or
// an energy value in place, and the tests then tap, step frames until a condition holds, and
// compare. A change made on the server reaches the client only through a read or an explicit call
// on the manager, so the order of these calls decides what a page shows. Waits usually watch the
// server first and the screen after it, because the reply comes later than the change.
constexpr const char* kLobby = "FashionShowLobbyCanvas/FashionShowLobby/Frame/Content";

std::string LobbyPath(const std::string& rest) { return std::string(kLobby) + "/" + rest; }

// Common ground of the screen tests: helpers that change the world below the client, and one that
// brings the lobby to its join page from Home.
class FashionShowScreenTest : public testing::StandInScreenTest {
 protected:
  model::Shared<model::DictionaryFashionShow> ServerShow(int32_t id) {
    return server_.WithWorld([id](server::World& world) {
      // The show is copied inside the call, so the caller holds a snapshot whose own vote count
      // does not follow later votes; call again for fresh numbers. An unknown id gives null.
      auto* show = world.FindShow(id);
      return show ? std::make_shared<model::DictionaryFashionShow>(*show) : nullptr;
    });
  }
  // A show on the server that the player has entered with their outfit, beside guests (who need no
  // profile reads); ids above the seeded ones.
  int32_t ShowWithThePlayer(int others) {
    int64_t me = net::Auth::UserId();
    return server_.WithWorld([me, others](server::World& world) {
      auto& state = world.state();
      auto show = std::make_shared<model::DictionaryFashionShow>();
      // The id is fixed, so call this once per world; a second call would add another show with
      // the same id.
      show->Id = 90;
      show->Name = "Gala";
      show->Status = std::string(model::DictionaryFashionShow::StatusNew);
      show->Participants =
          std::make_shared<model::List<model::Shared<model::DictionaryFashionShowEntry>>>();
      // The bound is inclusive: there are others + 1 entries and the player is the last. With 2
      // others the show has 3 participants, as in "3 out of 8 models ready".
      for (int i = 0; i <= others; ++i) {
        auto entry = std::make_shared<model::DictionaryFashionShowEntry>();
        entry->Id = state.next_entry_id++;
        entry->UserId = i == others ? me : 5000000101LL + i;
        entry->Votes = i == others ? 9 : i;  // the player leads
        // Each entry gets its own clone of the player's avatar, so changing one look leaves the
        // others alone.
        entry->Avatar = world.FindUser(me)->Avatar->Clone();
        show->Participants->push_back(entry);
      }
      state.shows.push_back(show);
      return show->Id;
    });
  }
  // The show runs: eight models, started `ago` seconds before the server's now.
  void RunShow(int32_t id, int64_t ago) {
    server_.WithWorld([this, id, ago](server::World& world) {
      auto* show = world.FindShow(id);
      // Fills only up to eight, so a second call on a full show just resets its status and start.
      // The list must already hold an entry, since the front one is copied.
      while (show->Participants->size() < 8) {
        auto entry =
            std::make_shared<model::DictionaryFashionShowEntry>(*show->Participants->front());
        entry->Id = world.state().next_entry_id++;
        // The size before the insert keeps the ids apart: growing from 3 to 8 gives endings 204 to
        // 208.
        entry->UserId = 5000000201LL + static_cast<int64_t>(show->Participants->size());
        // New guests go in at the front, which keeps the player last, at index 7. The tests rely
        // on this for "Model 7" and for reading the player's entry with back().
        show->Participants->insert(show->Participants->begin(), entry);
      }
      show->Status = std::string(model::DictionaryFashionShow::StatusActive);
      // The start is counted back from the server's own clock, so 3600 leaves 23 hours of the day
      // and anything above 86400 puts the show past its end.
      show->ActivatedAt = server::FormatUtc(server_.NowUnix() - ago);
      return 0;
    });
  }
  void SetEnergy(int32_t energy) {
    int64_t me = net::Auth::UserId();
    server_.WithWorld([me, energy](server::World& world) {
      // Both sides are set, here on the server and below on the client. Otherwise the client would
      // decide from its old energy and the two sets of counters would differ.
      world.FindUser(me)->Stats->Energy = energy;
      return 0;
    });
    Manager().User()->Stats->SetEnergy(energy);
  }
  ::testing::AssertionResult OpenJoinPage() {
    auto tapped = player_.Tap("HomeCanvas/Buttons/FashionShowButton");
    if (!tapped) return tapped;
    // The lobby opens on the tab shown last.
    auto shown = player_.StepUntil(
        [&] {
          // Either view proves the lobby is open, since which one appears depends on the
          // remembered tab.
          return player_.IsShown(LobbyPath("ScrollerView")) ||
                 player_.IsShown(LobbyPath("StartPage"));
        },
        600, "the lobby");
    // Failures are handed back with their message, so the caller's ASSERT_TRUE stops the test
    // where the step broke.
    if (!shown) return shown;
    // The tab is tapped only when another one is active, so callers end on the join page whichever
    // tab came up.
    if (FashionShowController::Find()->active_tab() != model::FashionShowModalWindowTab::Join) {
      player_.Step(20);
      tapped = player_.Tap(LobbyPath("TabJoinShowButton"));
      if (!tapped) return tapped;
    }
    player_.Step(4);
    return ::testing::AssertionSuccess();
  }
  int32_t ShowOfPlayer() {
    int64_t me = net::Auth::UserId();
    return server_.WithWorld([me](server::World& world) {
      // Gives the first show in list order that has the player as a participant, or 0 when there
      // is none. Shows without a participant list are passed over.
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
  // Counts the shows the lobby holds as active before the player joins any.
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
  // Taken before the entry is sent, since the energy is charged for entering and not for opening
  // the closet.
  Counters before = ServerCounters();
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ActionButton"));
  // The entry must exist on the server before its id can be read; the closet closes afterwards, so
  // it has a wait of its own.
  ASSERT_TRUE(player_.StepUntil([&] { return ShowOfPlayer() != 0; }, 600, "the server's entry"));
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown("ClosetCanvas/ActionButton"); }, 600,
                                "the closet closed"));
  int32_t joined = ShowOfPlayer();
  ASSERT_NE(Manager().FashionShow(), nullptr);
  // The client's current show must be the very one the server placed the player in, not merely
  // some show.
  EXPECT_EQ(Manager().FashionShow()->Id, joined);
  EXPECT_EQ(ServerCounters().energy, before.energy - 20);
  // The joined show waits for models: the page offers a refresh.
  EXPECT_TRUE(player_.IsShown(LobbyPath("StartPage/RefreshShowButton")));
  // The count comes from the server, as the number of entrants already in the joined show is not
  // fixed here.
  EXPECT_EQ(player_.TextAt(LobbyPath("StartPage/ModelsCountText")),
            "starting soon, \n" + std::to_string(ServerShow(joined)->Participants->size()) +
                " out of 8 models ready");
  player_.Step(40);
  player_.Screenshot("lobby_joined");

  // The running show from the latest shows: newest first, so row 0 holds shows 3 and 2.
  ASSERT_TRUE(player_.Tap(LobbyPath("TabLatestShowsButton")));
  player_.Step(4);
  // A cell holds a row of two tiles, so "Cell 0 to 1" is the first row and "Tile 1" its second
  // show.
  std::string running_tile = LobbyPath("ScrollerView/Content/Cell 0 to 1/Tile 1/Container");
  ASSERT_TRUE(player_.IsShown(running_tile));
  auto* tile = player_.Find(LobbyPath("ScrollerView/Content/Cell 0 to 1/Tile 1"))
                   ->GetComponent<FashionShowRowCellView>();
  // Confirms which show the tile is bound to before the tap, so a changed order fails here and not
  // later on the runway.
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
  // A snapshot from before the vote; its vote count is compared again later with one added.
  model::Shared<model::DictionaryFashionShow> show = ServerShow(2);
  EXPECT_EQ(player_.TextAt("RunwayCanvas/ShowBar/VotesText"), std::to_string(show->Votes));
  player_.Step(70);  // the start message
  player_.Screenshot("runway_before_vote");

  // Others' models offer vote and buy; nobody here is the player.
  std::string model = "RunwayCanvas/Models/Model 1";
  EXPECT_TRUE(player_.IsShown(model + "/ActionButtons/BuyButton"));
  EXPECT_FALSE(player_.IsShown(model + "/ActionButtons/ShareButton"));
  // Kept as a plain number because the waits below read the server anew each time. Index 1 of the
  // participants is the entry drawn as "Model 1".
  int32_t votes_before = (*show->Participants)[1]->Votes;
  // Capturing starts before the tap, so warnings from the whole vote, its reply and the pulse are
  // caught.
  engine::LogCapture log;
  ASSERT_TRUE(player_.Tap(model + "/ActionButtons/VoteButton"));
  ASSERT_TRUE(player_.StepUntil(
      [&] { return (*ServerShow(2)->Participants)[1]->Votes == votes_before + 1; }, 600,
      "the server's vote"));
  // The screen is waited for separately: the server counts the vote before the label shows it.
  ASSERT_TRUE(player_.StepUntil(
      [&] { return player_.TextAt(model + "/Votes") == std::to_string(votes_before + 1); }, 600,
      "the counted vote on the screen"));
  // The model's votes badge pulses once, and nothing asks an animator for what it lacks.
  auto* badge = player_.Find(model + "/Votes")->GetComponent<engine::Animator>();
  ASSERT_NE(badge, nullptr);
  bool pulsed = false;
  // The pulse is short-lived, so each of the two frames after the label changes is checked and
  // either one will do.
  for (int frame = 0; frame < 2; ++frame) {
    player_.Step();
    pulsed = pulsed || badge->IsInState("Pulse");
  }
  EXPECT_TRUE(pulsed);
  EXPECT_FALSE(log.Contains(engine::LogLevel::kWarning, "Animator on"));
  EXPECT_EQ(ClientCounters(), ServerCounters());
  // One vote for the model raises the show's total by one as well.
  EXPECT_EQ(player_.TextAt("RunwayCanvas/ShowBar/VotesText"), std::to_string(show->Votes + 1));
  auto* vote = player_.Find(model + "/ActionButtons/VoteButton")->GetComponent<engine::Button>();
  // After the vote has been counted the button must accept another tap.
  EXPECT_TRUE(vote->interactable());
  player_.Screenshot("runway_after_vote");

  // The scene's own lobby over the runway, scrolled to the show.
  ASSERT_TRUE(player_.Tap("RunwayCanvas/FashionShowButton"));
  ASSERT_TRUE(player_.StepUntilShown(LobbyPath("ScrollerView"), 60));
  EXPECT_TRUE(player_.IsShown("RunwayCanvas/BlockRaycast"));
  player_.Step(20);
  player_.Screenshot("runway_lobby");
}

// The player's own show from the start page: waiting (refresh), running (open, timer), then on the
// runway the own model offers share and invite (a guest is told they are coming), another's vote
// needs 15 energy; finished, the prize is claimed and the page offers joining again.
TEST_F(FashionShowScreenTest, TheStartPageFollowsThePlayersShowToItsPrize) {
  ASSERT_TRUE(ReachHome());
  // The player and two guests, a show still waiting for models.
  const int32_t id = ShowWithThePlayer(2);
  // As Home's read of the current show would have it.
  Manager().SetFashionShow(ServerShow(id));
  ASSERT_TRUE(OpenJoinPage());
  EXPECT_EQ(player_.TextAt(LobbyPath("StartPage/FashionShowText")), "Gala");
  EXPECT_EQ(player_.TextAt(LobbyPath("StartPage/ModelsCountText")),
            "starting soon, \n3 out of 8 models ready");
  ASSERT_TRUE(player_.IsShown(LobbyPath("StartPage/RefreshShowButton")));
  EXPECT_FALSE(player_.IsShown(LobbyPath("StartPage/JoinButton")));
  player_.Step(20);
  player_.Screenshot("start_page_waiting");

  // Filled meanwhile and running for an hour: the refresh reads it.
  RunShow(id, 3600);
  ASSERT_TRUE(player_.Tap(LobbyPath("StartPage/RefreshShowButton")));
  ASSERT_TRUE(player_.StepUntilShown(LobbyPath("StartPage/OpenShowButton"), 300));
  EXPECT_EQ(Manager().FashionShow()->Status, "active");
  EXPECT_FALSE(player_.IsShown(LobbyPath("StartPage/RefreshShowButton")));
  EXPECT_FALSE(player_.IsShown(LobbyPath("StartPage/Spinner")));
  ASSERT_TRUE(player_.IsShown(LobbyPath("StartPage/Timer")));
  player_.Step(4);
  std::string timer = player_.TextAt(LobbyPath("StartPage/Timer/TimerText"));
  // An hour of the day has gone, and the time spent loading takes it just below 23:00:00.
  // Comparing only "22:5" accepts 22:50:00 to 22:59:59, so a slow run still passes.
  EXPECT_EQ(timer.substr(0, 4), "22:5") << timer;
  player_.Screenshot("start_page_running");

  ASSERT_TRUE(player_.Tap(LobbyPath("StartPage/OpenShowButton")));
  ASSERT_TRUE(player_.StepUntil(
      [&] { return OnScene("FashionShow") && player_.IsShown("RunwayCanvas/Models/Model 7"); }, 900,
      "the runway of the player's show"));
  EXPECT_EQ(net::Auth::FashionShowId(), id);
  // The player's entry is the last of eight, hence model 7; model 0 is one of the guests put in at
  // the front.
  std::string own = "RunwayCanvas/Models/Model 7/ActionButtons/";
  std::string other = "RunwayCanvas/Models/Model 0/ActionButtons/";
  EXPECT_TRUE(player_.IsShown(own + "ShareButton"));
  EXPECT_TRUE(player_.IsShown(own + "InviteButton"));
  EXPECT_FALSE(player_.IsShown(own + "VoteButton"));
  EXPECT_FALSE(player_.IsShown(own + "BuyButton"));
  EXPECT_TRUE(player_.IsShown(other + "VoteButton"));
  EXPECT_TRUE(player_.IsShown(other + "BuyButton"));
  player_.Step(70);
  // A guest shares and invites nothing yet.
  for (const char* button : {"ShareButton", "InviteButton"}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(player_.Tap(own + button));
    player_.Step(2);
    EXPECT_EQ(Toast(), "Coming soon!");
  }
  // The message alone would not prove that nothing was shared, so the SDK's record is checked too.
  EXPECT_TRUE(sdk_.shared_links().empty());
  player_.Screenshot("runway_own_model_guest");

  // Another model's vote with 14 energy: the energy dialog, and nothing reaches the server.
  SetEnergy(14);
  const int32_t votes = ServerShow(id)->Votes;
  ASSERT_TRUE(player_.Tap(other + "VoteButton"));
  ASSERT_TRUE(player_.StepUntilShown("ModalWindowCanvas/Dialog/Frame/Content/ActionButton", 60));
  EXPECT_EQ(player_.TextAt("ModalWindowCanvas/Dialog/Frame/Title"), "Not enough energy");
  // Gives a request sent by mistake time to reach the server before the unchanged votes and energy
  // are checked.
  player_.Step(30);
  EXPECT_EQ(ServerShow(id)->Votes, votes);
  EXPECT_EQ(ServerCounters().energy, 14);
  EXPECT_TRUE(player_.Find(other + "VoteButton")->GetComponent<engine::Button>()->interactable());
  player_.Screenshot("runway_vote_without_energy");
  ASSERT_TRUE(player_.Tap("ModalWindowCanvas/Dialog/Frame/CloseButton"));
  // The dialog has to be gone before the next taps, which go to controls beneath it.
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown("ModalWindowCanvas/Dialog/Frame"); },
                                60, "the dialog closed"));

  // A day later the show has ended; the next run's log-in reads it, and the page offers the prize
  // of the first place.
  RunShow(id, 86400 + 60);
  ASSERT_TRUE(player_.Tap("RunwayCanvas/HomeButton"));
  ASSERT_TRUE(ReachHome());
  // Remembered across the log-out: the guest log-in must return the same player, or the show and
  // its prize would belong to someone else.
  const int64_t me = net::Auth::UserId();
  ASSERT_TRUE(player_.Tap("HomeCanvas/LogOutButton"));
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return OnScene("Login") && player_.IsShown("LoginCanvas/LoginModePanel/ButtonPlayAsGuest");
      },
      600, "the log-in screen"));
  player_.Step(40);
  ASSERT_TRUE(player_.Tap("LoginCanvas/LoginModePanel/ButtonPlayAsGuest"));
  ASSERT_TRUE(ReachHome());
  ASSERT_EQ(net::Auth::UserId(), me);
  // The test sets no show after logging in again, so what the manager holds comes from the
  // client's own reads.
  ASSERT_NE(Manager().FashionShow(), nullptr);
  EXPECT_EQ(Manager().FashionShow()->Status, "finished");
  ASSERT_TRUE(OpenJoinPage());
  ASSERT_TRUE(player_.IsShown(LobbyPath("StartPage/ClaimPrizeButton")));
  EXPECT_EQ(player_.TextAt(LobbyPath("StartPage/FashionShowText")), "Gala");
  player_.Screenshot("start_page_prize");
  // Taken after the log-in, so the difference measured below is the prize alone.
  const Counters before = ServerCounters();
  ASSERT_TRUE(player_.Tap(LobbyPath("StartPage/ClaimPrizeButton")));
  ASSERT_TRUE(player_.StepUntilShown(LobbyPath("StartPage/JoinButton"), 300));
  EXPECT_EQ(Toast(), "You've got  20 credits");
  EXPECT_EQ(player_.TextAt(LobbyPath("StartPage/FashionShowText")), "FASHION SHOW");
  EXPECT_EQ(ServerCounters().credit, before.credit + 20);
  EXPECT_EQ(ClientCounters(), ServerCounters());
  auto entries = ServerShow(id)->Participants;
  // The player's entry is still the last one, and its prize must be marked as claimed on the
  // server, not just hidden on the page.
  EXPECT_EQ(entries->back()->Prize, "claimed");
  player_.Step(20);
  player_.Screenshot("start_page_claimed");
}

// Joining takes 20 energy: with 19 the energy dialog opens and no closet; with 20 the closet's
// entrance does.
TEST_F(FashionShowScreenTest, JoiningNeedsTwentyEnergy) {
  ASSERT_TRUE(ReachHome());
  // Without a current show the page offers joining, whatever Home had read before.
  Manager().SetFashionShow(nullptr);
  struct Case {
    int32_t energy;
    bool closet;
  };
  // The two sides of the limit. The refused case comes first because it can be closed back to Home
  // for the next round, while the accepted one ends in the closet.
  for (const Case& c : {Case{19, false}, Case{20, true}}) {
    SCOPED_TRACE(c.energy);
    SetEnergy(c.energy);
    ASSERT_TRUE(OpenJoinPage());
    ASSERT_TRUE(player_.IsShown(LobbyPath("StartPage/JoinButton")));
    ASSERT_TRUE(player_.Tap(LobbyPath("StartPage/JoinButton")));
    if (c.closet) {
      ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 300));
      EXPECT_EQ(player_.TextAt("ClosetCanvas/ActionButton"), "Enter");
      EXPECT_FALSE(player_.IsShown("ModalWindowCanvas/Dialog/Frame"));
    } else {
      ASSERT_TRUE(
          player_.StepUntilShown("ModalWindowCanvas/Dialog/Frame/Content/ActionButton", 60));
      EXPECT_EQ(player_.TextAt("ModalWindowCanvas/Dialog/Frame/Title"), "Not enough energy");
      // Time for a closet that was opened by mistake to appear before its absence is checked.
      player_.Step(30);
      EXPECT_FALSE(player_.IsShown("ClosetCanvas/ActionButton"));
      EXPECT_TRUE(player_.IsShown(LobbyPath("StartPage/JoinButton"))) << "nothing else changed";
      player_.Screenshot("join_without_energy");
      ASSERT_TRUE(player_.Tap("ModalWindowCanvas/Dialog/Frame/CloseButton"));
      // The dialog covers the lobby, so it must be closed before the lobby's own close button is
      // tapped.
      ASSERT_TRUE(
          player_.StepUntil([&] { return !player_.IsShown("ModalWindowCanvas/Dialog/Frame"); }, 60,
                            "the dialog closed"));
      ASSERT_TRUE(player_.Tap("FashionShowLobbyCanvas/FashionShowLobby/Frame/CloseButton"));
      ASSERT_TRUE(player_.StepUntil(
          [&] {
            // Both views must be hidden, since either can be the one on display. Only then can the
            // next round tap Home's button.
            return !player_.IsShown(LobbyPath("ScrollerView")) &&
                   !player_.IsShown(LobbyPath("StartPage"));
          },
          120, "the lobby closed"));
      player_.Step(20);
    }
    EXPECT_EQ(ServerCounters().energy, c.energy) << "the server takes nothing before the entry";
  }
}

// A player of the social network on their own running show: the share link goes to the social
// SDK, and the invitation picks friends (without those already invited) for the SDK's app
// request, whose confirmed recipients the server records.
class OwnShowOfASocialPlayerTest : public FashionShowScreenTest {
 protected:
  static constexpr int64_t kPlayer = 100000000900LL;
  static constexpr int64_t kInvited = 100000000001LL;  // a seeded neighbour
  // The player is chosen in the constructor because gtest runs it before SetUp, so the choice is
  // in place when the fixture's setup starts.
  OwnShowOfASocialPlayerTest() { social_player_ = kPlayer; }
  std::vector<std::string> Invitees(int32_t id) {
    // The list is returned by value, so it can be read after the call on the world has ended. Show
    // ids are text keys here.
    return server_.WithWorld(
        [id](server::World& world) { return world.state().show_invites[std::to_string(id)]; });
  }
};

TEST_F(OwnShowOfASocialPlayerTest, ShareTheLinkAndInviteFriendsToVote) {
  ASSERT_TRUE(ReachHome());
  ASSERT_EQ(net::Auth::UserId(), kPlayer);
  const int32_t id = ShowWithThePlayer(2);
  // Ten minutes into the day, so plenty of time remains for the share and invite buttons to be
  // offered.
  RunShow(id, 600);
  server_.WithWorld([id](server::World& world) {
    // One friend counts as invited from the start, which gives the selector somebody to leave out
    // and makes the list two long after the next invitation.
    world.state().show_invites[std::to_string(id)] = {std::to_string(kInvited)};
    return 0;
  });
  // Set after the show was started, so the client's copy is already active and the page offers
  // opening it without a refresh.
  Manager().SetFashionShow(ServerShow(id));
  ASSERT_TRUE(OpenJoinPage());
  ASSERT_TRUE(player_.Tap(LobbyPath("StartPage/OpenShowButton")));
  ASSERT_TRUE(player_.StepUntil(
      [&] { return OnScene("FashionShow") && player_.IsShown("RunwayCanvas/Models/Model 7"); }, 900,
      "the runway of the player's show"));
  player_.Step(70);
  const std::string own = "RunwayCanvas/Models/Model 7/ActionButtons/";

  ASSERT_TRUE(player_.Tap(own + "ShareButton"));
  player_.Step(2);
  ASSERT_EQ(sdk_.shared_links().size(), 1u);
  // The link carries the show and, as referrer, the player who shares it. The whole text is
  // compared, so the order of the parameters matters.
  EXPECT_EQ(sdk_.shared_links()[0],
            Manager().Game()->facebookAppUrl + "/?qlrefcat=fashionshowjoin&showId=" +
                std::to_string(id) + "&referrer=" + std::to_string(kPlayer) + "&fbrefcat=publish");

  ASSERT_TRUE(player_.Tap(own + "InviteButton"));
  const std::string selector = "PopupsCanvas/MultiFriendSelector/Frame/";
  const std::string first = selector + "Content/List/Content/Cell 0 to 2/Friend 0/ActionButton";
  ASSERT_TRUE(player_.StepUntilShown(first, 600));
  player_.Step(20);
  EXPECT_EQ(player_.TextAt(selector + "Title"), "Ask your friends to vote");
  // The cast is unchecked: the window in this slot has to be the multi-friend selector. It gives
  // access to the list behind the visible cells.
  auto* multi = static_cast<social::MultiFriendSelectorQuilloraPopup*>(
      shell::PopupsWindowManager::Instance()->multiFriendSelectorQuilloraPopup.window.get());
  ASSERT_FALSE(multi->unfiltered().empty());
  for (const auto& record : multi->unfiltered())
    EXPECT_NE(record->Id, std::to_string(kInvited)) << "already invited";
  // The id is copied before the tap, because the friend leaves this list once invited and the
  // first record is then another one.
  const std::string picked = multi->unfiltered()[0]->Id;
  ASSERT_TRUE(player_.Tap(first));
  player_.Screenshot("runway_invite_selector");
  ASSERT_TRUE(player_.Tap(selector + "Content/SendButton"));
  // The seeded invitation plus the new one make two. The count grows only after the SDK has
  // confirmed the recipient, so it marks the end of the whole exchange.
  ASSERT_TRUE(player_.StepUntil([&] { return Invitees(id).size() == 2; }, 300,
                                "the invitee on the server"));
  EXPECT_EQ(Invitees(id).back(), picked);
  ASSERT_EQ(sdk_.app_requests().size(), 1u);
  const platform::SocialAppRequest& asked = sdk_.app_requests()[0];
  EXPECT_EQ(asked.message, "Vote on my Fashion Show and we both get 50 energy! Yay!");
  EXPECT_EQ(asked.title, "Vote for me!");
  // Exactly the picked friend is asked, and the checks after it show that no filter, exclusion or
  // limit goes along with the request.
  EXPECT_EQ(asked.to, std::vector<std::string>{picked});
  EXPECT_FALSE(asked.filters.has_value());
  EXPECT_TRUE(asked.exclude_ids.empty());
  EXPECT_EQ(asked.max_recipients, 0);
  // Both show fields carry the same id, and every value is quoted, matching the form the rules'
  // invitation test expects.
  EXPECT_EQ(asked.data, R"({"qlrefcat":"fashionShow","showId":")" + std::to_string(id) +
                            R"(","currentShowId":")" + std::to_string(id) + R"(","referrer":")" +
                            std::to_string(kPlayer) + R"("})");
  player_.Step(10);
  EXPECT_TRUE(player_.IsShown(first)) << "the selector stays open for more";
  for (const auto& record : multi->unfiltered())
    EXPECT_NE(record->Id, picked) << "the invited friend leaves the list";
  player_.Screenshot("runway_invited");
}

}  // namespace
}  // namespace game::games::fashion_show
