/*
 * Keeps a list of named callbacks and calls those that match a name. Register appends entries and
 * the two unregister methods take them out, while Invoke walks its own snapshot of shared entries,
 * so the list may change during a call. The removed flag is how an entry taken out in the middle
 * of a call is still skipped.
 */
#include "engine/anim/message_handlers.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/guard.h"

namespace engine {

bool MessageHandlers::Live(const Entry& entry) const {
  return !entry.removed && (!entry.has_owner || entry.owner);
}

void MessageHandlers::Register(std::string_view name, Handler handler, Component* owner) {
  if (!handler) return;
  auto entry = std::make_shared<Entry>();
  entry->name = std::string(name);
  entry->handler = std::move(handler);
  entry->has_owner = owner != nullptr;
  entry->owner = owner;
  // Drop entries whose owners are gone while we are here.
  std::erase_if(entries_, [this](const std::shared_ptr<Entry>& e) { return !Live(*e); });
  // Names need not be unique: registering one again adds a handler and does not replace the first.
  entries_.push_back(std::move(entry));
}

void MessageHandlers::Unregister(std::string_view name, const Component* owner) {
  std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
    bool match = e->name == name && (!owner || e->owner.get() == owner);
    if (match) e->removed = true;
    return match;
  });
}

void MessageHandlers::UnregisterOwner(const Component* owner) {
  std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
    // Also sweeps out entries whose owner is already gone; entries registered without an owner
    // stay.
    bool match = e->has_owner && (e->owner.get() == owner || !e->owner);
    if (match) e->removed = true;
    return match;
  });
}

bool MessageHandlers::Has(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const std::shared_ptr<Entry>& e) { return e->name == name && Live(*e); });
}

bool MessageHandlers::Invoke(std::string_view name, int argument) {
  std::vector<std::shared_ptr<Entry>> snapshot;
  for (const auto& e : entries_) {
    if (e->name == name) snapshot.push_back(e);
  }
  // A handler may destroy this component, so self is tested before each call.
  Ref<MessageHandlers> self(this);
  bool called = false;
  for (const auto& e : snapshot) {
    if (!self || !Live(*e)) continue;
    // Set before the call, so a handler that throws still counts as called.
    called = true;
    // Keep the callable alive even if the handler unregisters itself.
    Handler handler = e->handler;
    GuardedCall([&e] { return "Message handler \"" + e->name + "\""; }, [&] { handler(argument); });
  }
  return called;
}

MessageHandlers& MessageHandlers::On(GameObject& object) {
  if (auto* existing = object.GetComponent<MessageHandlers>()) return *existing;
  return *object.AddComponent<MessageHandlers>();
}

bool SendMessage(GameObject& object, std::string_view name, int argument) {
  if (object.is_destroyed()) return false;
  // Only looks the table up, whereas On would add one.
  auto* handlers = object.GetComponent<MessageHandlers>();
  return handlers && handlers->Invoke(name, argument);
}

}  // namespace engine
