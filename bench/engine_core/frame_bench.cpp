// Cost of one engine frame with many live components and routines.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/routine/routine.h"

namespace {

constexpr int kCount = 10000;

// Update does a single float addition, so the measured time is nearly all the cost of reaching the
// component.
class Spinner : public engine::Component {
 public:
  void Update() override { angle_ += 1.0f; }
  float angle() const { return angle_; }

 private:
  float angle_ = 0;
};

// Never returns: each resume adds one and suspends again until the next frame. The counter is held
// by pointer and must stay valid for as long as the routine can be resumed.
engine::Routine Loop(int* counter) {
  for (;;) {
    ++*counter;
    co_await engine::NextFrame();
  }
}

// The rate flag multiplies per_frame by the iterations and divides by the time, and the invert
// flag turns that over. For example, 10,000 items in each of 100 frames taking 0.01 s in all gives
// 10 ns per item.
void ReportPer(benchmark::State& state, const char* name, int64_t per_frame) {
  state.SetItemsProcessed(state.iterations() * per_frame);
  // Seconds per item, shown in the counter column.
  state.counters[name] = benchmark::Counter(
      static_cast<double>(per_frame),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Baseline: a plain virtual call per object, nothing of the engine.
void BM_BaselineVirtualCalls(benchmark::State& state) {
  // This vector owns the objects, while the other holds base pointers to them, so the loop below
  // calls Update through the base class as an engine would.
  std::vector<std::unique_ptr<Spinner>> owned;
  std::vector<engine::Component*> list;
  for (int i = 0; i < kCount; ++i) {
    owned.push_back(std::make_unique<Spinner>());
    list.push_back(owned.back().get());
  }
  for (auto _ : state) {
    for (engine::Component* c : list) c->Update();
    // Makes the compiler treat the written angles as observed, so the loop cannot be dropped as
    // dead work.
    benchmark::ClobberMemory();
  }
  ReportPer(state, "per_call", kCount);
}
BENCHMARK(BM_BaselineVirtualCalls);

void BM_FrameComponents(benchmark::State& state) {
  engine::Engine engine;
  for (int i = 0; i < kCount; ++i) engine::GameObject::Create("o")->AddComponent<Spinner>();
  engine.Tick(1.0f / 60);  // Start for all
  for (auto _ : state) engine.Tick(1.0f / 60);
  ReportPer(state, "per_component", kCount);
}
BENCHMARK(BM_FrameComponents);

void BM_FrameRoutines(benchmark::State& state) {
  engine::Engine engine;
  int counter = 0;
  // One host owns all the routines, so a frame here has a single component Update beside the
  // kCount resumes.
  Spinner* host = engine::GameObject::Create("host")->AddComponent<Spinner>();
  for (int i = 0; i < kCount; ++i) host->StartRoutine(Loop(&counter));
  // The first frame after starting the routines stays outside the timing, leaving steady resumes
  // to measure.
  engine.Tick(1.0f / 60);
  for (auto _ : state) engine.Tick(1.0f / 60);
  benchmark::DoNotOptimize(counter);
  ReportPer(state, "per_resume", kCount);
}
BENCHMARK(BM_FrameRoutines);

// A frame with both at once.
void BM_FrameComponentsAndRoutines(benchmark::State& state) {
  engine::Engine engine;
  int counter = 0;
  for (int i = 0; i < kCount; ++i) {
    Spinner* s = engine::GameObject::Create("o")->AddComponent<Spinner>();
    s->StartRoutine(Loop(&counter));
  }
  engine.Tick(1.0f / 60);
  for (auto _ : state) engine.Tick(1.0f / 60);
  benchmark::DoNotOptimize(counter);
  // Counted in pairs: one item is one Update plus one resume, not two separate items.
  ReportPer(state, "per_component_plus_resume", kCount);
}
BENCHMARK(BM_FrameComponentsAndRoutines);

// Many objects made and destroyed in one frame (a list rebuilt, a scene torn down): the
// freeing must stay linear in their number.
void BM_MakeAndDestroyInOneFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool under_one_parent = state.range(1) != 0;
  engine::Engine engine;
  // With the flag at 0 the parent stays null; with 1 all the objects share a parent, which would
  // expose a removal that searches the sibling list.
  engine::Transform* parent =
      under_one_parent ? &engine::GameObject::Create("list")->transform() : nullptr;
  std::vector<engine::GameObject*> made(static_cast<size_t>(count));
  for (auto _ : state) {
    for (auto& object : made) {
      object = engine::GameObject::Create("o", parent);
      object->AddComponent<Spinner>();
    }
    for (engine::GameObject* object : made) engine::GameObject::Destroy(object);
    // Kept inside the timing so that whatever Destroy leaves for the frame to do is counted too.
    engine.Tick(1.0f / 60);
  }
  state.SetComplexityN(count);
  ReportPer(state, "per_object", count);
}
// Three sizes by two parent settings make six runs, and the linear fit is taken over all of them.
BENCHMARK(BM_MakeAndDestroyInOneFrame)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"objects", "one_parent"})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// N objects each owning M routines, all destroyed in one frame: stopping an owner's
// routines must not scan every routine of the engine.
void BM_DestroyOwnersOfRoutines(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const int routines = static_cast<int>(state.range(1));
  engine::Engine engine;
  int counter = 0;
  std::vector<engine::GameObject*> made(static_cast<size_t>(objects));
  for (auto _ : state) {
    // Making the objects and starting their routines is excluded; the timed part is the Destroy
    // calls and the frame after them.
    state.PauseTiming();
    for (auto& object : made) {
      object = engine::GameObject::Create("o");
      Spinner* s = object->AddComponent<Spinner>();
      for (int r = 0; r < routines; ++r) s->StartRoutine(Loop(&counter));
    }
    state.ResumeTiming();
    for (engine::GameObject* object : made) engine::GameObject::Destroy(object);
    engine.Tick(1.0f / 60);
  }
  benchmark::DoNotOptimize(counter);
  // The fit is against the total number of routines, not of objects: 10,000 owners with 4 each
  // count as 40,000.
  state.SetComplexityN(static_cast<int64_t>(objects) * routines);
  ReportPer(state, "per_routine", static_cast<int64_t>(objects) * routines);
}
BENCHMARK(BM_DestroyOwnersOfRoutines)
    ->ArgsProduct({{1000, 10000}, {1, 4}})
    ->ArgNames({"objects", "routines_each"})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
