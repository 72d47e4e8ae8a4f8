// The form of a batch request: several sub-requests to the game server in one exchange.
#pragma once

#include <vector>

#include "engine/http/http_form.h"
#include "game/net/answers.h"

namespace game::net {

// The form of a batch: "batch" = the sub-requests as a JSON array, and "encoded" = "true" for an
// answer whose parts come back as JSON texts.
engine::HttpForm BatchForm(const std::vector<BatchRequest>& sub_requests, bool encoded);

}  // namespace game::net
