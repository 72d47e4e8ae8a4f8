// The slot machine against the fake transport: where the reels stop for each outcome and in what
// order, what a win grants, and the safe endings of a failed pull, a missing picture and closing
// in a subscribers-only mall.
#include "game/games/slot_machine/slot_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/http/fake_http_transport.h"
#include "engine/input/screen.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/net/auth.h"
#include "game/shell/store_seams.h"
#include "game/store/store_openers.h"
#include "tests/support/scripted_player.h"
#include "tests/support/shell_world.h"

namespace game::games::slot_machine {
namespace {

using shell::testing::ShellWorld;
using RewardType = model::FashionMatchRewardData;

// Ends with a slash so that a child's path can be appended directly. The closing test also looks
// up the prefix by itself to check that the panel is gone.
constexpr char kPanel[] = "SlotMachineCanvas/SlotMachine/";
// Written into the store as the price of a pull, and the expected token counts are computed from
// it. The opening test spells the label out as "x5", so a new price must be changed there too.
constexpr int kCost = 5;

// Builds the server's answer to a pull. ChangeItems reports 0 tokens every time, so a win shows up
// through TokensRewarded. With items {5001, 5002} the last field becomes [5001,5002], and with no
// items it becomes [].
std::string PullAnswer(RewardType type, int tokens, std::vector<int> items) {
  std::string list;
  // The comma is put before an id, and only once the list has content, so neither a leading nor a
  // trailing comma can make the JSON invalid.
  for (int id : items) list += (list.empty() ? "" : ",") + std::to_string(id);
  return R"({"ChangeItems":{"Tokens":0},"RewardType":)" + std::to_string(static_cast<int>(type)) +
         R"(,"TokensRewarded":)" + std::to_string(tokens) + R"(,"ItemsRewarded":[)" + list + "]}";
}

class SlotMachineTest : public ::testing::Test {
 protected:
  // One snapped reel: reel is its ReelNumber, 1 for left, 2 for middle and 3 for right, and index
  // is the symbol it stopped on.
  struct Stop {
    int reel;
    int index;
  };

  SlotMachineTest() : player_(world_.engine_, nullptr) {
    engine::AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) /
                                               "assets");
    engine::Screen::Set(1280, 720, 100);
    // A request that a test has not routed gets a 404. The missing picture test relies on this for
    // its bundles.
    world_.transport->SetFallback(engine::FakeHttpAnswer::Status(404));
    auto catalogue = std::make_shared<model::Catalogue>();
    catalogue->items = std::make_shared<model::ItemMap>();
    // These items carry no picture assets, so by default the panel has nothing to load and shows
    // its reels at once. A test that needs pictures adds the assets itself before opening.
    for (int id : {5001, 5002}) {
      auto item = std::make_shared<model::Item>();
      item->Id = id;
      item->Name = "Prize " + std::to_string(id);
      catalogue->items->Set(id, item);
    }
    manager()->CatalogueController()->SetCatalogue(catalogue);
    auto& machine = *manager()->Store()->SlotMachine;
    machine.TokensCost = kCost;
    *machine.RewardItems = {5001, 5002};
    // Enough for four pulls at the price of 5. Expected counts in the tests start from this 20.
    manager()->User()->Stats->SetTokens(20);
    // The callbacks capture this fixture and are kept in a store reached through a static
    // function, so they would outlive the test. The destructor replaces them with an empty store
    // for that reason.
    SlotMachineMallStore& mall = SlotMachineController::MallStore();
    mall.SetDenyAccess = [this](bool deny) { deny_access_.push_back(deny); };
    mall.FillItemsView = [this](const model::ItemMap& items) { filled_.push_back(items.size()); };
    mall.ShowStore = [this] { ++store_shown_; };
    // The reset has to come before the install, or it would drop the slot machine's opener again.
    store::StoreOpeners::Reset();
    InstallSlotMachineOpener();
  }
  ~SlotMachineTest() override {
    SlotMachineController::MallStore() = {};
    store::StoreOpeners::Reset();
  }

  shell::GameManager* manager() { return world_.manager; }
  SlotMachineController* panel() { return SlotMachineController::Instance(); }
  int Tokens() { return manager()->User()->Stats->Tokens; }
  // Counts over everything sent since the fixture was built, so a test making several pulls sees
  // the running total.
  int PullRequests() const {
    int count = 0;
    for (const auto& request : world_.transport->sent()) {
      count += request.url.find("/pullslots") != std::string::npos ? 1 : 0;
    }
    return count;
  }

  // Opens the panel and records each reel's stops. A fatal assertion here leaves only this
  // function, not the calling test.
  void OpenPanel() {
    store::StoreOpeners::Get().OpenSlotMachine();
    player_.Step(20);
    ASSERT_NE(panel(), nullptr);
    for (Reel* reel :
         {panel()->reelLeft.get(), panel()->reelMiddle.get(), panel()->reelRight.get()}) {
      // A reel may have no list yet. It is skipped, and its stops then go unrecorded unless a test
      // adds the listener later.
      if (!reel->list()) continue;
      // The number is copied into the listener, because the loop's reel pointer is gone by the
      // time a stop is reported.
      int number = reel->ReelNumber;
      reel->list()->on_snapped().AddListener([this, number](int index) {
        stops_.push_back({number, index});
      });
    }
  }
  // Pulls and steps until the right reel stopped; false when it did not within the limit.
  bool PullAndWait(std::string answer) {
    // Dropping earlier stops keeps the last one of a previous pull, also reel 3, from ending the
    // wait at once.
    stops_.clear();
    world_.transport->Route("/pullslots", engine::FakeHttpAnswer::Ok(std::move(answer), 10), false);
    // A non-fatal check, since gtest's fatal assertions need a function that returns void.
    EXPECT_TRUE(player_.Tap(std::string(kPanel) + "Machine/PullUiButton"));
    for (int frame = 0; frame < 900; ++frame) {
      player_.Step();
      // Returns in the very frame the right reel reports its stop, so the caller's checks on
      // tokens, closet and buttons see the state of that moment.
      if (!stops_.empty() && stops_.back().reel == 3) return true;
    }
    return false;
  }
  // True only when the two pull controls and the close button are all usable. A false result
  // therefore proves that at least one is blocked, not all three.
  bool ControlsInteractable() {
    return panel()->pullUiButton->interactable() && panel()->armButton->interactable() &&
           panel()->closeButton->interactable();
  }

  // Must stay declared before player_, which is constructed from its engine. Members are built in
  // declaration order and destroyed in reverse.
  ShellWorld world_;
  tests::ScriptedPlayer player_;
  std::vector<Stop> stops_;
  // One entry per call, in order, so tests can check both the last state and that no extra call
  // was made.
  std::vector<bool> deny_access_;
  // The size of the item map at each refill of the store list. The first entry comes from opening
  // the panel.
  std::vector<size_t> filled_;
  int store_shown_ = 0;
};

// Five amounts have a symbol of their own, from 50 at index 1 down to 10 at index 5. Other
// amounts, such as 25, fall back to index 0, which is also where a jackpot stops.
TEST(SlotMachineSymbols, TokenAmountsPickTheirSymbol) {
  const std::pair<int, int> cases[] = {{50, 1}, {40, 2}, {30, 3}, {20, 4},
                                       {10, 5}, {25, 0}, {0, 0}};
  for (auto [tokens, index] : cases) {
    EXPECT_EQ(SlotMachineController::TokensSymbolIndex(tokens), index) << tokens;
  }
}

TEST_F(SlotMachineTest, OpeningShowsTheRewardItemsAndRefusesPurchases) {
  // Set beforehand to show that opening uses up the request: the flag must read 0 afterwards,
  // while the opened flag reads 1.
  net::Auth::SetAutoOpenSlotMachine(1);
  OpenPanel();
  EXPECT_EQ(net::Auth::AutoOpenSlotMachine(), 0);
  EXPECT_EQ(net::Auth::IsSlotMachineOpened(), 1);
  EXPECT_EQ(deny_access_, std::vector<bool>{true});
  EXPECT_EQ(filled_, std::vector<size_t>{2});
  EXPECT_EQ(player_.TextAt(std::string(kPanel) + "Machine/BuyTokensButton"), "x5");
  EXPECT_TRUE(panel()->reels_shown()) << "no reward picture to wait for";
  EXPECT_EQ(panel()->data().size(), 6u) << "the six fixed symbols";
}

struct StopCase {
  const char* name;
  RewardType type;
  int tokens;
  std::vector<int> items;
  int index;  // -1: not three alike
  // The amount won before the price is taken off: 50 tokens won from 20 must leave 20 - 5 + 50 =
  // 65.
  int tokens_won;
  std::vector<int> closet_added;
};

TEST_F(SlotMachineTest, ReelsStopLeftMiddleRightOnTheOutcomesSymbols) {
  OpenPanel();
  const StopCase cases[] = {
      {"50 tokens", RewardType::Tokens, 50, {}, 1, 50, {}},
      {"40 tokens", RewardType::Tokens, 40, {}, 2, 40, {}},
      {"30 tokens", RewardType::Tokens, 30, {}, 3, 30, {}},
      {"20 tokens", RewardType::Tokens, 20, {}, 4, 20, {}},
      {"10 tokens", RewardType::Tokens, 10, {}, 5, 10, {}},
      {"25 tokens", RewardType::Tokens, 25, {}, 0, 25, {}},
      {"jackpot", RewardType::Jackpot, 0, {5001, 5002}, 0, 0, {5001, 5002}},
      // The won item has no symbol here (it has no picture): no line of three, still given.
      {"item without symbol", RewardType::MallItem, 0, {5002}, -1, 0, {5002}},
      {"whammy", RewardType::Whammy, 0, {}, -1, 0, {}},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The same panel serves every case, so tokens and closet are put back each time. Otherwise the
    // winnings of one case would add to the next.
    manager()->User()->Stats->SetTokens(20);
    manager()->User()->Wardrobe->Closet->clear();
    // Opening and earlier wins have already added entries, so only the growth during this pull is
    // compared.
    size_t filled = filled_.size();
    ASSERT_TRUE(PullAndWait(PullAnswer(c.type, c.tokens, c.items)));
    ASSERT_EQ(stops_.size(), 3u);
    EXPECT_EQ(stops_[0].reel, 1);
    EXPECT_EQ(stops_[1].reel, 2);
    EXPECT_EQ(stops_[2].reel, 3);
    if (c.index >= 0) {
      for (const Stop& stop : stops_) EXPECT_EQ(stop.index, c.index) << "reel " << stop.reel;
    } else {
      // Two equal symbols are allowed here; only three in a row would be a false win.
      EXPECT_FALSE(stops_[0].index == stops_[1].index && stops_[1].index == stops_[2].index);
    }
    EXPECT_EQ(Tokens(), 20 - kCost + c.tokens_won);
    const auto& closet = *manager()->User()->Wardrobe->Closet;
    // Compares order as well as content: a jackpot must add 5001 first, then 5002.
    EXPECT_EQ(std::vector<int>(closet.begin(), closet.end()), c.closet_added);
    // A jackpot of two items still refills the list once, not once per item.
    EXPECT_EQ(filled_.size() - filled, c.closet_added.empty() ? 0u : 1u)
        << "a won item refills the store list";
    EXPECT_TRUE(ControlsInteractable());
  }
}

TEST_F(SlotMachineTest, TokensArriveOnlyWhenTheRightReelStops) {
  OpenPanel();
  stops_.clear();
  world_.transport->Route(
      "/pullslots", engine::FakeHttpAnswer::Ok(PullAnswer(RewardType::Tokens, 30, {}), 10), false);
  ASSERT_TRUE(player_.Tap(std::string(kPanel) + "Machine/PullUiButton"));
  EXPECT_FALSE(ControlsInteractable());
  ASSERT_TRUE(player_.StepUntil([&] { return stops_.size() == 2; }, 900, "the middle reel"));
  // With two reels stopped the count is 20 - 5 = 15. The 30 tokens follow with the third reel,
  // giving 45.
  EXPECT_EQ(Tokens(), 20 - kCost) << "the price taken, the win not yet";
  ASSERT_TRUE(player_.StepUntil([&] { return stops_.size() == 3; }, 900, "the right reel"));
  EXPECT_EQ(Tokens(), 20 - kCost + 30);
}

TEST_F(SlotMachineTest, AWhammyNeverShowsThreeAlike) {
  OpenPanel();
  // A fixed seed gives the same draws on every run, so a failure can be repeated.
  world_.engine_.random().Seed(7);
  int alike_left_middle = 0;
  // Calls the draw directly, without a server pull. Three even, independent picks from six symbols
  // would match about once in 36, some 55 times in 2000, so a lost exclusion would show.
  for (int draw = 0; draw < 2000; ++draw) {
    panel()->ShowWhammyPrize();
    int left = panel()->reelLeft->SnapIndexValue;
    int middle = panel()->reelMiddle->SnapIndexValue;
    int right = panel()->reelRight->SnapIndexValue;
    ASSERT_FALSE(left == middle && middle == right) << "draw " << draw;
    for (int index : {left, middle, right}) ASSERT_TRUE(index >= 0 && index < 6);
    // Counts pairs so that the rule cannot be met by simply keeping left and middle different.
    alike_left_middle += left == middle;
  }
  EXPECT_GT(alike_left_middle, 0) << "two alike still happen";
}

TEST_F(SlotMachineTest, TooFewTokensOpensNoPull) {
  OpenPanel();
  // One token short, the nearest amount that must be refused.
  manager()->User()->Stats->SetTokens(kCost - 1);
  ASSERT_TRUE(player_.Tap(std::string(kPanel) + "Machine/PullUiButton"));
  // Time enough for a request to go out if the tap had started a pull after all.
  player_.Step(60);
  EXPECT_EQ(PullRequests(), 0);
  EXPECT_FALSE(panel()->reelLeft->spinning());
  EXPECT_EQ(Tokens(), kCost - 1);
  EXPECT_TRUE(ControlsInteractable());
}

TEST_F(SlotMachineTest, AFailedPullGivesThePriceBackAndStopsTheReels) {
  OpenPanel();
  world_.transport->Route("/pullslots", engine::FakeHttpAnswer::Status(500, "", 10), false);
  // Pulls with the arm, the other way to start besides the button. The error comes after 10
  // frames, well within the 40 stepped.
  ASSERT_TRUE(player_.Tap(std::string(kPanel) + "Machine/ArmButton"));
  player_.Step(40);
  EXPECT_EQ(PullRequests(), 1);
  // The price was taken at the start, 20 to 15, and must be returned in full.
  EXPECT_EQ(Tokens(), 20);
  EXPECT_FALSE(panel()->reelLeft->spinning());
  EXPECT_FALSE(panel()->reelRight->spinning());
  EXPECT_TRUE(ControlsInteractable());
  ASSERT_TRUE(PullAndWait(PullAnswer(RewardType::Tokens, 10, {})));
  EXPECT_EQ(Tokens(), 20 - kCost + 10);
}

TEST_F(SlotMachineTest, AMissingRewardPictureDoesNotHideTheReelsForGood) {
  // Both rewards have a list picture whose bundle never comes (the transport answers 404).
  for (int id : {5001, 5002}) {
    // The assets must be in the catalogue before the panel opens, as that is when it starts
    // waiting for pictures.
    auto asset = std::make_shared<model::ItemAsset>();
    asset->Id = id * 10;
    asset->DisplayType = model::ItemAsset::ItemAssetDisplayType::ST;
    manager()->CatalogueController()->GetItem(id)->Assets()->push_back(asset);
  }
  // OpenPanel is not used here because it skips reels without a list. The listeners are attached
  // below, once the reels are shown.
  store::StoreOpeners::Get().OpenSlotMachine();
  player_.Step(10);
  ASSERT_NE(panel(), nullptr);
  EXPECT_FALSE(panel()->reels_shown()) << "waiting for the pictures";
  EXPECT_EQ(panel()->items_loading(), 2);
  // Turns the limit in seconds into frames at 32 a second, plus 8 spare frames. The 10 frames
  // already stepped add to the margin.
  ASSERT_TRUE(player_.StepUntil([&] { return panel()->reels_shown(); },
                                static_cast<int>(SlotMachineController::kLoadingTimeLimit * 32) + 8,
                                "the reels after the time limit"));
  // The pictures that never came add no symbols, leaving the six fixed ones.
  EXPECT_EQ(panel()->data().size(), 6u);
  for (Reel* reel :
       {panel()->reelLeft.get(), panel()->reelMiddle.get(), panel()->reelRight.get()}) {
    int number = reel->ReelNumber;
    reel->list()->on_snapped().AddListener([this, number](int index) {
      stops_.push_back({number, index});
    });
  }
  ASSERT_TRUE(PullAndWait(PullAnswer(RewardType::Jackpot, 0, {5001})));
}

struct CloseCase {
  bool vip_only_mall;
  bool subscriber;
  // True only for a subscribers-only mall visited by a non-subscriber; in the other cases
  // purchases are allowed again.
  bool denied_after;
};

TEST_F(SlotMachineTest, ClosingGivesTheMallItsOwnRefusalBack) {
  const CloseCase cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.vip_only_mall) + std::to_string(c.subscriber));
    shell::MallStoreOverlay::Set(c.vip_only_mall);
    manager()->User()->IsVip = c.subscriber;
    // Cleared before opening, so that the list holds exactly two calls: the refusal on opening and
    // the mall's own setting on closing.
    deny_access_.clear();
    OpenPanel();
    int shown = store_shown_;
    ASSERT_TRUE(player_.Tap(std::string(kPanel) + "Machine/CloseButton"));
    player_.Step(20);
    EXPECT_EQ(deny_access_, (std::vector<bool>{true, c.denied_after}));
    EXPECT_EQ(store_shown_, shown + 1) << "the store's own items again";
    EXPECT_EQ(net::Auth::IsSlotMachineOpened(), 0);
    EXPECT_EQ(player_.Find(kPanel), nullptr) << "closed";
  }
  // The overlay setting is static and would carry over into later tests.
  shell::MallStoreOverlay::Set(false);
}

}  // namespace
}  // namespace game::games::slot_machine
