// The one-line system message as the platform hooks show it. The message window registers its
// shower when it starts; until then a message is only written to the log.
#pragma once

#include <functional>
#include <string_view>

#include "game/model/enums.h"

namespace game::shell {

class SystemMessageSeam {
 public:
  using Shower = std::function<void(std::string_view message, model::SystemMessageType type)>;
  static void SetShower(Shower shower);
  static void Show(std::string_view message, model::SystemMessageType type);
};

}  // namespace game::shell
