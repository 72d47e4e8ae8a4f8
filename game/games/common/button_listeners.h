// The listeners a component adds to its buttons when it becomes active and removes when it
// becomes inactive.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/selectable.h"

namespace game::games {

class ButtonListeners {
 public:
  void Add(engine::Button* button, std::function<void()> action) {
    if (!button) return;
    bound_.emplace_back(engine::Ref<engine::Button>(button),
                        button->on_click().AddListener(std::move(action)));
  }
  void RemoveAll() {
    for (auto& [button, token] : bound_) {
      if (button) button->on_click().RemoveListener(token);
    }
    bound_.clear();
  }

 private:
  std::vector<std::pair<engine::Ref<engine::Button>, engine::EventToken>> bound_;
};

}  // namespace game::games
