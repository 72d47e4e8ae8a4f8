/*
 * A test component that turns its hook calls into journal lines and can also act from inside them,
 * by deactivating its object or running a callback.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine::testing {

// Writes "<object>.<hook>" for every hook into a shared journal.
class Recorder : public Component {
 public:
  explicit Recorder(std::vector<std::string>* journal, std::string label = {})
      : journal_(journal), label_(std::move(label)) {}
  ~Recorder() override {
    // Marks the release of the memory, which is a later moment than OnDestroy.
    if (freed_flag) *freed_flag = true;
  }

  void Awake() override { Note("Awake"); }
  void OnEnable() override {
    Note("OnEnable");
    // Comes after the note, so the OnDisable it causes is journalled behind OnEnable.
    if (deactivate_in_on_enable) game_object().SetActive(false);
  }
  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    if (on_update) on_update();
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  bool deactivate_in_on_enable = false;
  bool* freed_flag = nullptr;
  std::function<void()> on_update;

 private:
  void Note(const char* hook) {
    // Without a label the component's name() is used, giving "A.Update" on object A.
    journal_->push_back((label_.empty() ? name() : label_) + "." + hook);
  }
  std::vector<std::string>* journal_;
  std::string label_;
};

}  // namespace engine::testing
