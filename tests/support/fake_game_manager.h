// A stand-in for the run-long state owner in tests: records the flags and log-outs and runs the
// routines handed to it on the current engine.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "game/net/game_manager_link.h"

namespace game::net {

// Doubles may nest, but they must be destroyed in the reverse order of creation, because each one
// puts back the link it found.
class FakeGameManager : public GameManagerLink {
 public:
  // Becomes the current link; the previous one comes back when this one dies.
  FakeGameManager() : previous_(Current()) { SetCurrent(this); }
  // Routines still running are stopped first, so none outlives the double it was started through.
  // If the engine has already gone there is nothing to stop, and only the link is restored.
  ~FakeGameManager() override {
    if (engine::Engine* engine = engine::Engine::CurrentOrNull()) {
      for (const engine::RoutineHandle& handle : routines_) {
        if (handle.is_running()) engine->routines().Stop(handle);
      }
    }
    SetCurrent(previous_);
  }
  // A copy would restore the previous link a second time when it died.
  FakeGameManager(const FakeGameManager&) = delete;
  FakeGameManager& operator=(const FakeGameManager&) = delete;

  bool ForceBuildUpdate() const override { return force_build_update_; }
  void SetForceBuildUpdate(bool value) override { force_build_update_ = value; }
  bool Maintenance() const override { return maintenance_; }
  void SetMaintenance(bool value) override { maintenance_ = value; }
  // The count rises before the hook runs, so a hook that reads it sees this call included.
  void LogOut() override {
    ++log_out_calls_;
    if (on_log_out) on_log_out();
  }
  // Needs a current engine. Handles stay in the list after their routines end, which lets its size
  // serve as the number started.
  void StartRunLongRoutine(engine::Routine routine) override {
    routines_.push_back(engine::Engine::Current().StartRoutine(std::move(routine)));
  }
  void HideFadingImageIfNecessary() override { ++hide_fading_calls_; }
  void FadeAndLoadScene(std::string_view scene_name) override {
    loaded_scenes.emplace_back(scene_name);
  }

  int log_out_calls() const { return log_out_calls_; }
  int hide_fading_calls() const { return hide_fading_calls_; }
  size_t run_long_routines_started() const { return routines_.size(); }
  // Asks each handle afresh: with three started and one ended, this gives 2.
  size_t run_long_routines_running() const {
    size_t running = 0;
    for (const engine::RoutineHandle& handle : routines_) running += handle.is_running() ? 1 : 0;
    return running;
  }

  std::function<void()> on_log_out;
  std::vector<std::string> loaded_scenes;

 private:
  GameManagerLink* previous_;
  bool force_build_update_ = false;
  bool maintenance_ = false;
  int log_out_calls_ = 0;
  int hide_fading_calls_ = 0;
  std::vector<engine::RoutineHandle> routines_;
};

}  // namespace game::net
