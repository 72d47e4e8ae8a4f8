/*
 * Checks the clocks, the random source, delayed calls, work posted to the main thread and the
 * order of phases in a frame. Clock tests feed in deltas and wall time by hand, so no result
 * depends on real time. The tests that need an engine tick it with a fixed step and compare a
 * recorded list of calls with one worked out in advance, which pins both the frame and the order
 * in which things run.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/time/clocks.h"
#include "engine/time/frame_clock.h"
#include "engine/time/random.h"

namespace engine {
namespace {

// Frame n ends at exactly n/32 seconds of unscaled time, so the frame in which a delay falls due
// can be worked out by hand.
constexpr float kStep = 1.0f / 32.0f;

TEST(FrameClock, ScaledTimeFollowsScaleUnscaledDoesNot) {
  // Starts at 100 rather than 0 to show that realtime_since_startup() counts from the creation of
  // the FrameClock and not from the zero of the monotonic clock.
  auto monotonic = std::make_shared<ManualMonotonicClock>(100.0);
  FrameClock clock(monotonic);
  clock.BeginFrame(0.5f);
  clock.SetTimeScale(0);
  clock.BeginFrame(0.5f);
  EXPECT_EQ(clock.delta_time(), 0.0f);
  EXPECT_EQ(clock.unscaled_delta_time(), 0.5f);
  clock.SetTimeScale(2);
  clock.BeginFrame(0.25f);
  // A new scale applies from the next BeginFrame on: 0.5 * 1 + 0.5 * 0 + 0.25 * 2 = 1.0 scaled,
  // against 0.5 + 0.5 + 0.25 = 1.25 unscaled.
  EXPECT_DOUBLE_EQ(clock.time(), 1.0);
  EXPECT_DOUBLE_EQ(clock.unscaled_time(), 1.25);
  EXPECT_EQ(clock.frame_count(), 3u);
  // A negative scale is clamped to 0, so scaled time can stop but not run backwards.
  clock.SetTimeScale(-1);
  EXPECT_EQ(clock.time_scale(), 0.0f);
  EXPECT_DOUBLE_EQ(clock.realtime_since_startup(), 0.0);
  monotonic->Advance(2.5);
  EXPECT_DOUBLE_EQ(clock.realtime_since_startup(), 2.5);
}

TEST(Clocks, ManualWallClockKeepsUtcAndLocalOffsetApart) {
  // The test keeps its own pointer to the clock it hands to the engine, so the later changes show
  // through engine.wall_clock().
  auto wall = ManualWallClock::AtUnixSeconds(1000, 120);
  EngineOptions options;
  options.wall_clock = wall;
  Engine engine(options);
  EXPECT_EQ(engine.wall_clock().UnixSeconds(), 1000);
  wall->AdvanceSeconds(60);
  // Moving the offset from 120 to -300 minutes must leave UTC alone: 1000 + 60 = 1060 seconds.
  wall->SetLocalOffsetMinutes(-300);
  EXPECT_EQ(engine.wall_clock().UnixSeconds(), 1060);
  EXPECT_EQ(engine.wall_clock().LocalNow() - engine.wall_clock().UtcNow(),
            std::chrono::minutes(-300));
}

struct RangeCase {
  int min, max;
};

class RandomRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RandomRangeTest, IntRangeIsHalfOpenAndCoversEveryValue) {
  Random random(42);
  const auto [min, max] = GetParam();
  // One counter for each value, indexed from min: for {-3, 3} there are six slots and -3 lands in
  // slot 0.
  std::vector<int> seen(static_cast<size_t>(max - min), 0);
  for (int i = 0; i < 2000; ++i) {
    int value = random.Range(min, max);
    // ASSERT rather than EXPECT, because a value out of range would index outside seen.
    ASSERT_GE(value, min);
    ASSERT_LT(value, max);
    ++seen[static_cast<size_t>(value - min)];
  }
  // The widest range has 7 values, so 2000 draws give each about 285 hits. The fixed seed keeps
  // the result the same from run to run.
  for (int count : seen) EXPECT_GT(count, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, RandomRangeTest,
                         ::testing::Values(RangeCase{0, 1}, RangeCase{0, 2}, RangeCase{-3, 3},
                                           RangeCase{10, 17}));

TEST(Random, SameSeedSameSequenceAndDegenerateRanges) {
  Random a(7), b(7), c(8);
  bool differs = false;
  for (int i = 0; i < 50; ++i) {
    int x = a.Range(0, 1000);
    EXPECT_EQ(x, b.Range(0, 1000));
    // Different seeds may agree on single draws by chance, so one difference in 50 rounds is
    // enough.
    differs |= x != c.Range(0, 1000);
  }
  EXPECT_TRUE(differs);
  // An empty or reversed range returns min instead of failing.
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_EQ(a.Range(5, 2), 5);
  // The lowest int as min with a width of 1 leaves a single possible value and catches arithmetic
  // that would overflow near the limit.
  EXPECT_EQ(a.Range(INT32_MIN, INT32_MIN + 1), INT32_MIN);
  for (int i = 0; i < 200; ++i) {
    float f = a.Range(1.0f, 2.0f);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 2.0f);
    float v = a.Value();
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
}

// Adds nothing to Component; it only gives the tests something to call Invoke on.
class Invoker : public Component {};

TEST(Invoke, TimedRepeatingAndCancelledCallsInScaledTime) {
  Engine engine;
  Invoker* invoker = GameObject::Create("I")->AddComponent<Invoker>();
  std::vector<std::string> calls;
  // Due at 0.1: frame 3 ends at 0.094 and frame 4 at 0.125, hence "once@4".
  invoker->Invoke(
      "once", [&] { calls.push_back("once@" + std::to_string(engine.time().frame_count())); },
      0.1f);
  // The first call comes in frame 1. The next is due 0.25 after the scheduled start, not after the
  // frame that ran it: 8/32 gives "tick@8", where counting from frame 1 would give "tick@9".
  invoker->InvokeRepeating(
      "tick", [&] { calls.push_back("tick@" + std::to_string(engine.time().frame_count())); }, 0.0f,
      0.25f);
  // Would be due in frame 2, well within the nine frames ticked below, so its absence from the
  // list proves the cancel.
  invoker->Invoke(
      "cancelled", [&] { calls.push_back("cancelled"); }, 0.05f);
  EXPECT_TRUE(invoker->IsInvoking("cancelled"));
  invoker->CancelInvoke("cancelled");
  EXPECT_FALSE(invoker->IsInvoking("cancelled"));
  for (int i = 0; i < 9; ++i) engine.Tick(kStep);  // up to t = 9/32
  EXPECT_EQ(calls, (std::vector<std::string>{"tick@1", "once@4", "tick@8"}));
  EXPECT_FALSE(invoker->IsInvoking("once"));

  engine.time().SetTimeScale(0);
  for (int i = 0; i < 20; ++i) engine.Tick(kStep);
  EXPECT_EQ(calls.size(), 3u);  // paused with scaled time

  engine.time().SetTimeScale(1);
  invoker->game_object().SetActive(false);  // invocations go on while inactive
  // Scaled time resumes at 9/32 and reaches 17/32, passing the next tick at 16/32 exactly once.
  for (int i = 0; i < 8; ++i) engine.Tick(kStep);
  EXPECT_EQ(calls.size(), 4u);
  // Without a name it drops every pending call, including the repeating one, which would otherwise
  // never run out.
  invoker->CancelInvoke();
  EXPECT_FALSE(invoker->IsInvoking());
}

TEST(Invoke, DestroyedComponentNeverFires) {
  Engine engine;
  Invoker* invoker = GameObject::Create("I")->AddComponent<Invoker>();
  int calls = 0;
  invoker->Invoke(
      "x", [&] { ++calls; }, 0);
  // Destroyed before the first Tick, although a zero delay would be due in that very frame.
  GameObject::Destroy(invoker);
  for (int i = 0; i < 3; ++i) engine.Tick(kStep);
  EXPECT_EQ(calls, 0);
}

TEST(MainThreadQueue, WorkPostedFromAnotherThreadRunsAtNextFrameStart) {
  Engine engine;
  std::vector<std::string> order;
  // Registered for the same phase before anything is posted, yet it must run after the posted
  // work.
  engine.AddSystem(FramePhase::kMainThreadQueue, [&] { order.push_back("system"); });
  std::thread worker(
      [&engine, &order] { engine.main_thread().Post([&order] { order.push_back("posted"); }); });
  // The join orders the worker's Post before the main thread goes on. The posted lambda touches
  // order only on the main thread, during Tick.
  worker.join();
  EXPECT_TRUE(order.empty());
  engine.main_thread().Post([&] {
    order.push_back("posted2");
    // Work posted while the queue is being run waits for the next frame, so a job that posts
    // itself again cannot hold up the current one.
    engine.main_thread().Post([&] { order.push_back("next frame"); });
  });
  engine.Tick(kStep);
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "posted2", "system"}));
  engine.Tick(kStep);
  EXPECT_EQ(order.back(), "system");
  EXPECT_EQ(order[3], "next frame");
}

// Writes to the caller's list, which has to outlive the component.
class PhaseProbe : public Component {
 public:
  explicit PhaseProbe(std::vector<std::string>* order) : order_(order) {}
  void Update() override { order_->push_back("Update"); }
  void LateUpdate() override { order_->push_back("LateUpdate"); }

 private:
  std::vector<std::string>* order_;
};

// Waits before it writes, so starting it leaves no entry; the first one comes from within a Tick.
Routine ProbeRoutine(std::vector<std::string>* order) {
  for (;;) {
    co_await NextFrame();
    order->push_back("routine");
  }
}

Routine ProbeEndOfFrame(std::vector<std::string>* order) {
  for (;;) {
    co_await WaitForEndOfFrame();
    order->push_back("end-of-frame wait");
  }
}

TEST(EngineFrame, PhasesRunInOrderAndSystemsCanBeRemoved) {
  std::vector<std::string> order;
  Engine engine;
  // Listed out of frame order on purpose: the expected order can then only come from the phases,
  // not from the order of registration.
  const std::pair<FramePhase, const char*> phases[] = {
      {FramePhase::kDestroy, "destroy"},      {FramePhase::kRender, "render"},
      {FramePhase::kInput, "input"},          {FramePhase::kMainThreadQueue, "queue"},
      {FramePhase::kDeliveries, "delivery"},  {FramePhase::kAnimation, "animation"},
      {FramePhase::kLateUpdate, "late sys"},  {FramePhase::kUpdate, "update sys"},
      {FramePhase::kRoutines, "routine sys"}, {FramePhase::kEndOfFrame, "end sys"},
  };
  std::vector<SystemId> ids;
  for (const auto& [phase, label] : phases) {
    std::string name = label;
    ids.push_back(engine.AddSystem(phase, [&order, name] { order.push_back(name); }));
  }
  PhaseProbe* probe = GameObject::Create("P")->AddComponent<PhaseProbe>(&order);
  probe->StartRoutine(ProbeRoutine(&order));
  probe->StartRoutine(ProbeEndOfFrame(&order));
  engine.Tick(kStep);
  // In a phase that also runs components or routines, those come first and the systems added for
  // it follow.
  EXPECT_EQ(order, (std::vector<std::string>{"queue", "delivery", "input", "Update", "update sys",
                                             "routine", "routine sys", "animation", "LateUpdate",
                                             "late sys", "render", "end-of-frame wait", "end sys",
                                             "destroy"}));
  // Without the systems, the component callbacks and the routines must still run in the same
  // order.
  for (SystemId id : ids) engine.RemoveSystem(id);
  order.clear();
  engine.Tick(kStep);
  EXPECT_EQ(order,
            (std::vector<std::string>{"Update", "routine", "LateUpdate", "end-of-frame wait"}));
}

}  // namespace
}  // namespace engine
