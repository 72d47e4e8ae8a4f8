#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/guard.h"

namespace engine {

// Identifies one subscription; 0 is "none".
struct EventToken {
  uint64_t id = 0;
  bool valid() const { return id != 0; }
  explicit operator bool() const { return id != 0; }
  friend bool operator==(EventToken a, EventToken b) { return a.id == b.id; }
};

namespace internal {
class EventStateBase {
 public:
  virtual ~EventStateBase() = default;
  virtual void Remove(uint64_t id) = 0;
};
}  // namespace internal

// Unsubscribes on destruction; safe when the event died first.
class ScopedSubscription {
 public:
  ScopedSubscription() = default;
  ScopedSubscription(std::weak_ptr<internal::EventStateBase> state, EventToken token)
      : state_(std::move(state)), token_(token) {}
  ~ScopedSubscription() { Reset(); }
  ScopedSubscription(const ScopedSubscription&) = delete;
  ScopedSubscription& operator=(const ScopedSubscription&) = delete;
  ScopedSubscription(ScopedSubscription&& other) noexcept
      : state_(std::move(other.state_)), token_(std::exchange(other.token_, EventToken{})) {}
  ScopedSubscription& operator=(ScopedSubscription&& other) noexcept {
    if (this != &other) {
      Reset();
      state_ = std::move(other.state_);
      token_ = std::exchange(other.token_, EventToken{});
    }
    return *this;
  }

  void Reset() {
    if (token_) {
      if (auto state = state_.lock()) state->Remove(token_.id);
    }
    state_.reset();
    token_ = {};
  }
  EventToken token() const { return token_; }
  bool active() const { return token_.valid() && !state_.expired(); }

 private:
  std::weak_ptr<internal::EventStateBase> state_;
  EventToken token_;
};

// Listeners run in subscription order over the list as it was when Raise began:
// one added during a raise waits for the next raise; one removed during a raise
// is skipped if not reached yet (its owner may be gone). Raise allocates nothing.
// Copying an event gives an event without listeners: subscriptions belong to
// the instance they were made on.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  Event() : state_(std::make_shared<State>()) {}
  ~Event() {
    if (state_) state_->Clear();
  }
  Event(const Event&) : state_(std::make_shared<State>()) {}
  Event& operator=(const Event&) { return *this; }
  Event(Event&& other) noexcept : state_(std::move(other.state_)) {
    other.state_ = std::make_shared<State>();
  }
  Event& operator=(Event&& other) noexcept {
    if (this != &other) {
      state_->Clear();
      state_ = std::move(other.state_);
      other.state_ = std::make_shared<State>();
    }
    return *this;
  }

  EventToken Subscribe(Listener listener) {
    if (!listener) return {};
    return EventToken{state_->Add(std::move(listener))};
  }
  void Unsubscribe(EventToken token) {
    if (token) state_->Remove(token.id);
  }
  [[nodiscard]] ScopedSubscription SubscribeScoped(Listener listener) {
    EventToken token = Subscribe(std::move(listener));
    if (!token) return {};
    return ScopedSubscription(std::weak_ptr<internal::EventStateBase>(state_), token);
  }
  void UnsubscribeAll() { state_->Clear(); }

  void Raise(Args... args) const {
    // Holding the list keeps it and its listeners alive even if the event dies mid-raise.
    std::shared_ptr<const List> list = state_->list;
    if (!list) return;
    for (const std::shared_ptr<Entry>& entry : *list) {
      if (entry->alive) entry->listener(args...);
    }
  }
  void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }
  // For events the frame raises: a listener that throws is logged as "<what> listener
  // failed" and the others still run.
  void RaiseGuarded(std::string_view what, Args... args) const {
    std::shared_ptr<const List> list = state_->list;
    if (!list) return;
    for (const std::shared_ptr<Entry>& entry : *list) {
      if (!entry->alive) continue;
      GuardedCall([what] { return std::string(what) + " listener"; },
                  [&] { entry->listener(args...); });
    }
  }

  size_t listener_count() const { return state_->list ? state_->list->size() : 0; }
  bool empty() const { return listener_count() == 0; }

 private:
  struct Entry {
    uint64_t id;
    Listener listener;
    bool alive = true;
  };
  using List = std::vector<std::shared_ptr<Entry>>;

  struct State : internal::EventStateBase {
    std::shared_ptr<const List> list;
    uint64_t next_id = 1;

    uint64_t Add(Listener listener) {
      auto copy = list ? std::make_shared<List>(*list) : std::make_shared<List>();
      uint64_t id = next_id++;
      copy->push_back(std::make_shared<Entry>(Entry{id, std::move(listener)}));
      list = std::move(copy);
      return id;
    }
    void Remove(uint64_t id) override {
      if (!list) return;
      auto copy = std::make_shared<List>();
      copy->reserve(list->size());
      for (const auto& entry : *list) {
        if (entry->id == id) {
          entry->alive = false;
        } else {
          copy->push_back(entry);
        }
      }
      list = std::move(copy);
    }
    void Clear() {
      if (list) {
        for (const auto& entry : *list) entry->alive = false;
      }
      list.reset();
    }
  };

  std::shared_ptr<State> state_;
};

}  // namespace engine
