/*
 * Runs tweens on an engine ticked by hand and checks the values they write, the frames their
 * callbacks land on and how they end. The runner and the Tweens helpers return a Tween handle that
 * is configured by chaining before the next tick; ticks then advance it until it finishes or is
 * killed. Callbacks capture test locals by reference, so a tween that would outlive a loop
 * iteration has to be killed before those locals go. The clock test builds its own engines because
 * it varies the frame rate.
 */
#include "engine/anim/tween.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/message_handlers.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/routine/routine.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// 1/32 is exact in binary, so whole-frame durations add up without error and the tests can name
// the frame on which something happens.
constexpr float kFrame = 1.0f / 32.0f;
// A linear tween from 0 to 4 over this length writes 1, 2, 3, 4, one value per frame.
constexpr float kFourFrames = 4 * kFrame;

// GoogleTest builds a new fixture for each test, so every test starts with its own engine and no
// tweens left from another.
class TweenTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Tick(kFrame);
  }
  TweenRunner& tweens() { return TweenRunner::Current(); }

  Engine engine_;
};

TEST_F(TweenTest, ValueStepsEveryFrameAndCompletesOnce) {
  std::vector<float> values;
  int completions = 0;
  tweens()
      .Value(0, 8, 8 * kFrame, [&](float v) { values.push_back(v); })
      .SetEase(Ease::kLinear)
      .OnComplete([&] { ++completions; });
  // Two frames more than the tween needs, so a repeated value or a second completion would show.
  // The start value 0 is not reported; the first frame already writes 1.
  Frames(10);
  EXPECT_THAT(values, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens().active_count(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  float last = -1;
  tweens().Value(0, 1, 8 * kFrame, [&](float v) { last = v; });
  Frames(4);
  // Halfway through, the ease gives 1 - (1 - 0.5)^2 = 0.75, where a linear one would give 0.5.
  EXPECT_FLOAT_EQ(last, 0.75f);
}

TEST_F(TweenTest, DelayHoldsTheStartUntilItRunsOut) {
  std::vector<float> values;
  bool started = false;
  tweens()
      .Value(0, 4, kFourFrames, [&](float v) { values.push_back(v); })
      .SetEase(Ease::kLinear)
      .SetDelay(kFourFrames)
      .OnStart([&] { started = true; });
  // Uses up the delay exactly. The start still waits for the fifth frame, which calls OnStart and
  // also applies the first step.
  Frames(4);
  EXPECT_FALSE(started);
  EXPECT_TRUE(values.empty());
  Frames(1);
  EXPECT_TRUE(started);
  EXPECT_THAT(values, ElementsAre(1));
}

// One loop setup and what ten frames of it should produce. Frames are counted from 1, which leaves
// 0 free to mean that no completion was seen.
struct LoopCase {
  const char* name;
  LoopType type;
  int loops;
  bool delay_every_loop;
  std::vector<float> values;  // one per frame that applied a value
  std::vector<int> loop_frames;
  int complete_frame;  // 0: never within the frames run
};

TEST_F(TweenTest, LoopsPlayTheirPassesAndReportEachEnd) {
  // The second pass differs by type: restart repeats 1 to 4, yoyo runs back from 3 to 0, and
  // incremental goes on from 4 to 8. With a delay before each pass, frames 1-2 wait, 3-6 play, 7-8
  // wait and 9-10 play 1 and 2. The second pass would end on frame 12, past the ten that are run,
  // so no completion is recorded.
  const LoopCase cases[] = {
      {"restart", LoopType::kRestart, 2, false, {1, 2, 3, 4, 1, 2, 3, 4}, {4, 8}, 8},
      {"yoyo", LoopType::kYoyo, 2, false, {1, 2, 3, 4, 3, 2, 1, 0}, {4, 8}, 8},
      {"incremental", LoopType::kIncremental, 2, false, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 8}, 8},
      {"yoyo forever",
       LoopType::kYoyo,
       kInfiniteLoops,
       false,
       {1, 2, 3, 4, 3, 2, 1, 0, 1, 2},
       {4, 8},
       0},
      // A two-frame delay before every pass.
      {"restart, delay each pass", LoopType::kRestart, 2, true, {1, 2, 3, 4, 1, 2}, {6}, 0},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> values;
    std::vector<int> loop_frames;
    // Declared outside the tick loop because the callbacks read it by reference: during a tick it
    // holds the number of the frame being run.
    int frame = 0;
    int complete_frame = 0;
    Tween t = tweens()
                  .Value(0, 4, kFourFrames, [&](float v) { values.push_back(v); })
                  .SetEase(Ease::kLinear)
                  .SetLoops(c.loops, c.type)
                  .OnLoop([&] { loop_frames.push_back(frame); })
                  .OnComplete([&] { complete_frame = frame; });
    // Changing the tween through its handle is in time here, since no tick has run yet.
    if (c.delay_every_loop) t.SetDelay(2 * kFrame, true);
    for (frame = 1; frame <= 10; ++frame) engine_.Tick(kFrame);
    EXPECT_THAT(values, ElementsAreArray(c.values));
    EXPECT_THAT(loop_frames, ElementsAreArray(c.loop_frames));
    EXPECT_EQ(complete_frame, c.complete_frame);
    // The endless yoyo and the delayed restart are still running. Left alive, they would write
    // into this iteration's vectors after those are gone.
    tweens().KillAll();
  }
}

TEST_F(TweenTest, LongFrameCrossesSeveralPasses) {
  int loops = 0;
  float last = -1;
  tweens()
      .Value(0, 4, kFourFrames, [&](float v) { last = v; })
      .SetEase(Ease::kLinear)
      .SetLoops(kInfiniteLoops, LoopType::kRestart)
      .OnLoop([&] { ++loops; });
  // Ten frames over a four-frame pass cross two pass ends, each of which must be reported, and
  // leave two frames of the third pass, so the value is 2.
  engine_.Tick(10 * kFrame);  // two and a half passes
  EXPECT_EQ(loops, 2);
  EXPECT_FLOAT_EQ(last, 2);
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatObjectsTweensMidWay) {
  GameObject* box = GameObject::Create("box");
  GameObject* lid = GameObject::Create("lid", &box->transform());
  Tweens::MoveBy(box->transform(), {8, 0, 0}, 8 * kFrame).SetEase(Ease::kLinear);
  bool box_value_done = false;
  // The null setter makes this tween a plain timer. Without a transform to belong to, it counts as
  // the box's through SetTarget.
  tweens().Value(0, 1, 8 * kFrame, nullptr).SetTarget(box).OnComplete([&] {
    box_value_done = true;
  });
  bool lid_done = false;
  Tweens::MoveBy(lid->transform(), {0, 8, 0}, 8 * kFrame).SetEase(Ease::kLinear).OnComplete([&] {
    lid_done = true;
  });
  Frames(4);
  // The two are the move and the timer. The lid is a child of the box, but its tween is not
  // counted.
  EXPECT_EQ(Tweens::KillTarget(box), 2);
  Frames(6);
  // Four of eight frames had run, so the box stays halfway to 8: a kill neither finishes the move
  // nor puts it back.
  EXPECT_FLOAT_EQ(box->transform().local_position().x, 4);
  EXPECT_FALSE(box_value_done);
  EXPECT_TRUE(lid_done) << "a child's tweens are its own";
  EXPECT_FLOAT_EQ(lid->transform().local_position().y, 8);
}

TEST_F(TweenTest, KillByIdAllAndWithCompletion) {
  GameObject* box = GameObject::Create("box");
  std::vector<std::string> ended;
  float jump = 0;
  tweens().Value(0, 10, 1, [&](float v) { jump = v; }).SetId("boxJumpAnimation").SetTarget(box);
  tweens().Value(0, 1, 1, nullptr).SetId("other").OnComplete([&] { ended.push_back("other"); });
  tweens().Value(0, 1, 1, nullptr).SetId("spring").SetTarget(box).OnComplete([&] {
    ended.push_back("spring");
  });
  Frames(2);
  EXPECT_TRUE(tweens().IsTweening("boxJumpAnimation"));
  // Asks for target and id together. "spring" has the same target but another id, so it survives
  // and the count is 1.
  EXPECT_EQ(tweens().Kill(box, "boxJumpAnimation"), 1);
  EXPECT_FALSE(tweens().IsTweening("boxJumpAnimation"));
  EXPECT_EQ(tweens().Kill("missing"), 0);
  // Killing with completion runs OnComplete inside this call, so the next check needs no frame in
  // between.
  EXPECT_EQ(tweens().Kill("spring", /*complete=*/true), 1);
  EXPECT_THAT(ended, ElementsAre("spring"));
  float before = jump;
  // Only "other" is left by now, hence the count of 1.
  EXPECT_EQ(Tweens::KillAll(), 1);
  // 40 frames are 1.25 s, longer than the one-second tweens, so one that survived the kill would
  // have completed by now.
  Frames(40);
  EXPECT_THAT(ended, ElementsAre("spring")) << "a plain kill never calls back";
  EXPECT_EQ(jump, before);
}

TEST_F(TweenTest, CompleteJumpsToTheEndValueOfTheLastPass) {
  float value = -1;
  Tween t = tweens().Value(0, 4, 1, [&](float v) { value = v; }).SetLoops(3, LoopType::kYoyo);
  Frames(1);
  // One frame into three one-second passes, the jump has to work out where the last pass ends: 0
  // to 4, back to 0, then to 4. An even number of passes would end at 0.
  t.Kill(/*complete=*/true);
  EXPECT_FLOAT_EQ(value, 4) << "three yoyo passes end forth";
  EXPECT_FALSE(t.is_active());
}

TEST_F(TweenTest, DestroyedTargetStopsWithoutCallingBack) {
  GameObject* icon = GameObject::Create("icon");
  GameObject* receiver = GameObject::Create("controller");
  int messages = 0;
  MessageHandlers::On(*receiver).Register("OnTweenRewardToTarget", [&](int) { ++messages; });
  int steps = 0;
  bool completed = false;
  Tween t = Tweens::Scale(icon->transform(), {0.35f, 0.35f, 1}, 8 * kFrame)
                .OnStep([&] { ++steps; })
                .OnComplete([&] { completed = true; })
                .OnCompleteMessage(receiver, "OnTweenRewardToTarget");
  // Killed with the receiver, but it writes the icon's transform: it dies with the icon too.
  Tween moved = Tweens::MoveBy(icon->transform(), {1, 0, 0}, 8 * kFrame).SetTarget(receiver);
  Frames(3);
  EXPECT_EQ(steps, 3);
  GameObject::Destroy(icon);
  EXPECT_FALSE(t.is_active()) << "reads as stopped at once";
  EXPECT_FALSE(moved.is_active());
  // The tweens had five of their eight frames left. Ten more would expose a late step, completion
  // or message.
  Frames(10);
  EXPECT_EQ(steps, 3);
  EXPECT_FALSE(completed);
  EXPECT_EQ(messages, 0);
}

TEST_F(TweenTest, CompletionMessageCallsTheNamedOperation) {
  GameObject* box = GameObject::Create("box");
  GameObject* controller = GameObject::Create("controller");
  std::vector<std::string> calls;
  MessageHandlers::On(*controller).Register("OnOpenComplete", [&](int) {
    calls.push_back("OnOpenComplete");
  });
  Tweens::MoveBy(box->transform(), {0, 20, 0}, kFourFrames)
      .SetEase(Ease::kOutBack)
      .OnCompleteMessage(controller, "OnOpenComplete");
  // No handler has this name. The tween still runs to its end, and the message that finds no
  // handler leaves a warning in the log.
  Tweens::MoveBy(box->transform(), {0, 20, 0}, kFourFrames)
      .OnCompleteMessage(controller, "NoSuchOperation");
  // Has to exist before the fourth frame, the one on which both tweens complete and the warning is
  // logged.
  LogCapture log;
  Frames(4);
  EXPECT_THAT(calls, ElementsAre("OnOpenComplete"));
  EXPECT_TRUE(log.Contains(LogLevel::kWarning, "NoSuchOperation"));
}

TEST_F(TweenTest, TimeScaleZeroPausesScaledTweensOnly) {
  float scaled = 0, unscaled = 0;
  tweens().Value(0, 8, 8 * kFrame, [&](float v) { scaled = v; }).SetEase(Ease::kLinear);
  tweens()
      .Value(0, 8, 8 * kFrame, [&](float v) { unscaled = v; })
      .SetEase(Ease::kLinear)
      .SetUnscaledTime();
  Frames(2);
  // From here on only unscaled time moves: three more frames take the unscaled value from 2 to 5
  // and leave the scaled one at 2. Restoring the scale continues the scaled tween from there, so
  // the pause causes no jump.
  engine_.time().SetTimeScale(0);
  Frames(3);
  EXPECT_FLOAT_EQ(scaled, 2);
  EXPECT_FLOAT_EQ(unscaled, 5);
  engine_.time().SetTimeScale(1);
  Frames(1);
  EXPECT_FLOAT_EQ(scaled, 3);
}

TEST_F(TweenTest, TransformTweensReadTheirStartWhenTheyBegin) {
  GameObject* parent = GameObject::Create("parent");
  // A scale of 2 makes local and world positions differ, so the world-space Move further down
  // cannot pass by writing its target as a local position.
  parent->transform().SetLocalScale({2, 2, 1});
  GameObject* box = GameObject::Create("box", &parent->transform());
  box->transform().SetLocalPosition({1, 1, 1});
  Tweens::MoveBy(box->transform(), {0, 40, 0}, kFourFrames)
      .SetEase(Ease::kLinear)
      .SetDelay(2 * kFrame);
  Frames(1);
  box->transform().SetLocalPosition({5, 1, 1});  // moved during the delay
  // With the first frame this makes six: two of delay and four of movement. The start is read
  // after the delay, so x keeps the 5 set meanwhile and y ends at 1 + 40 = 41.
  Frames(5);
  EXPECT_EQ(box->transform().local_position(), (Vector3{5, 41, 1}));

  Tweens::Move(box->transform(), {10, 10, 1}, kFourFrames);
  // ScaleBy multiplies: 1 becomes 1.2, and the factor 1 leaves z as it was. Adding would have
  // taken z to 2. It runs beside the Move on the same transform without disturbing it.
  Tweens::ScaleBy(box->transform(), {1.2f, 1.2f, 1}, kFourFrames);
  Frames(4);
  EXPECT_NEAR(box->transform().position().x, 10, 1e-4f);
  EXPECT_NEAR(box->transform().position().y, 10, 1e-4f);
  EXPECT_NEAR(box->transform().local_scale().x, 1.2f, 1e-6f);
  EXPECT_EQ(box->transform().local_scale().z, 1);
}

TEST_F(TweenTest, ShakeStaysWithinItsStrengthAndEndsWhereItBegan) {
  GameObject* box = GameObject::Create("box");
  // A start other than zero shows that the shake is an offset around the current rotation and
  // returns to it.
  box->transform().SetLocalRotation(10);
  int passes = 0;
  float widest = 0;
  Tweens::ShakeRotation(box->transform(), 3, 16 * kFrame)
      .SetLoops(2)
      .OnStep([&] { widest = std::max(widest, std::abs(box->transform().local_rotation() - 10)); })
      .OnLoop([&] { ++passes; });
  Frames(16);
  EXPECT_EQ(passes, 1);
  EXPECT_NEAR(box->transform().local_rotation(), 10, 1e-4f);
  // Without a lower bound a shake that never moved would pass; the upper bound is the strength
  // given to ShakeRotation.
  EXPECT_GT(widest, 1.0f);
  EXPECT_LE(widest, 3.0f);
  Frames(16);
  EXPECT_EQ(passes, 2);
}

// Each step's offset comes from the engine's seeded generator and dies out
// over the pass.
TEST_F(TweenTest, ShakeDrawsItsNoiseFromTheSeededEngineGenerator) {
  GameObject* box = GameObject::Create("box");
  // Reseeds the generator and resets the rotation before each shake, so two runs differ only in
  // their seed. The shake finishes within the 16 frames, so its reference to the local offsets is
  // not used after the return.
  auto run = [&](uint64_t seed) {
    engine_.random().Seed(seed);
    box->transform().SetLocalRotation(30);
    std::vector<float> offsets;
    Tweens::ShakeRotation(box->transform(), 4, 16 * kFrame).OnStep([&] {
      offsets.push_back(box->transform().local_rotation() - 30);
    });
    Frames(16);
    return offsets;
  };
  const std::vector<float> first = run(7);
  // Stops the test here if steps are missing, since back() below needs a vector that is not empty.
  ASSERT_EQ(first.size(), 16u);
  for (size_t k = 0; k < first.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k + 1));
    float progress = static_cast<float>(k + 1) / 16.0f;
    // The allowed offset shrinks in a straight line from the strength to zero: after step 8 of 16
    // it is 4 * 0.5 = 2. The small margin absorbs float rounding from adding and subtracting the
    // start rotation.
    EXPECT_LE(std::abs(first[k]), 4 * (1 - progress) + 1e-4f);
  }
  EXPECT_FLOAT_EQ(first.back(), 0) << "the pass ends at the start rotation";
  EXPECT_EQ(run(7), first) << "same seed, same shake";
  EXPECT_NE(run(8), first);
}

// An endless loop's completion runs at the end of every pass (the delay only
// before the first), so it can reset what the pass did; an endless yoyo never
// completes.
TEST_F(TweenTest, EndlessLoopsCompleteEveryPassButYoyosNever) {
  struct Case {
    const char* name;
    LoopType type;
    std::vector<int> completion_frames;
  };
  // 3 s delay then 2 s passes at 32 frames a second.
  const Case cases[] = {
      {"restart", LoopType::kRestart, {160, 224, 288}},
      {"incremental", LoopType::kIncremental, {160, 224, 288}},
      {"yoyo", LoopType::kYoyo, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* box = GameObject::Create("box");
    GameObject* owner = GameObject::Create("owner");
    int frame = 0;
    std::vector<int> messages, callbacks, loops;
    MessageHandlers::On(*owner).Register("SpringUpdate", [&](int) { messages.push_back(frame); });
    Tweens::MoveBy(box->transform(), {0, 10, 0}, 2.0f)
        .SetDelay(3.0f)
        .SetLoops(kInfiniteLoops, c.type)
        .OnLoop([&] { loops.push_back(frame); })
        .OnComplete([&] { callbacks.push_back(frame); })
        .OnCompleteMessage(owner, "SpringUpdate");
    for (frame = 1; frame <= 300; ++frame) engine_.Tick(kFrame);
    // Pass ends are reported for all three loop types; what sets the yoyo apart is that neither
    // its completion callback nor its message runs.
    EXPECT_THAT(loops, ElementsAre(160, 224, 288));
    EXPECT_THAT(messages, ElementsAreArray(c.completion_frames));
    EXPECT_THAT(callbacks, ElementsAreArray(c.completion_frames));
    // A completion does not finish an endless loop: the tween is still active, and has to be
    // killed before this iteration's vectors go.
    EXPECT_TRUE(tweens().IsTweening(box));
    tweens().KillAll();
  }
}

// Staggered box tweens (opening, then closing): each completion rides on the
// last box's last tween and lands on the first frame at or past its time, and
// every eased move ends exactly on its target.
TEST_F(TweenTest, StaggeredDelaysEndOnTheirFramesAndExactlyOnTarget) {
  struct Move {
    bool lid;
    float by;
    Ease ease;
    float delay;  // before box i's stagger of 0.08 i
    float duration;
  };
  struct Phase {
    const char* name;
    std::vector<Move> moves;  // the completion rides on the last one
    float lid_y, prize_y;     // where they end
  };
  // In both phases the last move of box 5 ends at 1.9 s: 1.0 + 0.4 + 0.5 for the opening prize and
  // 1.2 + 0.4 + 0.3 for the closing lid.
  const Phase phases[] = {
      {"open",
       {{true, 40, Ease::kOutElastic, 1.0f, 1.5f}, {false, 20, Ease::kOutBack, 1.0f, 0.5f}},
       40,
       20},
      {"close",
       {{false, -20, Ease::kInBack, 1.0f, 0.2f}, {true, -40, Ease::kInBack, 1.2f, 0.3f}},
       0,
       0},
  };
  constexpr int kBoxes = 6;
  // Shared by both phases. Closing moves by -40 and -20 from wherever opening left the objects, so
  // it ends at 0 only if opening ended exactly on 40 and 20.
  std::vector<GameObject*> lids, prizes;
  for (int i = 0; i < kBoxes; ++i) {
    lids.push_back(GameObject::Create("lid"));
    prizes.push_back(GameObject::Create("prize"));
  }
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.name);
    int frame = 0, completed_at = 0;
    for (int i = 0; i < kBoxes; ++i) {
      for (size_t m = 0; m < phase.moves.size(); ++m) {
        const Move& move = phase.moves[m];
        GameObject* object =
            move.lid ? lids[static_cast<size_t>(i)] : prizes[static_cast<size_t>(i)];
        Tween t = Tweens::MoveBy(object->transform(), {0, move.by, 0}, move.duration)
                      .SetEase(move.ease)
                      .SetDelay(move.delay + 0.08f * static_cast<float>(i));
        // In the opening phase this is not the tween that ends last. The lid of the same box runs
        // on until 2.9 s.
        if (i == kBoxes - 1 && m + 1 == phase.moves.size()) {
          t.OnComplete([&] { completed_at = frame; });
        }
      }
    }
    // Covers the longest tween, the last lid at 2.9 s, which ends on frame 93.
    for (frame = 1; frame <= 100; ++frame) engine_.Tick(kFrame);
    EXPECT_EQ(completed_at, 61) << "1.9 s is frame 60.8";
    EXPECT_EQ(tweens().active_count(), 0u) << "every pass reached its end";
    for (int i = 0; i < kBoxes; ++i) {
      // Compared exactly, without a tolerance, even after the elastic and back eases, which
      // overshoot on the way.
      EXPECT_EQ(lids[static_cast<size_t>(i)]->transform().local_position().y, phase.lid_y);
      EXPECT_EQ(prizes[static_cast<size_t>(i)]->transform().local_position().y, phase.prize_y);
    }
  }
}

TEST_F(TweenTest, TweenStartedInACallbackRunsFromTheNextUpdate) {
  std::vector<float> second;
  tweens().Value(0, 1, kFrame, nullptr).OnComplete([&] {
    tweens().Value(0, 4, kFourFrames, [&](float v) { second.push_back(v); }).SetEase(Ease::kLinear);
  });
  Frames(1);
  // The inner tween was created during this tick and must not be advanced by it; its first step
  // belongs to the next frame.
  EXPECT_TRUE(second.empty());
  Frames(1);
  EXPECT_THAT(second, ElementsAre(1));
}

// The last step sets the end value itself: a + (b - a) * 1 misses b in single precision.
TEST_F(TweenTest, EveryTweenEndsExactlyOnItsEndValue) {
  struct Case {
    float from, to;
    Ease ease;
    float duration;
  };
  // The fourth case shows the loss best: near 1e7 floats are 1 apart, so -0.3 - 1e7 rounds to
  // -1e7, and adding 1e7 back gives 0 instead of -0.3.
  const Case cases[] = {
      {0.7f, 0.1f, Ease::kLinear, 0.3f},      {-387.0f, 12.3f, Ease::kOutQuad, 0.5f},
      {0.1f, 0.7f, Ease::kOutBack, 1.0f / 3}, {1e7f, -0.3f, Ease::kInOutSine, 0.25f},
      {0.3f, 0.9f, Ease::kOutElastic, 0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    float value = 0;
    Vector3 vector;
    Color color;
    tweens().Value(c.from, c.to, c.duration, [&](float v) { value = v; }).SetEase(c.ease);
    // The y component runs the other way, from c.to to c.from, so each case is tried in both
    // directions.
    tweens()
        .Value(Vector3{c.from, c.to, c.from}, Vector3{c.to, c.from, c.to}, c.duration,
               [&](Vector3 v) { vector = v; })
        .SetEase(c.ease);
    tweens()
        .Value(Color{c.from, c.from, c.from, c.from}, Color{c.to, c.to, c.to, c.to}, c.duration,
               [&](Color v) { color = v; })
        .SetEase(c.ease);
    GameObject* box = GameObject::Create("box");
    box->transform().SetLocalPosition({c.from, c.from, 0});
    Tweens::MoveLocal(box->transform(), {c.to, c.to, 0}, c.duration).SetEase(c.ease);
    float back = 0;
    tweens()
        .Value(c.from, c.to, c.duration, [&](float v) { back = v; })
        .SetLoops(2, LoopType::kYoyo)
        .SetEase(c.ease);
    // Enough for the longest case: 0.7 s is 22.4 frames and its two yoyo passes 44.8. No tween is
    // left to write into this iteration's locals afterwards.
    Frames(70);
    EXPECT_EQ(value, c.to);
    EXPECT_EQ(vector.x, c.to);
    EXPECT_EQ(vector.y, c.from);
    EXPECT_EQ(color.a, c.to);
    EXPECT_EQ(box->transform().local_position().x, c.to);
    EXPECT_EQ(back, c.from) << "a yoyo ends where it began";
  }
}

// A routine starts a tween and a wait of the same length together (as the side games'
// sequences do): both end in the same frame, at any frame rate.
TEST(TweenClockTest, TweenAndWaitOfTheSameLengthEndInTheSameFrame) {
  const float rates[] = {32, 50, 60, 30, 144, 25};
  // Many pairs do not fall on a whole frame, such as 0.3 s at 32 frames a second, which is 9.6
  // frames. Both clocks then have to round to the same frame.
  const float lengths[] = {0.5f, 1.0f, 0.3f, 1.7f, 0.05f, 2.35f};
  struct Host : Component {};
  for (float rate : rates) {
    for (float length : lengths) {
      for (bool unscaled : {false, true}) {
        SCOPED_TRACE(std::to_string(rate) + " fps, " + std::to_string(length) + " s" +
                     (unscaled ? " unscaled" : ""));
        Engine engine;
        Host* host = GameObject::Create("host")->AddComponent<Host>();
        uint64_t tween_frame = 0, wait_frame = 0;
        // The inputs are passed as parameters because a coroutine copies those into its own frame,
        // while a lambda's captures stay in the lambda object. The pointers lead to locals that
        // outlive the routine's run.
        struct Sequence {
          static Routine Run(float length, bool unscaled, uint64_t* tween_frame,
                             uint64_t* wait_frame) {
            co_await NextFrame();  // start inside a frame, in the routine phase
            Tweens::Value(0, 1, length, nullptr)
                .SetUnscaledTime(unscaled)
                .OnComplete(
                    [tween_frame] { *tween_frame = Engine::Current().time().frame_count(); });
            if (unscaled) {
              co_await WaitForSecondsRealtime(length);
            } else {
              co_await WaitForSeconds(length);
            }
            *wait_frame = Engine::Current().time().frame_count();
          }
        };
        host->StartRoutine(Sequence::Run(length, unscaled, &tween_frame, &wait_frame));
        // Zero means not ended yet. The limit keeps a lost completion from looping forever and is
        // well above the longest case, 2.35 s at 144 frames a second, about 339 frames.
        for (int i = 0; i < 1000 && (!tween_frame || !wait_frame); ++i) engine.Tick(1 / rate);
        // Checked first because two zeros would also count as equal below.
        EXPECT_NE(wait_frame, 0u);
        EXPECT_EQ(tween_frame, wait_frame);
      }
    }
  }
}

TEST_F(TweenTest, PausedTimeDoesNotCount) {
  std::vector<float> values;
  Tween t = tweens()
                .Value(0, 4, kFourFrames, [&](float v) { values.push_back(v); })
                .SetEase(Ease::kLinear);
  Frames(1);
  t.Pause();
  Frames(3);
  // One frame had played before the pause, and the three paused ones add nothing. After Play,
  // three more frames finish the remaining values without skipping any.
  EXPECT_FLOAT_EQ(t.elapsed(), kFrame);
  t.Play();
  Frames(3);
  EXPECT_THAT(values, ElementsAre(1, 2, 3, 4));
}

// A callback that throws ends its own tween; the others and the frames go on.
TEST_F(TweenTest, ThrowingCallbackEndsOnlyItsTween) {
  LogCapture log;
  std::vector<float> other;
  int steps = 0;
  Tween bad = tweens()
                  .Value(0, 1, kFourFrames,
                         [&](float) {
                           // Thrown on the second of four steps. Were the tween to survive, the
                           // count would go on past 2.
                           if (++steps == 2) throw std::runtime_error("boom");
                         })
                  .SetId("bad");
  tweens().Value(0, 4, kFourFrames, [&](float v) { other.push_back(v); }).SetEase(Ease::kLinear);
  Frames(5);
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(bad.is_active());
  // This tween was added after the failing one and still gets all four steps, so the exception
  // does not cut the frame's update short.
  EXPECT_THAT(other, ElementsAre(1, 2, 3, 4));
  EXPECT_TRUE(log.Contains(LogLevel::kError, "Tween \"bad\" failed: boom"));
  // The tick that met the exception has to leave the engine's in-frame mark cleared, as a normal
  // one does.
  EXPECT_FALSE(engine_.in_frame());
}

TEST_F(TweenTest, FadeActsThroughTheAlphaTargetAndDiesWithItsOwner) {
  struct Fader : Component {
    float alpha = 1;
  };
  GameObject* panel = GameObject::Create("panel");
  Fader* fader = panel->AddComponent<Fader>();
  // The last argument names the component behind the two callbacks. They hold a bare pointer to
  // it, so a fade must not call them once it is destroyed.
  AlphaTarget target([fader] { return fader->alpha; }, [fader](float a) { fader->alpha = a; },
                     fader);
  Tweens::Fade(panel, target, 0, kFourFrames).SetEase(Ease::kLinear);
  Frames(2);
  EXPECT_FLOAT_EQ(fader->alpha, 0.5f);
  Frames(2);
  EXPECT_FLOAT_EQ(fader->alpha, 0);

  Tween t = Tweens::Fade(panel, target, 1, kFourFrames);
  Frames(1);
  // Destroys just the component. The panel given to Fade lives on, so the tween has to end through
  // the alpha target's owner.
  GameObject::Destroy(fader);
  EXPECT_FALSE(t.is_active());
}

}  // namespace
}  // namespace engine
