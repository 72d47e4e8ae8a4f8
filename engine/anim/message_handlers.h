#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;

// Operations of an object callable by name: animation events and tween
// completions name the operation, the object's components register it.
//   MessageHandlers::On(game_object()).Register("SwitchLegs", [this](int legs) { ... }, this);
class MessageHandlers : public Component {
 public:
  using Handler = std::function<void(int argument)>;

  // The handler is skipped (and dropped) once `owner` is destroyed.
  void Register(std::string_view name, Handler handler, Component* owner = nullptr);
  // Removes the handlers of that name; with an owner only that owner's.
  void Unregister(std::string_view name, const Component* owner = nullptr);
  void UnregisterOwner(const Component* owner);
  bool Has(std::string_view name) const;

  // Calls every live handler of that name in registration order (over a snapshot:
  // a handler may register, unregister or destroy). One that throws is logged and the
  // others still run. False when none was called.
  bool Invoke(std::string_view name, int argument = 0);

  // The object's handler table, added on first use.
  static MessageHandlers& On(GameObject& object);

 private:
  struct Entry {
    std::string name;
    Handler handler;
    bool has_owner = false;
    Ref<Component> owner;
    bool removed = false;
  };
  bool Live(const Entry& entry) const;

  std::vector<std::shared_ptr<Entry>> entries_;
};

// Calls the object's handlers named `name`; false when it has none (nothing logged).
bool SendMessage(GameObject& object, std::string_view name, int argument = 0);

}  // namespace engine
