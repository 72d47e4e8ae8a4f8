// The progress poll: when it asks, what an answer changes, and the return after a long absence.
#include "game/net/progress/progress_checker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/event_system.h"
#include "engine/input/input_events.h"
#include "engine/time/clocks.h"
#include "game/net/auth.h"
#include "game/net/store_floor_link.h"
#include "game/shell/game_manager.h"
#include "tests/support/net_world.h"
#include "tests/support/shell_world.h"

namespace game::net {
namespace {

using engine::FakeHttpAnswer;
using model::GameResourceType;

// Registers itself as the link for as long as it lives, so declaring one is all a test needs to
// have a store floor. The tests declare it before the world, which makes it outlive the world.
class FakeStoreFloor : public net::StoreGameObjectLink {
 public:
  FakeStoreFloor() { SetInstance(this); }
  ~FakeStoreFloor() override { SetInstance(nullptr); }
  bool EditMode() const override { return edit_mode; }
  // A null list is recorded as an empty one, so the length of removed counts the calls. {{}} means
  // one call with nothing to remove, and {} means no call at all.
  void RemoveSoldItems(const model::Shared<model::List<int64_t>>& ids) override {
    removed.push_back(ids ? *ids : std::vector<int64_t>{});
  }
  bool edit_mode = false;
  std::vector<std::vector<int64_t>> removed;
};

class ProgressWorld : public testing::NetWorld {
 public:
  // The order matters. The clock and the scene loaders must be in place before LoadBoot, because
  // the Persistent loader creates the manager that the last line uses. The experience is written
  // after that but before any Tick, so the checker's Start already sees it.
  explicit ProgressWorld(int32_t experience = 8) {
    engine_.SetMonotonicClock(clock);
    transport->Route("/app/log", FakeHttpAnswer::Ok());
    engine_.scenes().Register("Persistent", [this](engine::Scene&) {
      engine::GameObject* object = engine::GameObject::Create("GameManager");
      manager = object->AddComponent<shell::GameManager>();
      manager->SetSceneControlsManager(&scene_controls);
      checker = object->AddComponent<ProgressChecker>();
    });
    engine_.scenes().Register("Home", [](engine::Scene&) {});
    engine_.scenes().Register("Collection", [](engine::Scene&) {});
    engine_.scenes().LoadBoot("Persistent");
    manager->User()->Stats->Experience = experience;
  }

  // Counts requests as they are sent, whether or not an answer has come back.
  size_t ProgressRequests() const {
    size_t count = 0;
    for (const auto& request : transport->sent()) {
      count += request.url.find("/progress?") != std::string::npos ? 1 : 0;
    }
    return count;
  }
  // Steps `seconds` of real time in half-second frames.
  void Advance(double seconds) {
    // Half a second is exact in binary, so the count of frames is exact too: 59.5 seconds gives
    // 119 frames and 1 second gives 2. The small margin only guards against an extra frame from
    // rounding.
    for (double t = 0; t < seconds - 1e-9; t += 0.5) engine_.Tick(0.5f);
  }
  void Load(const char* scene) {
    // The frames spent here are ordinary ones: the first of them runs the checker's Start, so a
    // poll can go out while the scene is still loading.
    auto op = engine_.scenes().LoadSceneAsync(scene);
    for (int i = 0; i < 5 && !op->is_done(); ++i) Tick();
    ASSERT_TRUE(op->succeeded());
  }

  std::shared_ptr<engine::ManualMonotonicClock> clock =
      std::make_shared<engine::ManualMonotonicClock>(1000);
  shell::testing::FakeSceneControls scene_controls;
  shell::GameManager* manager = nullptr;
  ProgressChecker* checker = nullptr;
};

// The event has to reach the checker within this call, since the absence test reads is_paused()
// straight after it with no Tick between.
void Notice(engine::InputEventType type) {
  engine::InputEvent event;
  event.type = type;
  engine::PushInputEvent(event);
}

// Experience 8 is the lowest value that asks, and 7 does not. User id 0 counts as no user. Having
// no store floor at all, as in the first case, counts as not editing.
TEST(ProgressCheckerTest, AsksAtOnceOnlyWhenTheConditionsHold) {
  struct Case {
    const char* name;
    int32_t experience;
    int64_t user_id;
    bool store_floor;
    bool edit_mode;
    size_t requests;
  };
  const Case cases[] = {
      {"experience 8", 8, 42, false, false, 1}, {"experience 7", 7, 42, false, false, 0},
      {"no user id", 8, 0, false, false, 0},    {"store floor, not editing", 8, 42, true, false, 1},
      {"edit mode", 8, 42, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FakeStoreFloor> floor;
    if (c.store_floor) {
      floor = std::make_unique<FakeStoreFloor>();
      floor->edit_mode = c.edit_mode;
    }
    ProgressWorld world(c.experience);
    // Set after the world is built but before the Tick in which Start decides whether to ask.
    Auth::SetUserId(c.user_id);
    world.transport->Route("/progress?", FakeHttpAnswer::Ok("{}"));
    world.Tick();  // Start runs in the first frame
    EXPECT_EQ(world.ProgressRequests(), c.requests);
    // The id is static state that outlives the world, so it is put back for the next case.
    Auth::SetUserId(42);
  }
}

// Counted from the first request, the checks fall at 59.5 seconds (still 1 request), 60.5 (2),
// 120.5 in edit mode (2), 150.5 (2) and 180.5 (3).
TEST(ProgressCheckerTest, RepeatsEverySixtySecondsOfRealTime) {
  FakeStoreFloor floor;
  ProgressWorld world;
  world.transport->Route("/progress?", FakeHttpAnswer::Ok("{}"));
  // Game time stands still; the poll does not.
  world.engine_.time().SetTimeScale(0);
  world.Tick();
  EXPECT_EQ(world.ProgressRequests(), 1u);
  world.Advance(59.5);
  EXPECT_EQ(world.ProgressRequests(), 1u);
  world.Advance(1);
  EXPECT_EQ(world.ProgressRequests(), 2u);
  // Edit mode skips a tick; the next request comes with the tick after it ends.
  floor.edit_mode = true;
  // Runs past the tick at 120 seconds, which is dropped and not held back: leaving edit mode does
  // not send it late.
  world.Advance(60);
  EXPECT_EQ(world.ProgressRequests(), 2u);
  floor.edit_mode = false;
  world.Advance(30);
  EXPECT_EQ(world.ProgressRequests(), 2u);
  world.Advance(30);
  EXPECT_EQ(world.ProgressRequests(), 3u);
}

// The order of changed is checked as well as its content: the setters run in the fixed order of
// the list below, not in the order of the members in the answer.
TEST(ProgressCheckerTest, AnswerGoesThroughTheSettersAndRemovesSoldItemsAtHome) {
  struct Case {
    const char* name;
    const char* scene;
    const char* answer;
    std::vector<GameResourceType> changed;
    std::vector<std::vector<int64_t>> removed;
  };
  const std::vector<GameResourceType> all = {
      GameResourceType::Experience,  GameResourceType::Credit, GameResourceType::Coins,
      GameResourceType::CoinBalance, GameResourceType::Spins,  GameResourceType::Tokens,
      GameResourceType::Energy};
  const char* full =
      R"({"ChangeItems":{"Experience":30,"Credit":2,"Coins":3,"CoinBalance":4,"Spins":5,)"
      R"("Tokens":6,"Energy":7},"SoldItems":[11,12]})";
  // In the last case the counters that the answer leaves out still raise Change, while Coins at -1
  // raises none. Home calls RemoveSoldItems once even when nothing was sold, and another scene
  // never calls it.
  const Case cases[] = {
      {"home", "Home", full, all, {{11, 12}}},
      {"other scene", "Collection", full, all, {}},
      {"no counters", "Home", R"({"SoldItems":[11]})", {}, {{11}}},
      {"nothing sold",
       "Home",
       R"({"ChangeItems":{"Coins":-1,"Experience":30}})",
       {GameResourceType::Experience, GameResourceType::Credit, GameResourceType::CoinBalance,
        GameResourceType::Spins, GameResourceType::Tokens, GameResourceType::Energy},
       {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStoreFloor floor;
    ProgressWorld world;
    // Answered once the scene is active.
    world.transport->Route("/progress?", FakeHttpAnswer::Ok(c.answer, 6));
    world.Load(c.scene);
    auto stats = world.manager->User()->Stats.get();
    // 1 differs from every counter value in the answers, so a setter that runs has a real change
    // to report. The subscription comes after these lines and hears only what the answer does.
    stats->Credit = 1;
    stats->Coins = 1;
    stats->CoinBalance = 1;
    stats->Spins = 1;
    stats->Tokens = 1;
    stats->Energy = 1;
    std::vector<GameResourceType> changed;
    stats->Change.Subscribe([&](GameResourceType type, int64_t) { changed.push_back(type); });
    // Load takes at most five frames, so these eight are enough to bring in the delayed answer.
    world.Tick(8);
    EXPECT_EQ(world.ProgressRequests(), 1u);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(floor.removed, c.removed);
  }
}

// Status 204 counts as a failure here although HTTP places it among the successes. The player sees
// nothing of it: no scene is loaded and the experience stays at 8.
TEST(ProgressCheckerTest, AFailureIsOnlyLogged) {
  ProgressWorld world;
  engine::LogCapture log;
  world.transport->Route("/progress?", FakeHttpAnswer::Status(204, ""));
  world.Tick(3);
  EXPECT_TRUE(log.Contains(engine::LogLevel::kWarning, "Failed to request process"));
  EXPECT_TRUE(world.scene_controls.loads.empty());
  EXPECT_EQ(world.manager->User()->Stats->Experience, 8);
}

// The limit is strict: 900 seconds away stays in the scene, 960 goes to log-in. Focus and pause
// notices lead to the same result.
TEST(ProgressCheckerTest, ReturnAfterMoreThanFifteenMinutesGoesToLogin) {
  struct Case {
    const char* name;
    double away_seconds;
    bool by_pause;
    size_t loads;
  };
  const Case cases[] = {
      {"16 minutes, focus", 16 * 60, false, 1},
      {"16 minutes, pause", 16 * 60, true, 1},
      {"14 minutes", 14 * 60, false, 0},
      {"exactly 15 minutes", 15 * 60, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Experience 1 is below the poll's threshold, so no progress request mixes with what is tested
    // here.
    ProgressWorld world(1);
    world.Tick();
    // The notices arrive as the window sends them.
    Notice(c.by_pause ? engine::InputEventType::kPaused : engine::InputEventType::kFocusLost);
    EXPECT_TRUE(world.checker->is_paused());
    // Only the clock moves and no frame runs, so the absence has to be measured from clock
    // readings, not from summed frame times.
    world.clock->Advance(c.away_seconds);
    Notice(c.by_pause ? engine::InputEventType::kResumed : engine::InputEventType::kFocusGained);
    EXPECT_FALSE(world.checker->is_paused());
    ASSERT_EQ(world.scene_controls.loads.size(), c.loads);
    if (c.loads) {
      EXPECT_EQ(world.scene_controls.loads[0].scene, "Login");
      EXPECT_TRUE(world.scene_controls.loads[0].parameters.empty());
      // No log-out: the log-in scene authorises with the stored identity.
      EXPECT_EQ(Auth::UserId(), 42);
      EXPECT_EQ(Auth::AccessToken(), "tok-abc");
    }
  }
}

// The wall clock jumps a whole day while the monotonic clock moves 60 seconds. Only the latter
// counts, and 60 is well under the limit of 900.
TEST(ProgressCheckerTest, AClockChangeIsNotAnAbsence) {
  ProgressWorld world(1);
  auto wall = engine::ManualWallClock::AtUnixSeconds(1700000000);
  world.engine_.SetWallClock(wall);
  world.checker->OnApplicationFocus(false);
  wall->AdvanceSeconds(24 * 3600);
  world.clock->Advance(60);
  world.checker->OnApplicationFocus(true);
  EXPECT_TRUE(world.scene_controls.loads.empty());
}

// A return with no earlier leave must be ignored. The clock starts at 1000 and stands at 4600
// here, so taking a missing start time as 0 would look like an absence of 4600 seconds and load
// the log-in scene.
TEST(ProgressCheckerTest, NeverPausedNeverReturns) {
  ProgressWorld world(1);
  world.clock->Advance(3600);
  world.checker->OnApplicationFocus(true);
  world.checker->OnApplicationPause(false);
  EXPECT_TRUE(world.scene_controls.loads.empty());
}

}  // namespace
}  // namespace game::net
