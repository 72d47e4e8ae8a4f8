/*
 * Checks in which order an Event calls its listeners and what happens when that list, the event or
 * a listener's owner changes during a raise. A listener is removed either by handing its token to
 * Unsubscribe or by the end of a ScopedSubscription. Listeners write to a journal, so one
 * comparison shows both who ran and in what order.
 */
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

TEST(Event, ListenersRunInSubscriptionOrderWithArguments) {
  Event<int, const std::string&> event;
  Journal journal;
  event.Subscribe(
      [&](int n, const std::string& s) { journal.push_back("a" + s + std::to_string(n)); });
  event.Subscribe(
      [&](int n, const std::string& s) { journal.push_back("b" + s + std::to_string(n)); });
  event.Raise(1, "x");
  EXPECT_EQ(journal, (Journal{"ax1", "bx1"}));
  Event<> nobody;
  nobody.Raise();  // no listener: nothing
  EXPECT_EQ(nobody.listener_count(), 0u);
}

TEST(Event, ChangesDuringRaiseFollowTheSnapshot) {
  Event<> event;
  Journal journal;
  // The first listener captures both tokens by reference, because neither has its value yet when
  // the lambda is made. Both are set before Raise runs it.
  EventToken self, later;
  self = event.Subscribe([&] {
    journal.push_back("self");
    event.Unsubscribe(self);   // removing itself is fine
    event.Unsubscribe(later);  // a removed listener that was not reached is skipped
    event.Subscribe([&] { journal.push_back("added"); });  // waits for the next raise
  });
  event.Subscribe([&] { journal.push_back("keeps"); });
  later = event.Subscribe([&] { journal.push_back("later"); });
  event.Raise();
  EXPECT_EQ(journal, (Journal{"self", "keeps"}));
  journal.clear();
  event.Raise();
  EXPECT_EQ(journal, (Journal{"keeps", "added"}));
  // "keeps" and "added" remain. The first listener ran only once, so it added only one new
  // listener.
  EXPECT_EQ(event.listener_count(), 2u);
}

TEST(Event, ScopedSubscriptionEndsWithItsScopeAndOutlivesTheEvent) {
  int calls = 0;
  // Declared outside the event's block so that it is still alive when the event is destroyed.
  ScopedSubscription outer;
  {
    Event<> event;
    {
      ScopedSubscription sub = event.SubscribeScoped([&] { ++calls; });
      event.Raise();
      EXPECT_EQ(event.listener_count(), 1u);
    }
    EXPECT_EQ(event.listener_count(), 0u);
    event.Raise();
    outer = event.SubscribeScoped([&] { ++calls; });
  }
  outer.Reset();  // its event is gone: nothing to do, no crash
  EXPECT_EQ(calls, 1);
}

TEST(Event, ListenerThatDeletesTheEventOwnerMidRaise) {
  struct Owner {
    Event<> changed;
  };
  auto owner = std::make_unique<Owner>();
  Journal journal;
  owner->changed.Subscribe([&] {
    journal.push_back("first");
    // This destroys the event while its own Raise is still on the stack. After this listener
    // returns, Raise must not touch the event again, and "second" is not called.
    owner.reset();
  });
  owner->changed.Subscribe([&] { journal.push_back("second"); });
  owner->changed.Raise();
  EXPECT_EQ(journal, (Journal{"first"}));
}

class Listener : public Component {
 public:
  void Listen(Event<>& event, Journal* journal, bool destroy_self) {
    // The callback captures this, so the subscription is kept as a member: it ends together with
    // the component, and no raise can reach a dead pointer.
    subscription_ = event.SubscribeScoped([this, journal, destroy_self] {
      journal->push_back(name());
      if (destroy_self) GameObject::Destroy(&game_object());
    });
  }

 private:
  ScopedSubscription subscription_;
};

TEST(Event, ListenerThatDestroysItsOwnerDuringRaise) {
  Journal journal;
  Event<> event;
  Engine engine;
  GameObject::Create("A")->AddComponent<Listener>()->Listen(event, &journal, true);
  GameObject::Create("B")->AddComponent<Listener>()->Listen(event, &journal, false);
  event.Raise();
  EXPECT_EQ(journal, (Journal{"A", "B"}));
  EXPECT_EQ(event.listener_count(), 2u);  // A is freed only at the end of the frame
  engine.Tick(1.0f / 32);
  // The Tick frees A, and its subscription member goes with it; nobody unsubscribes by hand.
  EXPECT_EQ(event.listener_count(), 1u);
  event.Raise();
  EXPECT_EQ(journal, (Journal{"A", "B", "B"}));
}

}  // namespace
}  // namespace engine
