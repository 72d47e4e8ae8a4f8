// The in-band error record that answers may carry.
#pragma once

#include <string>

#include "game/model/enums.h"
#include "game/model/json.h"
#include "game/model/shared.h"

namespace game::model {

struct Error {
  std::string Message;
  ServerResponseErrorCode Code = static_cast<ServerResponseErrorCode>(0);

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Message", &Error::Message), Member("Code", &Error::Code)};
  }
};

// The body of an error status.
struct ErrorResponse {
  Shared<model::Error> Error;

  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("Error", &ErrorResponse::Error)};
  }
};

}  // namespace game::model

QUILLORA_JSON_EXTERN(game::model::ErrorResponse);
