// The wheel of fashion against the fake transport: where it stops, how long it turns, what each
// prize grants, and how a failed spin leaves the wheel playable.
#include "game/games/wheel_of_fashion/wheel_of_fashion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gfx/renderer.h"
#include "engine/http/fake_http_transport.h"
#include "engine/input/screen.h"
#include "engine/ui/graphic.h"
#include "game/games/wheel_of_fashion/wheel_scene.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/shell/widgets/shared_widgets.h"
#include "tests/support/scripted_player.h"
#include "tests/support/shell_world.h"

namespace game::games {
namespace {

using shell::testing::ShellWorld;
using Spinner = WheelOfFashionSpinner;

// 20 sectors; the item prizes name the test catalogue's dress (3001), stock (3002) and
// collection (7).
std::shared_ptr<model::JsonWheel> TestWheel() {
  // Ten rewards, laid round the wheel twice, so sectors 3 and 13 hold the same prize. Server
  // choices count from 1: choice 3 is the third pair, the PremiumGift. An answer's type should
  // match the sector its choice names.
  const char* kCells[][2] = {
      {"MallCredits", "250"},  {"MallDollars", "500"}, {"PremiumGift", "3001"}, {"Whammy", "0"},
      {"FreeSpin", "1"},       {"Stockroom", "3002"},  {"Collection", "7"},     {"Mojo", "10"},
      {"MysteryGift", "3001"}, {"Whammy", "0"}};
  auto wheel = std::make_shared<model::JsonWheel>();
  for (int i = 0; i < WheelOfFashionInit::SectorsAmount; ++i) {
    auto cell = std::make_shared<model::JsonWheelCell>();
    cell->Reward = kCells[i % 10][0];
    cell->Value = kCells[i % 10][1];
    wheel->data->push_back(cell);
  }
  return wheel;
}

// Builds the server's answer to a spin. The credits, coins and spins are totals that replace the
// player's counters, not amounts to add. The choice counts from 1, and no check is made here, so
// tests can also pass one outside the wheel.
std::string Answer(int choice, std::string_view type, int item, int credits, int coins, int spins) {
  return R"({"ChangeItems":{"Credit":)" + std::to_string(credits) + R"(,"Coins":)" +
         std::to_string(coins) + R"(,"Spins":)" + std::to_string(spins) +
         R"(},"Reward":{"Choice":)" + std::to_string(choice) + R"(,"Item":)" +
         std::to_string(item) + R"(,"Type":")" + std::string(type) + R"(","Mojo":0}})";
}

class WheelOfFashionTest : public ::testing::Test {
 protected:
  WheelOfFashionTest() : player_(world_.engine_, nullptr) {
    engine::Screen::Set(1280, 720, 100);
    auto catalogue = std::make_shared<model::Catalogue>();
    catalogue->items = std::make_shared<model::ItemMap>();
    catalogue->collections = std::make_shared<model::CollectionMap>();
    for (auto [id, name] : {std::pair{3001, "Silk Dress"}, std::pair{3002, "Scarf Stack"}}) {
      auto item = std::make_shared<model::Item>();
      item->Id = id;
      item->Name = name;
      catalogue->items->Set(id, item);
    }
    auto collection = std::make_shared<model::Collection>();
    collection->Id = 7;
    collection->Name = "Garden Party";
    // Chosen to differ from the level 1 that a test gives an already unlocked collection, so a new
    // unlock, stored as 4, can be told from an untouched entry.
    collection->RequiredLevel = 4;
    catalogue->collections->Set(7, collection);
    manager()->CatalogueController()->SetCatalogue(catalogue);
    // The configuration must be in place before the scene is built, since the sectors are labelled
    // from it.
    manager()->Game()->wheel = TestWheel();
    // The starting counters. Many answers repeat the 10 credits and 100 coins, so that in those
    // tests only the prize itself changes anything.
    auto& stats = *manager()->User()->Stats;
    stats.SetSpins(3);
    stats.SetCredits(10);
    stats.SetCoins(100);
    {
      engine::Engine::BuildScope scope(world_.engine_);
      BuildWheelOfFashionScene();
    }
    world_.Tick(2);
  }

  shell::GameManager* manager() { return world_.manager; }
  WheelOfFashionInit* wheel() { return WheelOfFashionInit::Instance(); }
  Spinner* spinner() { return wheel()->spinner.get(); }
  // Counts all spins sent since the fixture was built, so after a failed spin and a second one it
  // gives 2.
  int SpinRequests() const {
    int count = 0;
    for (const auto& request : world_.transport->sent()) {
      count += request.url.find("/spinwheel") != std::string::npos ? 1 : 0;
    }
    return count;
  }
  // Taps spin, then steps until the wheel is free again; the frames that took (-1: never).
  int SpinAndWait(int limit = 600) {
    // Non-fatal because gtest's fatal assertions cannot be used in a function returning int.
    EXPECT_TRUE(player_.Tap("WheelCanvas/SpinButton"));
    // Counting starts at 1, so the result is the number of frames stepped after the tap. Callers
    // test for more than 0 to rule out the -1 of a wheel that never came free.
    for (int frame = 1; frame <= limit; ++frame) {
      player_.Step();
      if (!wheel()->is_spinning()) return frame;
    }
    return -1;
  }

  // Declared before player_, whose constructor takes the engine from it; swapping the two would
  // pass on an engine not yet built.
  ShellWorld world_;
  tests::ScriptedPlayer player_;
};

TEST(WheelOfFashionAngles, EveryChosenSectorRestsUnderThePointer) {
  // Each sector spans 360 / 20 = 18 degrees, and the stop angle is 18 * (choice - 1) - 10, brought
  // into 0 to 360. Choice 1 gives -10, so 350; choice 3 gives 36 - 10 = 26.
  EXPECT_FLOAT_EQ(StopAngleForChoice(1), 350);
  EXPECT_FLOAT_EQ(StopAngleForChoice(2), 8);
  EXPECT_FLOAT_EQ(StopAngleForChoice(3), 26);
  EXPECT_FLOAT_EQ(StopAngleForChoice(20), 332);
  for (int choice = 1; choice <= WheelOfFashionInit::SectorsAmount; ++choice) {
    // For choice 3 the sum below is 26 + 9 - 36 + 720 = 719, which leaves 359. The 720 keeps it
    // positive, as fmod takes the sign of its first argument: choice 20 alone would give 332 + 9 -
    // 342 = -1.
    float stop = StopAngleForChoice(choice);
    EXPECT_NE(stop, 0) << "0 means no stop angle yet";
    // The sector turned to 9 - 18 i on the wheel ends 1 degree right of straight up.
    float rest = std::fmod(stop + 9 - 18 * static_cast<float>(choice - 1) + 720, 360);
    EXPECT_NEAR(rest, 359, 1e-3) << "choice " << choice;
    // The index counts from 0 and the choice from 1; both ways of asking must agree, or the wheel
    // would rest one sector off.
    EXPECT_FLOAT_EQ(WheelOfFashionInit::GetAngleFromIndex(choice - 1), stop);
  }
}

TEST_F(WheelOfFashionTest, SectorsFollowTheConfiguration) {
  ASSERT_EQ(wheel()->placedRewards.size(), 20u);
  const auto& first = wheel()->placedRewards[0];
  // The name joins the sector's number, counted from 1, with its reward.
  EXPECT_EQ(first->game_object().name(), "1. MallCredits");
  // Sector i, counted from 0, is turned to 9 - 18 * i degrees, so the first sits at 9 and the
  // third at 9 - 36 = -27.
  EXPECT_FLOAT_EQ(first->transform().local_rotation(), 9);
  EXPECT_FLOAT_EQ(wheel()->placedRewards[2]->transform().local_rotation(), -27);
  // Amounts read top to bottom, one character a line.
  ASSERT_TRUE(first->bodyText);
  // Every character is followed by a line break, the last one included.
  EXPECT_EQ(first->bodyText->text(), "2\n5\n0\n");
  EXPECT_EQ(first->titleIcon->sorting_order(), 4);
}

struct TimingCase {
  // How many frames the fake server takes to answer. It decides which of two limits ends the spin:
  // the minimum turning time or the arrival of the answer.
  int answer_frames;
  int earliest_end;  // frames after the tap
  int latest_end;
};

TEST_F(WheelOfFashionTest, TurnsAtLeastThreeSecondsAndStopsOnceTheAnswerIsThere) {
  // 32 frames a second: 1 s of waiting, then at least 3 s of turning.
  const TimingCase cases[] = {{38, 127, 131}, {320, 320, 325}};
  // Goes down with each case, because the wheel and its player are kept: 3 spins become 2, then 1.
  // The answer is given the same lowered count.
  int spins = 3;
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.answer_frames);
    world_.transport->Route(
        "/spinwheel",
        engine::FakeHttpAnswer::Ok(Answer(3, "Whammy", 0, 10, 100, spins - 1), c.answer_frames),
        false);
    int frames = SpinAndWait();
    // Also catches the -1 of a spin that never ended.
    ASSERT_GE(frames, c.earliest_end);
    ASSERT_LE(frames, c.latest_end);
    EXPECT_EQ(spinner()->state(), Spinner::WofSpinnerState::Idle);
    // Choice 3 rests at 26 degrees in both cases, however long the wheel turned before.
    EXPECT_FLOAT_EQ(spinner()->wheel->transform().local_rotation(), 26);
    EXPECT_GE(spinner()->rotation_time(), Spinner::MinimumRotationTime);
    --spins;
    EXPECT_EQ(manager()->User()->Stats->Spins, spins);
  }
}

TEST_F(WheelOfFashionTest, TheSpinIsTakenAtOnceAndTheServersCountersReplaceItAtRest) {
  // The answer reports 3 spins, as a free spin won makes up for the one used. The new credits and
  // coins differ from the starting 10 and 100, so a missing update would be noticed.
  world_.transport->Route(
      "/spinwheel", engine::FakeHttpAnswer::Ok(Answer(5, "FreeSpin", 0, 12, 150, 3), 20), false);
  ASSERT_TRUE(player_.Tap("WheelCanvas/SpinButton"));
  player_.Step(2);
  // The client takes the spin itself, 3 to 2, well before the answer arrives after 20 frames.
  EXPECT_EQ(manager()->User()->Stats->Spins, 2) << "one spin fewer while it turns";
  // The tap itself still succeeds. That it started nothing is shown by the single request counted
  // below.
  ASSERT_TRUE(player_.Tap("WheelCanvas/SpinButton"));  // ignored while it turns
  // Longer than the roughly 128 frames of a shortest full spin.
  player_.Step(200);
  EXPECT_EQ(SpinRequests(), 1);
  EXPECT_FALSE(wheel()->is_spinning());
  const auto& stats = *manager()->User()->Stats;
  EXPECT_EQ(stats.Spins, 3);
  EXPECT_EQ(stats.Credit, 12);
  EXPECT_EQ(stats.Coins, 150);
}

TEST_F(WheelOfFashionTest, NoSpinsLeavesTheWheelStill) {
  manager()->User()->Stats->SetSpins(0);
  ASSERT_TRUE(player_.Tap("WheelCanvas/SpinButton"));
  // More than the 32 frames of waiting before the wheel turns, so a spin started by mistake would
  // be visible.
  player_.Step(40);
  EXPECT_EQ(SpinRequests(), 0);
  EXPECT_EQ(spinner()->state(), Spinner::WofSpinnerState::Idle);
  EXPECT_FLOAT_EQ(spinner()->wheelHolder->transform().local_rotation(), 0);
}

TEST_F(WheelOfFashionTest, AFailedSpinStopsWhereItIsReadsTheCountersAndAllowsAnother) {
  // The error comes after 60 frames, when the first second of waiting is over and the wheel is
  // already turning, but before a normal spin could end.
  world_.transport->Route("/spinwheel", engine::FakeHttpAnswer::Status(500, "", 60), false);
  // The failed spin makes the client read its user again. This answer carries the 3 spins that
  // replace the locally lowered 2.
  world_.transport->Route(
      "/user/42?", engine::FakeHttpAnswer::Ok(R"({"Stats":{"Credit":10,"Coins":100,"Spins":3}})"));
  ASSERT_TRUE(player_.Tap("WheelCanvas/SpinButton"));
  player_.Step(70);
  EXPECT_FALSE(wheel()->is_spinning());
  EXPECT_EQ(spinner()->state(), Spinner::WofSpinnerState::Idle);
  float held = spinner()->wheelHolder->transform().local_rotation();
  EXPECT_NE(held, 0) << "it had turned";
  player_.Step(10);
  // The wheel is not turned back or moved on to a sector, since no choice was received.
  EXPECT_FLOAT_EQ(spinner()->wheelHolder->transform().local_rotation(), held) << "and stays";
  EXPECT_EQ(manager()->User()->Stats->Spins, 3) << "the server's count, read again";

  world_.transport->Route("/spinwheel",
                          engine::FakeHttpAnswer::Ok(Answer(1, "Whammy", 0, 10, 100, 2), 5), false);
  EXPECT_GT(SpinAndWait(), 0);
  EXPECT_EQ(SpinRequests(), 2);
  // The second spin reaches choice 1's angle, so nothing left from the failed one disturbs the
  // stop.
  EXPECT_FLOAT_EQ(spinner()->wheel->transform().local_rotation(), 350);
}

TEST_F(WheelOfFashionTest, AnAnswerNamingNoSectorEndsLikeAFailedSpin) {
  // The nearest values on either side of the valid choices 1 to 20.
  for (int choice : {0, 21}) {
    SCOPED_TRACE(choice);
    world_.transport->Route(
        "/spinwheel", engine::FakeHttpAnswer::Ok(Answer(choice, "MallCredits", 0, 99, 100, 2), 5),
        false);
    ASSERT_TRUE(player_.Tap("WheelCanvas/SpinButton"));
    // Far fewer frames than the 128 of a full spin: the bad choice ends it without the minimum
    // turning time.
    ASSERT_TRUE(player_.StepUntil([&] { return !wheel()->is_spinning(); }, 40, "the wheel free"));
    EXPECT_EQ(spinner()->state(), Spinner::WofSpinnerState::Idle);
    // The answer claimed 99 credits, so an unchanged 10 shows that its counters were dropped too.
    EXPECT_EQ(manager()->User()->Stats->Credit, 10) << "no prize from it";
  }
}

struct PrizeCase {
  const char* name;
  // Counts from 1 and must name a sector of TestWheel whose reward is the type below.
  int choice;
  const char* type;
  int item;
  bool dress_owned;
  int stock_before;  // -1: none
  bool collection_unlocked;
  // Expected.
  int dress_count;
  int stock_after;       // -1: none
  int collection_level;  // -1: no entry
  // Looked for in the log. The message for a gift is the same whether or not the dress was owned.
  const char* message;   // "" for none
  // Prize flights this spin must start. An owned collection still flies although nothing is
  // stored, while an unknown one does neither.
  int flights;
};

TEST_F(WheelOfFashionTest, PrizesAreGrantedWhenTheWheelIsAtRest) {
  const PrizeCase cases[] = {
      {"gift", 3, "PremiumGift", 3001, false, -1, false, 1, -1, -1,
       "Silk Dress added to your closet.", 0},
      {"gift owned", 3, "PremiumGift", 3001, true, -1, false, 1, -1, -1,
       "Silk Dress added to your closet.", 0},
      {"mystery gift", 9, "MysteryGift", 3001, false, -1, false, 1, -1, -1,
       "Silk Dress added to your closet.", 0},
      {"stock new", 6, "Stockroom", 3002, false, -1, false, 0, 1, -1,
       "Scarf Stack added to your inventory.", 0},
      {"stock more", 6, "Stockroom", 3002, false, 4, false, 0, 5, -1,
       "Scarf Stack added to your inventory.", 0},
      {"collection", 7, "Collection", 7, false, -1, false, 0, -1, 4,
       " You just unlocked \"Garden Party\" collection", 1},
      {"collection owned", 7, "Collection", 7, false, -1, true, 0, -1, 1, "", 1},
      {"unknown collection", 7, "Collection", 99, false, -1, false, 0, -1, -1, "", 0},
      {"moxie", 8, "Mojo", 0, false, -1, false, 0, -1, -1, "You just got 5 star moxie for 3 hours!",
       1},
      {"whammy", 4, "Whammy", 0, false, -1, false, 0, -1, -1, "", 0},
      {"free spin", 5, "FreeSpin", 0, false, -1, false, 0, -1, -1, "", 0},
  };
  // One wheel and one user serve all cases, so spins, closet, stock and collections are set up
  // anew each time.
  for (const PrizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto& user = *manager()->User();
    user.Stats->SetSpins(3);
    auto& closet = *user.Wardrobe->Closet;
    closet.clear();
    if (c.dress_owned) closet.push_back(3001);
    user.Stockroom->Inventory->clear();
    if (c.stock_before >= 0) (*user.Stockroom->Inventory)[3002] = c.stock_before;
    user.Collections->clear();
    if (c.collection_unlocked) (*user.Collections)["7"] = 1;
    // The counter runs on over all spins, so the flights of this case are the difference from
    // here.
    int flights = wheel()->flights_started();
    // Made anew for each case and before the spin, so that a message from an earlier prize cannot
    // satisfy this one.
    engine::LogCapture log;
    world_.transport->Route(
        "/spinwheel", engine::FakeHttpAnswer::Ok(Answer(c.choice, c.type, c.item, 10, 100, 2), 5),
        false);
    ASSERT_GT(SpinAndWait(), 0);
    EXPECT_EQ(std::count(closet.begin(), closet.end(), 3001), c.dress_count);
    // The lookup gives null when there is no entry, which becomes the -1 of the table. A stock of
    // 4 must read 5 after the prize, and a new one 1.
    const int32_t* stock = user.Stockroom->Inventory->get(3002);
    EXPECT_EQ(stock ? *stock : -1, c.stock_after);
    // Collections are keyed by the id as text, unlike the stock. The unknown collection is looked
    // up under its own 99, to show that no entry was made for it.
    const int32_t* level = user.Collections->get(c.item == 99 ? "99" : "7");
    EXPECT_EQ(level ? *level : -1, c.collection_level);
    if (*c.message) {
      EXPECT_TRUE(log.Contains(c.message));
    } else {
      EXPECT_FALSE(log.Contains("You just")) << "no message";
    }
    EXPECT_EQ(wheel()->flights_started() - flights, c.flights);
  }
}

TEST_F(WheelOfFashionTest, APrizeFlightHoldsFadesFliesAndGoesAway) {
  world_.transport->Route("/spinwheel",
                          engine::FakeHttpAnswer::Ok(Answer(8, "Mojo", 0, 10, 100, 2), 5), false);
  // The flight begins when the wheel comes to rest, so the steps below count from about this
  // moment.
  ASSERT_GT(SpinAndWait(), 0);
  engine::GameObject* view = player_.Find("WheelCanvas/Flights/RewardView");
  ASSERT_NE(view, nullptr);
  auto* parts = view->GetComponent<WheelOfFashionRewardView>();
  player_.Step(40);  // 1.25 s: still held with its glow
  EXPECT_FLOAT_EQ(parts->lights->color().a, 1);
  EXPECT_FLOAT_EQ(view->transform().local_scale().x, 1);
  // 56 frames in all make 1.75 s, just past the 1.7 s at which the glow has faded. The view itself
  // must still be there.
  player_.Step(16);  // past 1.5 s + 0.2 s: the glow is gone
  EXPECT_FLOAT_EQ(parts->lights->color().a, 0);
  EXPECT_NE(player_.Find("WheelCanvas/Flights/RewardView"), nullptr);
  // 82 frames in all make about 2.56 s, past the 2.4 s end of the flight. The view is looked up
  // again by path because the earlier pointers must not be used once it is gone.
  player_.Step(26);  // 2 s, then 0.4 s of flight
  EXPECT_EQ(player_.Find("WheelCanvas/Flights/RewardView"), nullptr);
}

TEST_F(WheelOfFashionTest, ChasingLightsRunInTwoTails) {
  auto* lights = engine::GameObject::FindObjectOfType<WheelOfFashionRunningCirclesFX>();
  ASSERT_NE(lights, nullptr);
  ASSERT_NE(lights->dot(44), nullptr);
  // Dots are named by their number, which starts at 1 for the one checked next.
  EXPECT_EQ(lights->dot(44)->name(), "44");
  // The first dot lies 8 degrees round a circle of radius 5.75, at about (5.69, 0.80).
  engine::Vector3 p = lights->dot(1)->transform().local_position();
  EXPECT_NEAR(p.x, 5.75f * std::cos(8 * engine::kDeg2Rad), 1e-4);
  EXPECT_NEAR(p.y, 5.75f * std::sin(8 * engine::kDeg2Rad), 1e-4);
}

TEST_F(WheelOfFashionTest, TheDaysFreeSpinShowsTheNoticeUntilAccepted) {
  {
    engine::Engine::BuildScope scope(world_.engine_);
    AddWheelOfFashionPopups();
  }
  constexpr char kNotice[] = "WheelPopupsCanvas/WheelOfFashionPopups/FreeSpinNotice";
  EXPECT_FALSE(player_.IsShown(kNotice));
  // The route and the player's flag are set before the component is created, so both are ready
  // when it asks for the day's spin.
  world_.transport->Route("/dailyspins", engine::FakeHttpAnswer::Ok("{}", 2), false);
  manager()->User()->FreeDailySpins = true;
  engine::GameObject::Create("DailySpins")->AddComponent<shell::DailySpins>();
  ASSERT_TRUE(player_.StepUntilShown(kNotice, 20));
  // The starting 3 plus the free one. The server's answer is an empty object, so the new count
  // does not come from it.
  EXPECT_EQ(manager()->User()->Stats->Spins, 4);
  EXPECT_EQ(player_.TextAt(std::string(kNotice) + "/Text"), "You got a free spin!");
  ASSERT_TRUE(player_.Tap(std::string(kNotice) + "/AcceptButton"));
  player_.Step();
  EXPECT_FALSE(player_.IsShown(kNotice));
}

}  // namespace
}  // namespace game::games
