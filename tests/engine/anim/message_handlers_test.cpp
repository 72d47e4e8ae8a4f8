/*
 * Registers named handlers on a game object and checks which of them run, in what order, and what
 * the send or invoke reports back. An optional owner component ties a handler's life to its own,
 * while handlers without one stay until unregistered by name. The second test changes the table,
 * and then destroys its object, from inside a running call.
 */
#include "engine/anim/message_handlers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

struct Owner : Component {};

TEST(MessageHandlersTest, CallsLiveHandlersInOrderWithTheirArgument) {
  Engine engine;
  GameObject* avatar = GameObject::Create("avatar");
  Owner* rig = avatar->AddComponent<Owner>();
  Owner* pet = avatar->AddComponent<Owner>();
  std::vector<std::string> calls;
  MessageHandlers& handlers = MessageHandlers::On(*avatar);
  EXPECT_EQ(&MessageHandlers::On(*avatar), &handlers) << "one table per object";
  handlers.Register(
      "SwitchLegs", [&](int legs) { calls.push_back("rig " + std::to_string(legs)); }, rig);
  handlers.Register(
      "SwitchLegs", [&](int legs) { calls.push_back("pet " + std::to_string(legs)); }, pet);
  handlers.Register("SwitchLegsDummy", [&](int) { calls.push_back("dummy"); });

  EXPECT_TRUE(SendMessage(*avatar, "SwitchLegs", 10));
  EXPECT_TRUE(SendMessage(*avatar, "SwitchLegsDummy"));
  EXPECT_FALSE(SendMessage(*avatar, "Unknown"));
  EXPECT_THAT(calls, ElementsAre("rig 10", "pet 10", "dummy"));

  calls.clear();
  GameObject::Destroy(rig);
  // Still true although the first of the two handlers lost its owner: one live handler is enough.
  EXPECT_TRUE(SendMessage(*avatar, "SwitchLegs", 2));
  EXPECT_THAT(calls, ElementsAre("pet 2")) << "a destroyed owner's handler is skipped";
  handlers.UnregisterOwner(pet);
  EXPECT_FALSE(handlers.Has("SwitchLegs"));
  EXPECT_FALSE(SendMessage(*avatar, "SwitchLegs", 2));

  GameObject* bare = GameObject::Create("bare");
  EXPECT_FALSE(SendMessage(*bare, "SwitchLegs"));
}

TEST(MessageHandlersTest, HandlersMayUnregisterOrDestroyDuringACall) {
  Engine engine;
  GameObject* box = GameObject::Create("box");
  MessageHandlers& handlers = MessageHandlers::On(*box);
  std::vector<std::string> calls;
  handlers.Register("Done", [&](int) {
    calls.push_back("first");
    // Drops both "Done" handlers while Invoke is still going through them, so the second must be
    // skipped. Invoke still returns true because the first one ran.
    handlers.Unregister("Done");
  });
  handlers.Register("Done", [&](int) { calls.push_back("second"); });
  EXPECT_TRUE(handlers.Invoke("Done"));
  EXPECT_THAT(calls, ElementsAre("first")) << "removed before it was reached";

  handlers.Register("Gone", [&](int) { GameObject::Destroy(box); });
  handlers.Register("Gone", [&](int) { calls.push_back("after destroy"); });
  // The first handler destroys the object that holds the table, so the call has to stop there
  // without reaching the second handler.
  handlers.Invoke("Gone");
  EXPECT_THAT(calls, ElementsAre("first"));
  EXPECT_FALSE(SendMessage(*box, "Gone"));
}

}  // namespace
}  // namespace engine
