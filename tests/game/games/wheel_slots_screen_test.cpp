// The wheel of fashion and the slot machine played through their screens against the stand-in
// server in this process: spin the wheel, pull the slot machine, and after each the server's
// counters are the ones on the screen; a spin or pull without the currency leads to the shop.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "game/games/slot_machine/slot_machine.h"
#include "game/games/wheel_of_fashion/wheel_of_fashion.h"
#include "game/net/auth.h"
#include "game/shell/game_manager.h"
#include "game/shop/store_popup.h"
#include "game/store/mall_store.h"
#include "game/store/store_game_object.h"
#include "game/store/store_openers.h"
#include "server/lib/server.h"
#include "tests/game/games/stand_in_screen.h"

namespace game::games {
namespace {

// Both prefixes end in a slash, so a child's name can be appended to reach a control: kDialog with
// "Title" gives "ModalWindowCanvas/Dialog/Frame/Title".
constexpr char kDialog[] = "ModalWindowCanvas/Dialog/Frame/";
constexpr char kSlots[] = "SlotMachineCanvas/SlotMachine/Machine/";

// Tests act through player_ and read the truth from server_. The pattern is to act, step until the
// screen settles, then compare ScreenCounters with ServerCounters, since the two sides may differ
// while an answer is on its way.
class WheelAndSlotsScreenTest : public testing::StandInScreenTest {
 protected:
  shell::GameManager* manager() { return shell::GameManager::Instance(); }
  // The scene's name alone is not enough: the control must be shown too, so that a tap following
  // the wait finds something to hit. This overload hides the base's one-argument OnScene, hence
  // the qualified call.
  bool OnScene(std::string_view name, std::string_view control) {
    return ClientScreenTest::OnScene(name) && player_.IsShown(control);
  }
  Counters ScreenCounters() { return ClientCounters(); }
  // The counter is a pointer to member, so one helper serves both Spins and Tokens. Only the
  // server's world changes; the client keeps its old number until it reads again or the test sets
  // it.
  void SetServerCounter(int32_t model::Stats::*counter, int32_t value) {
    int64_t id = net::Auth::UserId();
    server_.WithWorld([id, counter, value](server::World& world) {
      (*world.FindUser(id)->Stats).*counter = value;
      // The callback's result becomes WithWorld's result elsewhere in these tests; here there is
      // nothing to hand back.
      return 0;
    });
  }
  // The "not enough" dialog's "Enter Shop" opens the shop on that currency's page.
  void EnterShop(std::string_view title, shop::InAppPurchaseModalWindowTab tab,
                 std::string_view shot) {
    // A fatal assertion returns from this helper only, not from the test that called it. Callers
    // therefore wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(player_.StepUntilShown(std::string(kDialog) + "Content/ActionButton", 60));
    player_.Step(12);
    EXPECT_EQ(player_.TextAt(std::string(kDialog) + "Title"), title);
    EXPECT_EQ(player_.TextAt(std::string(kDialog) + "Content/ActionButton"), "Enter Shop");
    player_.Screenshot(std::string(shot) + "_not_enough");
    ASSERT_TRUE(player_.Tap(std::string(kDialog) + "Content/ActionButton"));
    ASSERT_TRUE(player_.StepUntilShown("StoreCanvas/Shop/StorePopup/Frame", 60));
    player_.Step(12);
    ASSERT_NE(shop::StorePopup::Instance(), nullptr);
    EXPECT_EQ(shop::StorePopup::Instance()->active_tab(), tab);
    player_.Screenshot(std::string(shot) + "_shop");
  }
};

TEST_F(WheelAndSlotsScreenTest, SpinTheWheelThenAFailedSpinThenTheShop) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  // A calendar banner of the wheel changes the scene so.
  manager()->sceneControlsManager()->FadeAndLoadScene("WheelOfFashion", {});
  ASSERT_TRUE(player_.StepUntil([&] { return OnScene("WheelOfFashion", "WheelCanvas/SpinButton"); },
                                600, "the wheel"));
  WheelOfFashionInit* wheel = WheelOfFashionInit::Instance();
  // The pointer is dereferenced throughout the rest of the test, so a missing instance has to end
  // it here.
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->placedRewards.size(), 20u);
  player_.Step(60);  // the prize pictures of the sectors
  EXPECT_EQ(ScreenCounters(), ServerCounters()) << "read with the scene";
  player_.Screenshot("wheel_before");

  // Taken as a copy before the tap. With 3 spins here, the screen must say 2 while the wheel still
  // turns, not only once it has stopped.
  Counters before = ScreenCounters();
  ASSERT_TRUE(player_.Tap("WheelCanvas/SpinButton"));
  player_.Step(56);
  // Seeing the wheel in motion first gives the later wait for rest its meaning; otherwise it could
  // pass before the spin had begun.
  EXPECT_TRUE(wheel->is_spinning());
  EXPECT_EQ(ScreenCounters().spins, before.spins - 1) << "taken at once";
  player_.Screenshot("wheel_during");
  ASSERT_TRUE(player_.StepUntil([&] { return !wheel->is_spinning(); }, 600, "the wheel at rest"));
  float angle = wheel->spinner->wheel->transform().local_rotation();
  // Zero means no sector matched, since sectors count from 1.
  int choice = 0;
  for (int c = 1; c <= WheelOfFashionInit::SectorsAmount; ++c) {
    // The comparison of floats is exact on purpose: the wheel must end on the very angle
    // StopAngleForChoice gives, not merely close to it.
    if (StopAngleForChoice(c) == angle) choice = c;
  }
  EXPECT_GT(choice, 0) << "the wheel rests on a sector, at " << angle;
  player_.Step(20);
  EXPECT_EQ(ScreenCounters(), ServerCounters()) << "after the spin";
  player_.Screenshot("wheel_after");

  // The server has no spin left although the screen shows one: the spin fails, the wheel stops
  // where it is, the counters are read again, and the next tap asks to go to the shop.
  ASSERT_GE(ScreenCounters().spins, 1);
  // The screen still holds at least one spin, so the tap starts a spin and the refusal comes from
  // the server. Lowering the client's number as well would lead straight to the dialog and leave
  // the failure path untested.
  SetServerCounter(&model::Stats::Spins, 0);
  ASSERT_TRUE(player_.Tap("WheelCanvas/SpinButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return !wheel->is_spinning(); }, 300, "the failed spin"));
  // A separate wait from the one for the wheel: the wheel coming to rest does not by itself mean
  // that the fresh counters have arrived.
  ASSERT_TRUE(player_.StepUntil([&] { return ScreenCounters().spins == 0; }, 300,
                                "the counters read again"));
  EXPECT_EQ(wheel->spinner->state(), WheelOfFashionSpinner::WofSpinnerState::Idle);
  EXPECT_EQ(ScreenCounters(), ServerCounters()) << "after the failed spin";
  player_.Step(20);
  player_.Screenshot("wheel_failed_spin");
  // The screen now knows it has zero spins, so this same button opens the dialog instead of
  // starting a spin.
  ASSERT_TRUE(player_.Tap("WheelCanvas/SpinButton")) << "the screen takes taps again";
  ASSERT_NO_FATAL_FAILURE(
      EnterShop("Not enough spins", shop::InAppPurchaseModalWindowTab::Spins, "wheel"));

  // Out of the shop and back home.
  ASSERT_TRUE(player_.Tap("StoreCanvas/Shop/StorePopup/Frame/CloseButton"));
  // The wheel's own home button is tapped only after the shop's frame is gone from the screen.
  ASSERT_TRUE(
      player_.StepUntil([&] { return !player_.IsShown("StoreCanvas/Shop/StorePopup/Frame"); }, 60,
                        "the shop closed"));
  ASSERT_TRUE(player_.Tap("WheelCanvas/HomeButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 600, "Home again"));
}

TEST_F(WheelAndSlotsScreenTest, PullTheSlotMachineThenTheShop) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  // The mall store would have loaded its machine; here the panel opens over "Home".
  int64_t mall = manager()->Game()->slotMachineMallId;
  // The id is used to look up a store on the server, and that result is dereferenced without a
  // check.
  ASSERT_NE(mall, 0);
  // The server's machine gives the expected price and rewards for the whole test, so nothing below
  // depends on fixed numbers.
  auto machine = server_.WithWorld(
      [mall](server::World& world) { return world.FindStore(mall, 1)->store->SlotMachine; });
  // The values go into the client's existing machine and its existing list; neither pointer is
  // replaced, so code already holding them sees the new contents.
  manager()->Store()->SlotMachine->TokensCost = machine->TokensCost;
  *manager()->Store()->SlotMachine->RewardItems = *machine->RewardItems;
  net::Auth::SetStoreId(mall);
  // The opener is tested as a value before it is called, so an unset one fails here rather than
  // inside the call.
  ASSERT_TRUE(store::StoreOpeners::Get().OpenSlotMachine);
  store::StoreOpeners::Get().OpenSlotMachine();
  auto* panel = slot_machine::SlotMachineController::Instance();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(player_.StepUntil([&] { return panel->reels_shown(); }, 600, "the reels"));
  // Six entries are present whatever the rewards are, and each reward adds one: 4 rewards give 10.
  EXPECT_EQ(panel->data().size(), 6 + machine->RewardItems->size()) << "every reward's picture";
  player_.Step(20);
  player_.Screenshot("slots_before");

  // At most three pulls, and fewer if the tokens run out. With 25 tokens, a price of 10 and no
  // tokens won, the balance goes 25, 15, 5 and the loop ends after two.
  int pulls = 0;
  while (ScreenCounters().tokens >= machine->TokensCost && pulls < 3) {
    SCOPED_TRACE(pulls);
    ASSERT_TRUE(player_.Tap(std::string(kSlots) + "PullUiButton"));
    player_.Step(20);
    EXPECT_FALSE(panel->pullUiButton->interactable()) << "no second pull while it runs";
    if (pulls == 0) player_.Screenshot("slots_during");
    // Both conditions are needed: the button must take taps again and the right reel must have
    // stopped before the counters are compared.
    ASSERT_TRUE(player_.StepUntil(
        [&] { return panel->pullUiButton->interactable() && !panel->reelRight->spinning(); }, 900,
        "the reels at rest"));
    player_.Step(10);
    EXPECT_EQ(ScreenCounters(), ServerCounters()) << "after a pull";
    int64_t id = net::Auth::UserId();
    // The closet is dereferenced inside the callback and so returned as a copy, which can be
    // searched after the call has ended.
    auto server_closet = server_.WithWorld(
        [id](server::World& world) { return *world.FindUser(id)->Wardrobe->Closet; });
    // The check goes one way: whatever the client owns the server must own too, but an extra item
    // on the server alone would not fail it.
    for (int32_t item : *manager()->User()->Wardrobe->Closet) {
      EXPECT_NE(std::find(server_closet.begin(), server_closet.end(), item), server_closet.end())
          << "won item " << item << " is the server's too";
    }
    if (pulls == 0) {
      player_.Step(20);
      player_.Screenshot("slots_after");
    }
    ++pulls;
  }
  // Without this, a user who starts with too few tokens would skip the loop and leave the pull
  // untested.
  EXPECT_GE(pulls, 1);

  // Closed and opened again: the store's own list back, then the rewards once each on the reels.
  ASSERT_TRUE(player_.Tap(std::string(kSlots) + "CloseButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown("SlotMachineCanvas/SlotMachine"); },
                                60, "the panel closed"));
  EXPECT_EQ(net::Auth::IsSlotMachineOpened(), 0);
  store::StoreOpeners::Get().OpenSlotMachine();
  // The pointer from the first opening is used again, so closing must hide the panel and keep its
  // controller alive.
  ASSERT_TRUE(player_.StepUntil([&] { return panel->reels_shown(); }, 600, "the reels again"));
  // The same size as the first time shows that the list is rebuilt, not extended: with 4 rewards,
  // appending them again would give 14 instead of 10.
  EXPECT_EQ(panel->data().size(), 6 + machine->RewardItems->size());

  SetServerCounter(&model::Stats::Tokens, 0);
  // Unlike the failed spin of the wheel, the client's number is lowered as well, so the tap meets
  // an empty balance on the screen and leads to the dialog.
  manager()->User()->Stats->SetTokens(0);
  ASSERT_TRUE(player_.Tap(std::string(kSlots) + "PullUiButton"));
  ASSERT_NO_FATAL_FAILURE(
      EnterShop("Not enough tokens", shop::InAppPurchaseModalWindowTab::Tokens, "slots"));
}

// Home's slot-machine button visits the machine's mall, whose store opens the panel at once: the
// list shows the rewards and refuses purchases, the mall's own buttons go; a pull's counters are
// the server's; closing gives the mall its list, its buttons and its purchases back, and the
// mall's button opens the panel again.
TEST_F(WheelAndSlotsScreenTest, PullTheSlotMachineInsideItsMall) {
  ASSERT_TRUE(ReachHome());
  int64_t mall = manager()->Game()->slotMachineMallId;
  auto machine = server_.WithWorld(
      [mall](server::World& world) { return world.FindStore(mall, 1)->store->SlotMachine; });
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/SlotMachineButton"));
  auto* panel = slot_machine::SlotMachineController::Instance();
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        // The instance is fetched anew at each poll because the controller may not exist until the
        // mall's scene has loaded. The null check comes before reels_shown, and the last value
        // found serves the rest of the test.
        panel = slot_machine::SlotMachineController::Instance();
        return OnScene("MallStore", "MallStoreCanvas/Items") && panel && panel->reels_shown();
      },
      1200, "the machine's mall with the panel open"));
  EXPECT_EQ(net::Auth::StoreId(), mall);
  // The request to open the panel on arrival is used up by now, while the next flag says that the
  // panel is open.
  EXPECT_EQ(net::Auth::AutoOpenSlotMachine(), 0);
  EXPECT_EQ(net::Auth::IsSlotMachineOpened(), 1);
  ASSERT_NE(store::MallStore::Instance(), nullptr);
  EXPECT_TRUE(store::MallStore::Instance()->DenyAccess);
  EXPECT_EQ(manager()->Store()->SlotMachine->TokensCost, machine->TokensCost) << "the mall's own";
  auto listed = [] {
    std::vector<int32_t> ids;
    for (const auto& item : store::MallStoreUI::Instance()->allStoreItems) ids.push_back(item->Id);
    // Sorting makes the comparisons about which items are listed, not about their order. The
    // rewards and the store's own items are sorted the same way before they are compared.
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  std::vector<int32_t> rewards(machine->RewardItems->begin(), machine->RewardItems->end());
  std::sort(rewards.begin(), rewards.end());
  EXPECT_EQ(listed(), rewards);
  for (const char* button : {"MallsButton", "SlotMachineButton", "HomeButton"}) {
    EXPECT_FALSE(player_.IsShown(std::string("MallStoreCanvas/") + button)) << button;
  }
  EXPECT_TRUE(player_.IsShown(std::string(kSlots) + "CloseButton"));
  // A price of 10 reads "x10".
  EXPECT_EQ(player_.TextAt(std::string(kSlots) + "BuyTokensButton"),
            "x" + std::to_string(machine->TokensCost));
  player_.Step(30);
  player_.Screenshot("mall_slots_open");

  ASSERT_GE(ScreenCounters().tokens, machine->TokensCost);
  // The arm is a second way to pull: it must lock the same pullUiButton that the other test taps
  // directly.
  ASSERT_TRUE(player_.Tap(std::string(kSlots) + "ArmButton"));
  player_.Step(20);
  EXPECT_FALSE(panel->pullUiButton->interactable());
  player_.Screenshot("mall_slots_pulling");
  ASSERT_TRUE(player_.StepUntil(
      [&] { return panel->pullUiButton->interactable() && !panel->reelRight->spinning(); }, 900,
      "the reels at rest"));
  player_.Step(10);
  EXPECT_EQ(ScreenCounters(), ServerCounters()) << "after the pull";
  EXPECT_EQ(listed(), rewards) << "the rewards stay listed while the panel is open";
  player_.Screenshot("mall_slots_pulled");

  ASSERT_TRUE(player_.Tap(std::string(kSlots) + "CloseButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown("SlotMachineCanvas/SlotMachine"); },
                                60, "the panel closed"));
  EXPECT_EQ(net::Auth::IsSlotMachineOpened(), 0);
  EXPECT_FALSE(store::MallStore::Instance()->DenyAccess) << "an open mall sells again";
  std::vector<int32_t> own;
  // The expected list comes from the store object, not from the UI, so the two can be compared
  // independently.
  for (const auto& item : store::StoreGameObject::Instance()->ItemsForSale())
    own.push_back(item->Id);
  std::sort(own.begin(), own.end());
  player_.Step(10);
  // This and the next check keep the comparison after them meaningful: an empty list, or one equal
  // to the rewards, could match even if the panel had never given the list back.
  EXPECT_FALSE(own.empty());
  EXPECT_NE(own, rewards);
  EXPECT_EQ(listed(), own) << "the store's own items again";
  for (const char* button : {"MallsButton", "SlotMachineButton", "HomeButton"}) {
    EXPECT_TRUE(player_.IsShown(std::string("MallStoreCanvas/") + button)) << button;
  }
  EXPECT_FALSE(player_.IsShown(std::string(kSlots) + "BuyTokensButton"));
  player_.Screenshot("mall_slots_closed");

  ASSERT_TRUE(player_.Tap("MallStoreCanvas/SlotMachineButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return panel->reels_shown(); }, 600, "the panel again"));
  EXPECT_EQ(net::Auth::IsSlotMachineOpened(), 1);
  EXPECT_EQ(panel->data().size(), 6 + machine->RewardItems->size());
}

TEST_F(WheelAndSlotsScreenTest, ARewardWhosePictureIsNotInItsBundleDoesNotHoldTheReelsBack) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  int64_t mall = manager()->Game()->slotMachineMallId;
  auto machine = server_.WithWorld(
      [mall](server::World& world) { return world.FindStore(mall, 1)->store->SlotMachine; });
  // Calling front() on an empty list is undefined, so this has to be fatal.
  ASSERT_FALSE(machine->RewardItems->empty());
  manager()->Store()->SlotMachine->TokensCost = machine->TokensCost;
  *manager()->Store()->SlotMachine->RewardItems = *machine->RewardItems;
  net::Auth::SetStoreId(mall);
  // The first reward asks for a picture its bundle does not have.
  auto item = manager()->CatalogueController()->GetItem(machine->RewardItems->front());
  for (const auto& asset : *item->Assets()) {
    // Only the first asset of this display type is changed; the item's other assets stay as they
    // were.
    if (asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::ST) {
      asset->Id = 999999;
      break;
    }
  }
  store::StoreOpeners::Get().OpenSlotMachine();
  auto* panel = slot_machine::SlotMachineController::Instance();
  ASSERT_NE(panel, nullptr);
  // Well before the loading's time limit.
  ASSERT_TRUE(player_.StepUntil([&] { return panel->reels_shown(); }, 128, "the reels"));
  // The reward that cannot be shown is left out, not replaced by a blank: with 4 rewards the list
  // holds 6 + 4 - 1 = 9 entries.
  EXPECT_EQ(panel->data().size(), 6 + machine->RewardItems->size() - 1) << "no symbol for it";
}

}  // namespace
}  // namespace game::games
