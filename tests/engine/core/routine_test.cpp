/*
 * Exercises coroutines that belong to a component: each runs at once to its first wait, and engine
 * ticks then resume it between Update and LateUpdate, or after rendering if it waits for the end
 * of the frame. Small routines write to a journal, and a Sentinel among their locals shows when
 * the coroutine's frame is destroyed. The tests cover resume order, nesting, exceptions, waits on
 * time and conditions, and the ways in which a routine is stopped by hand or through its owner. A
 * last test frees many objects in one tick and checks the order of the rest.
 */
#include "engine/routine/routine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "tests/engine/core/recorder.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;
constexpr float kStep = 1.0f / 32.0f;

// Notes its own destruction: shows when a routine's locals die.
struct Sentinel {
  explicit Sentinel(Journal* journal, std::string name) : journal(journal), name(std::move(name)) {}
  ~Sentinel() { journal->push_back(name + " freed"); }
  Journal* journal;
  std::string name;
};

// Owns routines and writes no hooks itself, so the journal holds only what the routines do.
class Host : public Component {};

// Takes name by value so that the coroutine keeps its own copy; a reference to the caller's
// temporary would dangle after the first wait. With frames = 2 it writes "a0" at the start, "a1"
// on the first resume and "a end" on the second.
Routine CountFrames(Journal* journal, std::string name, int frames) {
  for (int i = 0; i < frames; ++i) {
    journal->push_back(name + std::to_string(i));
    co_await NextFrame();
  }
  journal->push_back(name + " end");
}

// Never finishes by itself, so "local freed" can only come from the routine being destroyed while
// it waits.
Routine HoldSentinel(Journal* journal) {
  Sentinel local(journal, "local");
  journal->push_back("started");
  for (;;) co_await NextFrame();
}

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    object = GameObject::Create("Host");
    host = object->AddComponent<Host>();
  }
  void Frame(const char* label) {
    // Written before the tick, so the entries up to the next label belong to this frame.
    journal.push_back(label);
    engine.Tick(kStep);
  }

  Journal journal;  // outlives the engine: teardown hooks write to it
  Engine engine;
  GameObject* object = nullptr;
  Host* host = nullptr;
};

TEST_F(RoutineTest, RunsAtOnceToFirstWaitThenOncePerFrameInStartOrder) {
  host->StartRoutine(CountFrames(&journal, "a", 2));
  host->StartRoutine(CountFrames(&journal, "b", 2));
  journal.push_back("|");
  Frame("f1");
  Frame("f2");
  Frame("f3");
  // The first steps come before "|", inside StartRoutine. By f3 both routines have ended and
  // nothing is resumed.
  EXPECT_EQ(journal, (Journal{"a0", "b0", "|", "f1", "a1", "b1", "f2", "a end", "b end", "f3"}));
}

Routine StartsAnother(Journal* journal, Host* host) {
  journal->push_back("outer0");
  co_await NextFrame();
  journal->push_back("outer1");
  // Runs inner's first step nested in this one, so "inner0" comes before "late1". Although inner
  // joins while the others are being resumed, it must wait for f2, where it comes last as the
  // newest.
  host->StartRoutine(CountFrames(journal, "inner", 2));
  co_await NextFrame();
  journal->push_back("outer2");
}

TEST_F(RoutineTest, RoutineStartedDuringResumeLoopRunsAtOnceAndWaitsForNextFrame) {
  host->StartRoutine(StartsAnother(&journal, host));
  host->StartRoutine(CountFrames(&journal, "late", 3));
  Frame("f1");
  Frame("f2");
  EXPECT_EQ(journal, (Journal{"outer0", "late0", "f1", "outer1", "inner0", "late1", "f2", "outer2",
                              "late2", "inner1"}));
}

TEST_F(RoutineTest, StartedFromUpdateIsNotResumedAgainThatFrame) {
  testing::Recorder* recorder = object->AddComponent<testing::Recorder>(&journal, "R");
  // Gets Start out of the way, so the next frames hold only the repeating hooks.
  engine.Tick(kStep);
  journal.clear();
  bool started = false;
  recorder->on_update = [&] {
    if (started) return;
    started = true;
    // Update comes before the point where routines are resumed. The new routine has already taken
    // its first step, so it must be skipped this frame; otherwise "r1" would follow "r0" directly.
    recorder->StartRoutine(CountFrames(&journal, "r", 2));
  };
  engine.Tick(kStep);
  engine.Tick(kStep);
  EXPECT_EQ(journal, (Journal{"R.Update", "r0", "R.LateUpdate", "R.Update", "r1", "R.LateUpdate"}));
}

struct OwnerEndCase {
  const char* name;
  // A plain function pointer, so the table's lambdas cannot capture; each gets the object and the
  // component to act on.
  void (*end)(GameObject* object, Host* host);
  bool stops;
};

class RoutineOwnerTest : public ::testing::TestWithParam<OwnerEndCase> {};

TEST_P(RoutineOwnerTest, DiesWithOwnerAndFreesLocalsAtOnce) {
  Journal journal;  // outlives the engine: teardown hooks write to it
  Engine engine;
  GameObject* parent = GameObject::Create("Parent");
  GameObject* object = GameObject::Create("Host", &parent->transform());
  Host* host = object->AddComponent<Host>();
  // Leaves "started" as the last journal entry, which is what the non-stopping case still finds
  // there.
  RoutineHandle handle = host->StartRoutine(HoldSentinel(&journal));
  engine.Tick(kStep);
  ASSERT_TRUE(handle.is_running());

  GetParam().end(object, host);
  EXPECT_EQ(!handle.is_running(), GetParam().stops);
  // Checked before another tick: the locals have to be freed inside the call that ended the
  // routine, not at the end of the frame.
  EXPECT_EQ(journal.back() == "local freed", GetParam().stops);
  engine.Tick(kStep);
  // The outcome must hold after a frame too, so a surviving routine is still being resumed.
  EXPECT_EQ(!handle.is_running(), GetParam().stops);
}

// Disabling the component alone is the one case that keeps the routine going. Deactivating the
// object or its parent ends it for good.
const OwnerEndCase kOwnerEnds[] = {
    {"DestroyObject", [](GameObject* o, Host*) { GameObject::Destroy(o); }, true},
    {"DestroyComponent", [](GameObject*, Host* h) { GameObject::Destroy(h); }, true},
    {"DestroyParent",
     [](GameObject* o, Host*) { GameObject::Destroy(&o->transform().parent()->game_object()); },
     true},
    {"DeactivateObject", [](GameObject* o, Host*) { o->SetActive(false); }, true},
    {"DeactivateParent",
     [](GameObject* o, Host*) { o->transform().parent()->game_object().SetActive(false); }, true},
    {"StopAllRoutines", [](GameObject*, Host* h) { h->StopAllRoutines(); }, true},
    {"DisableComponentOnly", [](GameObject*, Host* h) { h->SetEnabled(false); }, false},
};

INSTANTIATE_TEST_SUITE_P(Table, RoutineOwnerTest, ::testing::ValuesIn(kOwnerEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, NotStartedOnInactiveObject) {
  LogCapture capture;
  object->SetActive(false);
  RoutineHandle handle = host->StartRoutine(HoldSentinel(&journal));
  EXPECT_FALSE(handle.is_running());
  // The body was never entered, so its Sentinel was never built and leaves no "freed" entry
  // either.
  EXPECT_TRUE(journal.empty());  // never ran
  EXPECT_EQ(capture.Count(LogLevel::kWarning), 1u);
}

Routine Child(Journal* journal) {
  Sentinel local(journal, "child local");
  journal->push_back("child0");
  co_await NextFrame();
  journal->push_back("child1");
  co_await NextFrame();
  journal->push_back("child end");
}

Routine Parent(Journal* journal) {
  journal->push_back("parent0");
  // The child runs to its first wait within the parent's own step, so "child0" follows "parent0"
  // with no frame between them.
  co_await Child(journal);
  journal->push_back("parent after child");
  co_await NextFrame();
  journal->push_back("parent end");
}

TEST_F(RoutineTest, NestedRoutineRunsToCompletionBeforeParentContinues) {
  RoutineHandle handle = host->StartRoutine(Parent(&journal));
  Frame("f1");
  Frame("f2");
  Frame("f3");
  // In f2 the child ends, its locals are freed and the parent goes on, in that order and all
  // within one resume.
  EXPECT_EQ(journal, (Journal{"parent0", "child0", "f1", "child1", "f2", "child end",
                              "child local freed", "parent after child", "f3", "parent end"}));
  EXPECT_FALSE(handle.is_running());
}

TEST_F(RoutineTest, StoppingParentFreesNestedChildLocals) {
  RoutineHandle handle = host->StartRoutine(Parent(&journal));
  Frame("f1");
  // The handle names the outer routine only. The child is waiting inside it at this point and has
  // to be destroyed with it.
  host->StopRoutine(handle);
  EXPECT_EQ(journal.back(), "child local freed");
  EXPECT_FALSE(handle.is_running());
}

Routine Throws(Journal* journal) {
  journal->push_back("throw soon");
  co_await NextFrame();
  // Thrown after a wait, so the exception comes out of a resume by the engine and not out of
  // StartRoutine.
  throw std::runtime_error("boom");
}

Routine CatchesChild(Journal* journal) {
  try {
    // The child's exception is rethrown at this co_await, where an ordinary catch can take it.
    co_await Throws(journal);
  } catch (const std::exception& e) {
    journal->push_back(std::string("caught ") + e.what());
  }
  co_await NextFrame();
  journal->push_back("survivor end");
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineAndIsLogged) {
  LogCapture capture;
  // Started first, so it throws before the other routine has had its turn in f1. The other must
  // still be resumed in that frame.
  RoutineHandle failing = host->StartRoutine(Throws(&journal));
  RoutineHandle other = host->StartRoutine(CountFrames(&journal, "other", 3));
  Frame("f1");
  EXPECT_FALSE(failing.is_running());
  EXPECT_TRUE(other.is_running());
  EXPECT_TRUE(capture.Contains(LogLevel::kError, "boom"));
  // The logged error also names the object that owned the routine.
  EXPECT_TRUE(capture.Contains(LogLevel::kError, "Host"));
  Frame("f2");
  Frame("f3");
  EXPECT_EQ(journal.back(), "other end");
}

TEST_F(RoutineTest, ExceptionOfNestedRoutineReachesTheAwaiter) {
  LogCapture capture;
  host->StartRoutine(CatchesChild(&journal));
  Frame("f1");
  Frame("f2");
  EXPECT_EQ(journal, (Journal{"throw soon", "f1", "caught boom", "f2", "survivor end"}));
  // The awaiter caught the exception, so it does not count as a failure of the routine.
  EXPECT_EQ(capture.Count(LogLevel::kError), 0u);
}

Routine WaitsSeconds(Journal* journal, float seconds, bool realtime) {
  if (realtime) {
    co_await WaitForSecondsRealtime(seconds);
  } else {
    co_await WaitForSeconds(seconds);
  }
  journal->push_back("waited");
}

TEST_F(RoutineTest, ScaledSecondsStopWhileTimeScaleIsZeroRealtimeDoesNot) {
  Journal scaled, unscaled;
  RoutineHandle a = host->StartRoutine(WaitsSeconds(&scaled, 0.1f, false));
  RoutineHandle b = host->StartRoutine(WaitsSeconds(&unscaled, 0.1f, true));
  // Ten ticks at scale 0 add up to 10/32 = 0.3125 s of real time but none of scaled time, so only
  // the realtime wait of 0.1 s runs out.
  engine.time().SetTimeScale(0);
  for (int i = 0; i < 10; ++i) engine.Tick(kStep);
  EXPECT_TRUE(scaled.empty());
  EXPECT_EQ(unscaled, (Journal{"waited"}));
  engine.time().SetTimeScale(1);
  for (int i = 0; i < 3; ++i) engine.Tick(kStep);
  EXPECT_TRUE(scaled.empty());  // 3/32 s < 0.1 s
  // The fourth step brings scaled time to 4/32 = 0.125 s, past the 0.1 s.
  engine.Tick(kStep);
  EXPECT_EQ(scaled, (Journal{"waited"}));
}

Routine WaitsUntil(Journal* journal, const bool* flag) {
  // The flag is read through a pointer, so each check sees the test's current value.
  co_await WaitUntil([flag] { return *flag; });
  journal->push_back("until");
  co_await WaitWhile([flag] { return *flag; });
  journal->push_back("while");
}

TEST_F(RoutineTest, WaitUntilIsCheckedAtOnceThenEachFrame) {
  bool flag = true;
  host->StartRoutine(WaitsUntil(&journal, &flag));
  EXPECT_EQ(journal, (Journal{"until"}));  // already true: no frame lost
  Frame("f1");
  // During f1 the flag was still true, so WaitWhile held the routine. The change is noticed at the
  // next check, in f2.
  flag = false;
  Frame("f2");
  EXPECT_EQ(journal, (Journal{"until", "f1", "f2", "while"}));
}

Routine EndOfFrameThenNext(Journal* journal) {
  co_await WaitForEndOfFrame();
  journal->push_back("end of frame");
  // Awaited at the end of a frame, this resumes at the usual place in the next one, between Update
  // and LateUpdate, and not at its end.
  co_await NextFrame();
  journal->push_back("next");
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateAndRenderInSameFrame) {
  object->AddComponent<testing::Recorder>(&journal, "R");
  // Gives the render phase an entry of its own, so the end-of-frame resume can be placed after it.
  engine.AddSystem(FramePhase::kRender, [this] { journal.push_back("render"); });
  engine.Tick(kStep);
  journal.clear();
  host->StartRoutine(EndOfFrameThenNext(&journal));
  engine.Tick(kStep);
  EXPECT_EQ(journal, (Journal{"R.Update", "R.LateUpdate", "render", "end of frame"}));
  journal.clear();
  engine.Tick(kStep);
  EXPECT_EQ(journal, (Journal{"R.Update", "next", "R.LateUpdate", "render"}));
}

// Takes the handle by pointer because StartRoutine returns it only after the first step has run.
// The pointer is read after NextFrame, when the test has stored the handle.
Routine StopsItself(Journal* journal, Host* host, RoutineHandle* self) {
  Sentinel local(journal, "local");
  co_await NextFrame();
  // The coroutine is running and cannot be destroyed under its own feet. The stop is only noted
  // here and carried out at the co_await below, which frees local and never returns.
  host->StopRoutine(*self);
  journal->push_back("still runs to its wait");
  co_await NextFrame();
  journal->push_back("never");
}

TEST_F(RoutineTest, StopFromInsideEndsAtItsNextWait) {
  RoutineHandle handle;
  handle = host->StartRoutine(StopsItself(&journal, host, &handle));
  Frame("f1");
  Frame("f2");
  EXPECT_EQ(journal, (Journal{"f1", "still runs to its wait", "local freed", "f2"}));
}

class PollOnce : public PollAwaiter {
 public:
  explicit PollOnce(int* polls, int ready_after) : polls_(polls), ready_after_(ready_after) {}
  // Counts first and then compares: with ready_after 2, the first and second calls give false and
  // the third gives true.
  bool IsReady() override { return ++*polls_ > ready_after_; }

 private:
  // Points to the test's counter, since the awaiter itself lives inside the coroutine.
  int* polls_;
  int ready_after_;
};

Routine AwaitsPoll(Journal* journal, int* polls) {
  co_await PollOnce(polls, 2);
  journal->push_back("polled");
}

TEST_F(RoutineTest, PollAwaiterIsAskedAtAwaitThenOncePerFrame) {
  int polls = 0;
  host->StartRoutine(AwaitsPoll(&journal, &polls));
  // The first question comes inside StartRoutine. The ticks then ask once each, and the third
  // answer lets the routine go on in that same frame.
  EXPECT_EQ(polls, 1);
  engine.Tick(kStep);
  EXPECT_EQ(polls, 2);
  EXPECT_TRUE(journal.empty());
  engine.Tick(kStep);
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(journal, (Journal{"polled"}));
}

Routine DestroysOwnObject(Journal* journal, Component* host, bool* freed_after_frame) {
  Sentinel local(journal, "local");
  co_await NextFrame();
  GameObject::Destroy(&host->game_object());
  // The destroyed flag is set at once, while host can still be used because its memory lasts until
  // the end of the frame.
  journal->push_back(host->is_destroyed() ? "destroyed flag set" : "not yet");
  co_await NextFrame();
  *freed_after_frame = false;
  journal->push_back("never");
}

TEST(RoutineDestroy, DestroyRequestedFromInsideOwnRoutine) {
  Journal journal;  // outlives the engine: teardown hooks write to it
  Engine engine;
  bool freed = false;
  // Passed to the routine, which would clear it if it ever got past its second wait.
  bool never = true;
  GameObject* object = GameObject::Create("Self");
  testing::Recorder* recorder = object->AddComponent<testing::Recorder>(&journal);
  recorder->freed_flag = &freed;
  Ref<GameObject> ref(object);
  Ref<testing::Recorder> recorder_ref(recorder);
  engine.Tick(kStep);
  recorder->StartRoutine(DestroysOwnObject(&journal, recorder, &never));
  journal.clear();

  engine.Tick(kStep);  // the routine destroys its object during this frame
  // Self.Update runs before the routine. The routine then ends at its next wait and frees its
  // local, and the object's hooks follow at the end of the frame, without a LateUpdate.
  EXPECT_EQ(journal, (Journal{"Self.Update", "destroyed flag set", "local freed", "Self.OnDisable",
                              "Self.OnDestroy"}));
  EXPECT_TRUE(freed);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(recorder_ref);
  EXPECT_TRUE(never);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

Routine WaitsOnThrowingCondition(Journal* journal, int* calls) {
  Sentinel local(journal, "local");
  co_await WaitUntil([calls]() -> bool {
    // The first call, made at the await, returns false so that the routine waits. The second comes
    // from the tick and throws outside the routine's own code.
    if (++*calls > 1) throw std::runtime_error("condition broke");
    return false;
  });
  journal->push_back("never");
}

TEST(RoutineWait, ThrowingConditionEndsThatRoutineAndIsLogged) {
  Journal journal;
  Engine engine;
  LogCapture capture;
  int calls = 0;
  Host* host = GameObject::Create("Waiter")->AddComponent<Host>();
  RoutineHandle handle = host->StartRoutine(WaitsOnThrowingCondition(&journal, &calls));
  engine.Tick(1.0f / 32);
  EXPECT_FALSE(handle.is_running());
  EXPECT_EQ(journal, (Journal{"local freed"}));
  EXPECT_TRUE(capture.Contains(LogLevel::kError, "condition broke"));
  engine.Tick(1.0f / 32);
  // Still 2 after another frame: the ended routine's condition is not asked again.
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

Routine HoldNamed(Journal* journal, std::string name) {
  Sentinel local(journal, name);
  for (;;) co_await NextFrame();
}

// Routines are found by owner, not by a scan: stopping one owner's must stop exactly its
// routines (in start order), however the others were started, stopped and interleaved.
TEST(RoutineOwners, StoppingAnOwnerStopsExactlyItsRoutinesInStartOrder) {
  Journal journal;
  Engine engine;
  std::vector<Host*> hosts;
  for (int i = 0; i < 3; ++i) hosts.push_back(GameObject::Create("h")->AddComponent<Host>());
  std::vector<RoutineHandle> handles;
  for (int round = 0; round < 3; ++round) {
    for (int h = 0; h < 3; ++h) {
      // Started round by round, so the owners are interleaved and the handle of host h in a given
      // round sits at round * 3 + h. The names are "host.round".
      handles.push_back(hosts[static_cast<size_t>(h)]->StartRoutine(
          HoldNamed(&journal, std::to_string(h) + "." + std::to_string(round))));
    }
  }
  engine.Tick(kStep);
  // Index 4 is 1 * 3 + 1, so this is "1.1". It leaves a gap between the host's first and third
  // routine before the host itself is destroyed.
  hosts[1]->StopRoutine(handles[4]);  // host 1's second
  EXPECT_EQ(journal, Journal({"1.1 freed"}));
  journal.clear();

  GameObject::Destroy(&hosts[1]->game_object());
  EXPECT_EQ(journal, Journal({"1.0 freed", "1.2 freed"}));
  EXPECT_EQ(engine.routines().CountOwnedBy(hosts[0]), 3u);
  EXPECT_EQ(engine.routines().CountOwnedBy(hosts[2]), 3u);
  // Nine started, one stopped by handle and two with their owner, which leaves 6.
  EXPECT_EQ(engine.routines().live_count(), 6u);
  journal.clear();

  hosts[2]->game_object().SetActive(false);
  EXPECT_EQ(journal, Journal({"2.0 freed", "2.1 freed", "2.2 freed"}));
  EXPECT_EQ(engine.routines().CountOwnedBy(hosts[2]), 0u);
  hosts[2]->game_object().SetActive(true);
  // The host can own routines again after reactivation, and the three stopped before do not come
  // back.
  handles.push_back(hosts[2]->StartRoutine(HoldNamed(&journal, "2.3")));
  EXPECT_EQ(engine.routines().CountOwnedBy(hosts[2]), 1u);
  engine.Tick(kStep);
  EXPECT_TRUE(handles[0].is_running());
  EXPECT_FALSE(handles[1].is_running());
  EXPECT_TRUE(handles.back().is_running());
  // Three routines of host 0 and the new one of host 2.
  EXPECT_EQ(engine.routines().live_count(), 4u);
}

// Many objects freed in one frame: what stays keeps its order in its parent and scene,
// and components destroyed alone go while their objects stay.
TEST(FreeingMany, WhatStaysKeepsItsOrder) {
  Engine engine;
  Transform& list = GameObject::Create("list")->transform();
  std::vector<GameObject*> cells, roots;
  for (int i = 0; i < 300; ++i) {
    cells.push_back(GameObject::Create(std::to_string(i), &list));
    roots.push_back(GameObject::Create("r" + std::to_string(i)));
    roots.back()->AddComponent<Host>();
    roots.back()->AddComponent<Host>();
  }
  // Mixes three kinds of removal in one frame: every second cell, every third root, and one of two
  // components on the roots that follow those.
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i % 2 == 0) GameObject::Destroy(cells[i]);
    if (i % 3 == 0) GameObject::Destroy(roots[i]);
    if (i % 3 == 1) GameObject::Destroy(roots[i]->components()[0].get());
  }
  engine.Tick(kStep);

  ASSERT_EQ(list.child_count(), 150u);
  for (size_t k = 0; k < 150; ++k) {
    // The even cells are gone, so the k-th one left is number 2k + 1: 1, 3, 5 and so on up to 299.
    EXPECT_EQ(list.GetChild(k)->game_object().name(), std::to_string(2 * k + 1));
  }
  std::vector<GameObject*> left = list.game_object().scene()->root_objects();
  // The list object itself and the 200 roots left after 100 of the 300 were destroyed.
  ASSERT_EQ(left.size(), 1u + 200u);
  EXPECT_EQ(left[0], &list.game_object());
  for (size_t k = 0, i = 0; i < roots.size(); ++i) {
    if (i % 3 == 0) continue;
    // Index 0 is the list object, hence the 1. k moves on only for roots that survived, so it
    // stays in step with the shortened vector.
    GameObject* root = left[1 + k++];
    EXPECT_EQ(root, roots[i]);
    EXPECT_EQ(root->components().size(), i % 3 == 1 ? 1u : 2u);
  }
  EXPECT_EQ(engine.objects().size(), 1u + 150u + 200u);
}

}  // namespace
}  // namespace engine
