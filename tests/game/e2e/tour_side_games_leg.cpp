// The tour's side games: each played once from "Home" the way a new player finds it, and back to
// "Home" after each, the server's counters the ones the screen holds.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/selectable.h"
#include "game/games/collections/collections_controller.h"
#include "game/games/collections/order_panel.h"
#include "game/games/fashion_show/fashion_show_lobby.h"
#include "game/games/mystery_boxes/mystery_boxes_main.h"
#include "game/games/mystery_boxes/mystery_boxes_stage.h"
#include "game/games/slot_machine/slot_machine.h"
#include "game/games/wheel_of_fashion/wheel_of_fashion.h"
#include "tests/game/e2e/game_tour.h"

namespace game::e2e {
namespace tour {

namespace {

// The counters compared between the screen and the server. The defaulted equality checks field by
// field, so one differing counter is enough to fail a match.
struct Counters {
  int32_t credit = 0, spins = 0, energy = 0, tokens = 0, experience = 0;
  int64_t coins = 0;
  bool operator==(const Counters&) const = default;
};
// The braces fill the struct by position, so the list has to keep the order of the fields. A
// counter added to the struct but not here would stay 0 on both sides and always compare equal.
Counters Of(const model::Stats& s) {
  return {s.Credit, s.Spins, s.Energy, s.Tokens, s.Experience, s.Coins};
}

}  // namespace

// Each section starts from Home and has to end there, because the next one begins by tapping one
// of Home's buttons. A failed ASSERT returns from the method, so the games after it are not
// played.
void GameTourTest::EverySideGame() {
  // Reads both sides afresh on each poll, so the screen and the server may reach the same values
  // at different moments. It returns the result instead of asserting, which lets the caller's
  // ASSERT_TRUE end the leg.
  auto counters_match = [&](const std::string& game) {
    return player_.StepUntil(
        [&] { return Of(Stats()) == World([](const model::User& u) { return Of(*u.Stats); }); },
        300, game + ": the server's counters on the screen");
  };
  auto home = [&](const std::string& screen) {
    return Reach(
        screen, [&] { return HomeSettled(); }, 900);
  };
  // Builds a condition to be polled later, so the path is captured as a copy that outlives this
  // call. The name is only a view: pass a literal or something else that lives as long as the
  // condition.
  auto scene_up = [&](std::string_view name, const std::string& path) {
    return [this, name, path] { return OnScene(name) && player_.IsShown(path) && Uncovered(); };
  };

  // ---- Collections: a locked collection unlocked, then one of its pieces ordered.
  ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before the side games"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/CollectionsButton"));
  const std::string row = "CollectionCanvas/List/Content/Collection 0";
  ASSERT_TRUE(Reach("collections", scene_up("Collection", row)));
  auto* collections = collections::Controller::Instance();
  ASSERT_NE(collections, nullptr);
  // Two taps bring the filter to "Locked". The label is checked below before the active group is
  // read, since the rest of the section relies on that group holding locked collections.
  ASSERT_TRUE(player_.Tap("CollectionCanvas/FilterButton"));
  ASSERT_TRUE(player_.Tap("CollectionCanvas/FilterButton"));
  player_.Step(2);
  ASSERT_EQ(player_.TextAt("CollectionCanvas/FilterButton"), "Locked");
  // front() on an empty list is undefined, so an account with nothing locked has to stop here.
  ASSERT_FALSE(collections->ActiveGroup->Collections.empty()) << "collections: nothing locked";
  auto locked = collections->ActiveGroup->Collections.front();
  ASSERT_TRUE(player_.StepUntilShown(row + "/LockBlock", 30));
  // On a locked row this tap brings up the unlock dialog; the same tap further down, once the
  // collection is unlocked, opens the order panel.
  ASSERT_TRUE(player_.Tap(row + "/Background"));
  const std::string dialog = "ModalWindowCanvas/Dialog/Frame/Content/ActionButton";
  ASSERT_TRUE(ReachShown("collections_unlock", dialog, 60));
  ASSERT_TRUE(player_.Tap(dialog));
  // The entry taken before the unlock is the one watched here, so the check does not depend on
  // what the "Locked" list shows afterwards.
  ASSERT_TRUE(player_.StepUntil([&] { return locked->ForceUnlock; }, 600, "collections: unlocked"));
  ASSERT_TRUE(player_.StepUntil([&] { return Uncovered("LoadingAnimation"); }, 300,
                                "collections: the overlay gone"));
  ASSERT_TRUE(counters_match("collections' unlock"));
  // The dialog has to be gone before the row is tapped again.
  ASSERT_TRUE(Gone("the unlock dialog", "ModalWindowCanvas/Dialog/Frame"));
  ASSERT_TRUE(player_.Tap(row + "/Background"));
  ASSERT_TRUE(ReachShown("collections_order", "CollectionCanvas/Order/OrderButton", 60));
  ASSERT_FALSE(collections->order->ActiveItems.empty()) << "collections: nothing to order";
  ASSERT_TRUE(player_.Tap("CollectionCanvas/Order/OrderButton"));
  ASSERT_TRUE(Reach("collections_ordered", [&] {
    return !player_.IsShown("CollectionCanvas/Order") && Uncovered("LoadingAnimation");
  }));
  EXPECT_EQ(player_.TextAt("InfoWindowCanvas/SystemMessage/Text"),
            "This item is being delivered to you");
  ASSERT_TRUE(counters_match("collections' order"));
  ASSERT_TRUE(player_.Tap("CollectionCanvas/Controls/HomeButton"));
  ASSERT_TRUE(home("home_after_collections"));

  // ---- Mystery boxes: the boxes shown, shuffled, and one guessed.
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/MysteryBoxButton"));
  ASSERT_TRUE(Reach("mystery_boxes", scene_up("MysteryBox", "MysteryBoxCanvas/Boxes/Box")));
  auto* main =
      player_.Find("MysteryBoxCanvas/MysteryBox")->GetComponent<mystery_boxes::MysteryBoxesMain>();
  auto* stage = main->boxesController;
  // Wait for the shuffle to start before waiting for its end: "not shuffling" is also true before
  // it begins, and the later wait would then pass at once.
  ASSERT_TRUE(player_.StepUntil([&] { return stage->shuffling(); }, 600, "the boxes' shuffle"));
  player_.Step(8);
  Shot("mystery_boxes_shuffling");
  ASSERT_TRUE(Reach("mystery_boxes_shuffled", [&] { return !stage->shuffling(); }));
  ASSERT_TRUE(player_.Tap("MysteryBoxCanvas/Boxes/Box/Back"));
  // The prize and its reveal are awaited separately: first the reward is known, then exactly one
  // reveal is counted. Only then is the picture taken and the counters compared.
  ASSERT_TRUE(
      player_.StepUntil([&] { return main->last_reward() != nullptr; }, 600, "the mystery prize"));
  ASSERT_TRUE(player_.StepUntil([&] { return main->reveals() == 1; }, 600, "the reveal"));
  player_.Step(12);
  Shot("mystery_box_revealed");
  ASSERT_TRUE(counters_match("the mystery box"));
  ASSERT_TRUE(player_.Tap("MysteryBoxCanvas/Controls/HomeButton"));
  ASSERT_TRUE(home("home_after_mystery_boxes"));

  // ---- Fashion show: joined through the closet's entrance, then a vote on a running show.
  // The stand-in names someone else's running show as the current one of a player who has none;
  // a new player's page offers the join.
  Manager().SetFashionShow(nullptr);
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/FashionShowButton"));
  const std::string lobby = std::string(kLobby) + "Content/";
  // The lobby may open on the list of shows or on the start page, so either one ends the wait. The
  // join tab is tapped below only when the start page is not already up.
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return player_.IsShown(lobby + "ScrollerView") || player_.IsShown(lobby + "StartPage");
      },
      600, "the fashion-show lobby"));
  player_.Step(20);
  if (!player_.IsShown(lobby + "StartPage")) {
    ASSERT_TRUE(player_.Tap(lobby + "TabJoinShowButton"));
  }
  ASSERT_TRUE(ReachShown("fashion_show_join", lobby + "StartPage/JoinButton", 60));
  // Taken before the join, which costs 20 energy: with 50 here, the server must hold 30 once the
  // player has entered.
  const int32_t energy = Stats().Energy;
  ASSERT_TRUE(player_.Tap(lobby + "StartPage/JoinButton"));
  ASSERT_TRUE(ReachShown("fashion_show_closet_entrance", "ClosetCanvas/ActionButton", 300));
  ASSERT_EQ(player_.TextAt("ClosetCanvas/ActionButton"), "Enter");
  player_.Step(8);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ActionButton"));
  // The join counts as done when the entrance button is gone, the client holds a show of its own
  // and the loading overlay has cleared. The energy on the server is read only after that.
  ASSERT_TRUE(Reach("fashion_show_joined", [&] {
    return !player_.IsShown("ClosetCanvas/ActionButton") && Manager().FashionShow() &&
           Uncovered("LoadingAnimation");
  }));
  EXPECT_EQ(World([](const model::User& u) { return u.Stats->Energy; }), energy - 20);
  ASSERT_TRUE(player_.Tap(lobby + "TabLatestShowsButton"));
  player_.Step(8);
  std::string running;
  int32_t running_id = 0;
  // Picks the first shown tile whose show is active. Its path is kept for the tap and its id for
  // finding the same show on the server; tiles without a view or a show are skipped.
  for (const std::string& tile : AllShown(lobby + "ScrollerView/Content", "Tile ")) {
    auto* view = player_.Find(tile)->GetComponent<games::fashion_show::FashionShowRowCellView>();
    if (view && view->show() && view->show()->Status == "active") {
      running = tile + "/Container";
      running_id = view->show()->Id;
      break;
    }
  }
  ASSERT_FALSE(running.empty()) << "fashion show: no running show in the latest";
  Shot("fashion_show_latest");
  ASSERT_TRUE(player_.Tap(running));
  ASSERT_TRUE(Reach(
      "fashion_show_runway",
      [&] { return scene_up("FashionShow", "RunwayCanvas/Models/Model 0")(); }, 900));
  player_.Step(70);  // the start message
  std::string vote;
  // Models are numbered from 0 and the loop ends at the first missing number. The first one whose
  // vote button is shown is taken, as not every model need offer a vote.
  for (int i = 0; player_.Find("RunwayCanvas/Models/Model " + std::to_string(i)); ++i) {
    std::string button =
        "RunwayCanvas/Models/Model " + std::to_string(i) + "/ActionButtons/VoteButton";
    if (player_.IsShown(button)) {
      vote = button;
      break;
    }
  }
  ASSERT_FALSE(vote.empty()) << "fashion show: no model to vote for";
  // Reads the show's votes from the server's world on each call, or -1 when the show is not there.
  auto server_votes = [&] {
    return server_.WithWorld([running_id](server::World& world) {
      auto* show = world.FindShow(running_id);
      return show ? show->Votes : -1;
    });
  };
  // The count has to be read before the tap: with 7 here, the wait below ends when the server
  // holds 8.
  const int32_t votes = server_votes();
  ASSERT_TRUE(player_.Tap(vote));
  ASSERT_TRUE(player_.StepUntil([&] { return server_votes() == votes + 1; }, 600,
                                "the vote on the server"));
  // The server counts the vote before the client has necessarily handled the answer. The button
  // being interactable again is taken as the sign that it has, so the counters are compared after
  // it.
  ASSERT_TRUE(player_.StepUntil(
      [&] { return player_.Find(vote)->GetComponent<engine::Button>()->interactable(); }, 600,
      "the vote's answer"));
  player_.Step(4);
  Shot("fashion_show_voted");
  ASSERT_TRUE(counters_match("the vote"));
  ASSERT_TRUE(player_.Tap("RunwayCanvas/HomeButton"));
  // Once a run, Home invites a player who may join (the joined show still waits for models) to
  // the start page.
  ASSERT_TRUE(Reach(
      "home_fashion_show_invitation",
      [&] { return OnHome() && player_.IsShown(lobby + "StartPage") && Uncovered(); }, 900));
  EXPECT_TRUE(player_.IsShown(lobby + "StartPage/RefreshShowButton"));
  EXPECT_TRUE(Manager().FashionShowPopupShowed);
  // The invitation covers Home, so it is closed before the usual wait for a settled Home.
  ASSERT_TRUE(player_.Tap(std::string(kLobby) + "CloseButton"));
  ASSERT_TRUE(Gone("the fashion-show lobby", lobby + "StartPage"));
  ASSERT_TRUE(home("home_after_fashion_show"));

  // ---- Wheel of fashion: from the calendar's banner, one spin.
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/CalendarButton"));
  const std::string banner = "HomeCanvas/Calendar/Frame/Content/Banners/Content/Banner 0";
  // The banner may not exist on the first polls, hence the null check. Its picture must also have
  // a sprite, so the tap and the screenshot come after the image has loaded.
  ASSERT_TRUE(Reach("calendar", [&] {
    engine::GameObject* picture = player_.Find(banner + "/Mask/Picture");
    return picture && picture->GetComponent<engine::Image>()->sprite() != nullptr;
  }));
  ASSERT_TRUE(player_.Tap(banner));
  ASSERT_TRUE(Reach("wheel_of_fashion", scene_up("WheelOfFashion", "WheelCanvas/SpinButton"), 900));
  auto* wheel = games::WheelOfFashionInit::Instance();
  ASSERT_NE(wheel, nullptr);
  ASSERT_GE(Stats().Spins, 1) << "wheel: no spin";
  // Matched once before the spin as well, so that a mismatch after it can be put down to the spin
  // itself.
  ASSERT_TRUE(counters_match("the wheel's read"));
  ASSERT_TRUE(player_.Tap("WheelCanvas/SpinButton"));
  // These steps give the wheel time to start; a wheel that is not turning yet would satisfy the
  // wait for its stop.
  player_.Step(40);
  Shot("wheel_spinning");
  ASSERT_TRUE(Reach("wheel_stopped", [&] { return !wheel->is_spinning(); }));
  player_.Step(20);
  ASSERT_TRUE(counters_match("the spin"));
  ASSERT_TRUE(player_.Tap("WheelCanvas/HomeButton"));
  ASSERT_TRUE(home("home_after_wheel"));

  // ---- Look book: a guest is told it needs the social network.
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/MenuButton"));
  player_.Step(12);
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/LookBookButton"));
  ASSERT_TRUE(Reach("look_book_for_guests", [&] {
    return player_.TextAt("InfoWindowCanvas/SystemMessage/Text") ==
           "This option is only available when you connect with Facebook!";
  }));
  // The guest gets only the message: the scene must still be Home.
  EXPECT_TRUE(OnScene("Home"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenuPanel"));
  ASSERT_TRUE(home("home_after_look_book"));

  // ---- Slot machine: Home's button visits its mall with the panel open; one pull.
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/SlotMachineButton"));
  // Declared outside the condition because each poll looks the controller up again, and the last
  // successful poll leaves the pointer that the pull below uses.
  games::slot_machine::SlotMachineController* slots = nullptr;
  ASSERT_TRUE(Reach(
      "slot_machine",
      [&] {
        slots = games::slot_machine::SlotMachineController::Instance();
        return OnScene("MallStore") && slots && slots->reels_shown() && Uncovered();
      },
      1200));
  const std::string machine = "SlotMachineCanvas/SlotMachine/Machine/";
  // The price comes from the store's own slot machine data, so the check follows a changed cost.
  ASSERT_GE(Stats().Tokens, Manager().Store()->SlotMachine->TokensCost) << "slots: no tokens";
  ASSERT_TRUE(player_.Tap(machine + "PullUiButton"));
  player_.Step(20);
  Shot("slot_machine_pulling");
  // Both signs are needed: the button can be pulled again and the right reel has stopped. The
  // counters are compared only after that.
  ASSERT_TRUE(Reach(
      "slot_machine_pulled",
      [&] { return slots->pullUiButton->interactable() && !slots->reelRight->spinning(); }, 900));
  ASSERT_TRUE(counters_match("the pull"));
  ASSERT_TRUE(player_.Tap(machine + "CloseButton"));
  // Closing the machine leaves the player in the mall, not on Home, so the way back takes a second
  // tap on the mall's own button.
  ASSERT_TRUE(Reach("mall_after_slot_machine", [&] {
    return !player_.IsShown("SlotMachineCanvas/SlotMachine") &&
           player_.IsShown("MallStoreCanvas/HomeButton");
  }));
  ASSERT_TRUE(player_.Tap("MallStoreCanvas/HomeButton"));
  ASSERT_TRUE(home("home_after_slot_machine"));
}

}  // namespace tour
}  // namespace game::e2e
