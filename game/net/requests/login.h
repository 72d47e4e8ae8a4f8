// Registration, log-in, the reads of the player record, the progress read and the tutorial end.
#pragma once

#include <functional>
#include <string>

#include "engine/routine/routine.h"
#include "game/model/shared.h"
#include "game/model/user.h"
#include "game/net/answers.h"
#include "game/net/net.h"

namespace game::net {

using UserCallback = std::function<void(model::Shared<model::User> user)>;
using ChangeResponseCallback = std::function<void(model::Shared<ChangeResponse> answer)>;

// These log the player out on an error status (any code) and on an answer they cannot use; a
// transport failure only reaches the remote log. A success callback never receives an absent
// record.

// A guest account; stores the e-mail and password the server returns.
engine::Routine RequestUserRegister(std::function<void()> callback);
// An account from a Sign in with Apple credential; an empty e-mail or display name is left out.
engine::Routine RequestAppleRegister(std::string email, std::string display_name,
                                     std::string id_token, std::string user_id,
                                     std::function<void()> callback);
// Logs in with the stored e-mail and password; stores user id, floor 1 and token, in this order.
engine::Routine RequestUserLogin(std::function<void()> callback);
engine::Routine RequestUser(UserCallback callback);
// Without a callback the player's Stats and Wardrobe records are replaced by the answer's. An
// answer it cannot use is only reported.
engine::Routine RequestUserWithWardrobe(UserCallback callback = {});
// Without a callback the player's Stats, Wardrobe and Stockroom records are replaced.
engine::Routine RequestUserWithWardrobeAndStockroom(UserCallback callback = {});
// Every failure calls `error` and is posted to the remote log.
engine::Routine RequestUserProgress(ChangeResponseCallback success, ErrorCallback error);
engine::Routine RequestUserFinishTutorial(std::function<void()> callback);

}  // namespace game::net
