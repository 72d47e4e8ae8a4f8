#pragma once

#include <functional>
#include <utility>

#include "engine/core/event.h"

namespace engine {

// The listener list of a control (a button's click, a field's end-edit): add, remove by the
// token AddListener gave, remove all. Listeners run in the order they were added; one may
// remove itself or others while the event runs.
template <class... Args>
class UiEvent {
 public:
  EventToken AddListener(std::function<void(Args...)> listener) {
    return event_.Subscribe(std::move(listener));
  }
  void RemoveListener(EventToken token) { event_.Unsubscribe(token); }
  void RemoveAllListeners() { event_.UnsubscribeAll(); }
  void Invoke(Args... args) const { event_.Raise(args...); }
  size_t listener_count() const { return event_.listener_count(); }

 private:
  Event<Args...> event_;
};

}  // namespace engine
