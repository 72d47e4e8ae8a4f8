// Every panel and window of Home's buttons, each with one thing done in it. The guest's Home has
// the calendar, the malls, the elevator and clearance; gifts and neighbours (and the friend
// selector the gifts lead to) are a social-network player's, so the leg logs in as one for them
// and comes back to the guest.
#include <cstdint>
#include <string>

#include "game/model/json_social.h"
#include "game/net/auth.h"
#include "game/shell/windows/dialogs.h"
#include "game/social/neighbors/neighbors_controller.h"
#include "tests/game/e2e/game_tour.h"

namespace game::e2e {
namespace tour {
namespace {

// A player of the social network the stand-in has not met yet.
constexpr int64_t kSocialPlayer = 100000000960;

std::string Toast() {
  auto* messages = shell::InfoWindowManager::Instance();
  return messages && messages->SystemMessageText ? messages->SystemMessageText->text() : "";
}

// The relation the player's record names with `id`, "none" without one.
std::string RelationWith(const model::User& user, const std::string& id) {
  for (const auto& relation : *user.friends) {
    if (relation && relation->id == id) return relation->type;
  }
  return "none";
}

// The window's opening has ended (its frame no longer fading in) and `path` is shown in it.
bool OpenedAt(const tests::ScriptedPlayer& player, std::string frame, const std::string& path) {
  if (frame.ends_with('/')) frame.pop_back();
  engine::GameObject* window = player.Find(frame);
  auto* group = window ? window->GetComponent<engine::CanvasGroup>() : nullptr;
  return group && group->alpha() == 1 && player.IsShown(path);
}

}  // namespace

void GameTourTest::EveryHomePanel() {
  const std::string calendar = "HomeCanvas/Calendar/Frame/";
  const std::string malls = "MallsCanvas/MallsPanel/Frame/";
  const std::string elevator = "HomeCanvas/Elevator/";
  const std::string clearance = "PopupsCanvas/ClearancePopup/Frame/";
  const std::string gifts = "GiftsCanvas/GiftsPanel/Frame/";
  const std::string selector = "PopupsCanvas/MultiFriendSelector/Frame/";
  const std::string neighbours_panel = "NeighborsCanvas/NeighborsPanel/Frame/";
  ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before the panels"));

  // The calendar: today's five-day gift claimed.
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/CalendarButton"));
  const std::string day = calendar + "Content/FiveDayRow/DayCell ";
  ASSERT_TRUE(Reach(
      "calendar", [&] { return OpenedAt(player_, calendar, day + "5"); }, 300));
  ASSERT_TRUE(World([](const model::User& u) { return u.FiveDayGiftsData->Claimed->empty(); }));
  const int32_t coins = Stats().Coins;
  ASSERT_TRUE(player_.Tap(day + "1"));
  ASSERT_TRUE(Reach("calendar_claimed", [&] {
    return Manager().User()->FiveDayGiftsData->Claimed->size() == 1 &&
           Uncovered("LoadingAnimation");
  }));
  EXPECT_GT(Stats().Coins, coins);
  EXPECT_EQ(World([](const model::User& u) { return u.Stats->Coins; }), Stats().Coins);
  EXPECT_EQ(World([](const model::User& u) { return u.FiveDayGiftsData->Claimed->size(); }), 1u);
  ASSERT_TRUE(player_.Tap(calendar + "CloseButton"));
  ASSERT_TRUE(Gone("calendar", "HomeCanvas/Calendar"));

  // The malls, on each tab.
  ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before the malls"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/MallsButton"));
  ASSERT_TRUE(Reach("malls_regular", [&] {
    return OpenedAt(player_, malls, malls + "Content/List/Content/Cell 0 to 2/Mall 0/Container");
  }));
  ASSERT_TRUE(player_.Tap(malls + "Content/TabVipButton"));
  ASSERT_TRUE(ReachShown("malls_vip", malls + "Content/List/Content/Cell 0 to 1/Mall 0/Container"));
  // The panel opens again on the tab shown last: back to the malls every player may visit.
  ASSERT_TRUE(player_.Tap(malls + "Content/TabRegularButton"));
  ASSERT_TRUE(
      player_.StepUntilShown(malls + "Content/List/Content/Cell 0 to 2/Mall 0/Container", 300));
  ASSERT_TRUE(player_.Tap(malls + "CloseButton"));
  ASSERT_TRUE(Gone("malls", "MallsCanvas/MallsPanel"));

  // The elevator: the dial, and the floor the player is on.
  ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before the elevator"));
  ASSERT_TRUE(player_.Tap(elevator + "ExpandButton"));
  ASSERT_TRUE(ReachShown("elevator", elevator + "Rotator/FloorButton 2", 120));
  EXPECT_EQ(player_.TextAt(elevator + "Rotator/FloorButton 1"), "1");
  ASSERT_TRUE(player_.Tap(elevator + "Rotator/FloorButton 1"));
  EXPECT_EQ(Toast(), "You are on this Floor at the moment. Scroll to get to another one.");
  ASSERT_TRUE(player_.Tap(elevator + "CloseButton"));
  ASSERT_TRUE(player_.StepUntilShown(elevator + "ExpandButton", 120));

  // Clearance from the drop-down menu; a guest cannot ask friends for help.
  ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before clearance"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/MenuButton"));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/ClearanceButton"));
  const std::string rows = clearance + "Content/List/Content/ClearanceItem ";
  ASSERT_TRUE(Reach("clearance", [&] { return OpenedAt(player_, clearance, rows + "1"); }));
  ASSERT_TRUE(player_.Tap(rows + "0/AskButton"));
  EXPECT_EQ(Toast(), "This option is only available when you connect with Facebook!");
  ASSERT_TRUE(player_.Tap(clearance + "CloseButton"));
  ASSERT_TRUE(Gone("clearance", "PopupsCanvas/ClearancePopup"));

  // Gifts and neighbours: not the guest's.
  ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before logging out"));
  EXPECT_FALSE(player_.IsShown("HomeCanvas/Buttons/GiftsButton"));
  EXPECT_FALSE(player_.IsShown("HomeCanvas/Buttons/NeighborsButton"));
  const int64_t guest = net::Auth::UserId();
  ASSERT_TRUE(player_.Tap("HomeCanvas/LogOutButton"));
  ASSERT_TRUE(Reach("panels_login", [&] {
    return OnScene("Login") && player_.IsShown("LoginCanvas/LoginModePanel/ButtonFacebookLogin");
  }));
  player_.Step(40);  // the fade uncovers the choices
  // The network's account, past the tutorial as the guest is.
  const std::string token = server_.IssueSocialToken(kSocialPlayer);
  server_.WithWorld([](server::World& world) {
    world.FindUser(kSocialPlayer)->Stats->MobileTutorialStep = 1;
    return 0;
  });
  sdk_.LogIn(token, std::to_string(kSocialPlayer));
  ASSERT_TRUE(player_.Tap("LoginCanvas/LoginModePanel/ButtonFacebookLogin"));
  ASSERT_TRUE(Reach(
      "home_social_player",
      [&] { return HomeSettled() && player_.IsShown("HomeCanvas/Buttons/GiftsButton"); }, 3000));
  EXPECT_EQ(net::Auth::UserId(), kSocialPlayer);

  // Gifts: the friend selector of a free gift, then a received gift accepted.
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/GiftsButton"));
  ASSERT_TRUE(Reach("gifts_send", [&] {
    return OpenedAt(player_, gifts, gifts + "Content/SendList/Content/Card 0");
  }));
  ASSERT_TRUE(player_.Tap(gifts + "Content/SendList/Content/Card 0/ActionButton"));
  ASSERT_TRUE(Reach("gifts_friend_selector", [&] {
    return OpenedAt(player_, selector, selector + "Content/List/Content/Cell 0 to 2/Friend 1");
  }));
  ASSERT_TRUE(player_.Tap(selector + "CloseButton"));
  ASSERT_TRUE(Gone("friend selector", selector + "CloseButton"));
  ASSERT_TRUE(player_.Tap(gifts + "Content/TabAcceptButton"));
  ASSERT_TRUE(ReachShown("gifts_accept", gifts + "Content/AcceptList/Content/Card 0/ActionButton"));
  const size_t waiting = Manager().User()->ReceivedGifts->size();
  ASSERT_GT(waiting, 0u);
  ASSERT_TRUE(player_.Tap(gifts + "Content/AcceptList/Content/Card 0/ActionButton"));
  ASSERT_TRUE(Reach("gifts_accepted", [&] {
    return Manager().User()->ReceivedGifts->size() == waiting - 1 && Uncovered("LoadingAnimation");
  }));
  EXPECT_EQ(World([](const model::User& u) { return u.ReceivedGifts->size(); }), waiting - 1);
  ASSERT_TRUE(player_.Tap(gifts + "CloseButton"));
  ASSERT_TRUE(Gone("gifts", "GiftsCanvas/GiftsPanel"));

  // Neighbours: a request accepted.
  ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before neighbours"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/NeighborsButton"));
  const std::string first = neighbours_panel + "Content/List/Content/Cell 0 to 2/Friend 0";
  ASSERT_TRUE(Reach("neighbours",
                    [&] { return OpenedAt(player_, neighbours_panel, first + "/Container"); }));
  ASSERT_TRUE(player_.Tap(neighbours_panel + "Content/TabAcceptButton"));
  ASSERT_TRUE(ReachShown("neighbour_requests", first + "/Container/DeclineButton"));
  social::NeighborsController* neighbours = social::NeighborsController::Instance();
  ASSERT_NE(neighbours, nullptr);
  const size_t requests = neighbours->shown().size();
  ASSERT_GT(requests, 0u);
  const std::string requester = neighbours->shown()[0]->id;
  ASSERT_TRUE(player_.Tap(first));
  ASSERT_TRUE(Reach("neighbour_accepted", [&] {
    return neighbours->shown().size() == requests - 1 && Uncovered("LoadingAnimation");
  }));
  EXPECT_EQ(World([&](const model::User& u) { return RelationWith(u, requester); }), "Neighbor");
  ASSERT_TRUE(player_.Tap(neighbours_panel + "CloseButton"));
  ASSERT_TRUE(Gone("neighbours", "NeighborsCanvas/NeighborsPanel"));

  // Back to the guest.
  ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before the guest"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/LogOutButton"));
  ASSERT_NO_FATAL_FAILURE(LogInAgain("panels_guest", guest));
}

}  // namespace tour
}  // namespace game::e2e
