// Cost of one engine frame with many live components and routines.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"

namespace {

constexpr int kCount = 10000;

class Spinner : public engine::Component {
 public:
  void Update() override { angle_ += 1.0f; }
  float angle() const { return angle_; }

 private:
  float angle_ = 0;
};

engine::Routine Loop(int* counter) {
  for (;;) {
    ++*counter;
    co_await engine::NextFrame();
  }
}

void ReportPer(benchmark::State& state, const char* name, int64_t per_frame) {
  state.SetItemsProcessed(state.iterations() * per_frame);
  // Seconds per item, shown in the counter column.
  state.counters[name] = benchmark::Counter(
      static_cast<double>(per_frame),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Baseline: a plain virtual call per object, nothing of the engine.
void BM_BaselineVirtualCalls(benchmark::State& state) {
  std::vector<std::unique_ptr<Spinner>> owned;
  std::vector<engine::Component*> list;
  for (int i = 0; i < kCount; ++i) {
    owned.push_back(std::make_unique<Spinner>());
    list.push_back(owned.back().get());
  }
  for (auto _ : state) {
    for (engine::Component* c : list) c->Update();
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
  Spinner* host = engine::GameObject::Create("host")->AddComponent<Spinner>();
  for (int i = 0; i < kCount; ++i) host->StartRoutine(Loop(&counter));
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
  ReportPer(state, "per_component_plus_resume", kCount);
}
BENCHMARK(BM_FrameComponentsAndRoutines);

}  // namespace

BENCHMARK_MAIN();
