// Batch requests: several sub-requests to the game server in one exchange. The start-up load,
// the data loads of three scenes and the three item purchases that also return the buyer's closet.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/http/http_form.h"
#include "engine/routine/routine.h"
#include "game/model/json_records.h"
#include "game/model/shared.h"
#include "game/model/user.h"
#include "game/net/answers.h"
#include "game/net/net.h"

namespace game::net {

// The buyer with a fresh closet, and the recipient id that was passed in.
using BuyItemCallback =
    std::function<void(model::Shared<model::User> user, const std::string& item_recipient_id)>;

// Loads configuration, player, the player's store floor 1, the current fashion show and, for a
// player who is not a guest, the relations; the parts are decoded one per frame into the run's
// records. `callback` runs when every part is stored and no part carried an error record (such a
// record logs the player out instead). `on_failure` runs on a transport failure and on an answer
// that cannot be decoded, so the log-in scene can offer a retry; records of later parts stay.
engine::Routine RequestGameAndUserAndStore(std::function<void()> callback,
                                           std::function<void()> on_failure = {});

// Scene loads; they run to their end and write the records. A failure logs the player out; an
// answer that lacks a record changes nothing.
engine::Routine RequestUserAndStore(bool is_mall);
engine::Routine RequestUserAndNeighborAndStore();
engine::Routine RequestUserAndFashionShow();

// Purchases of a catalogue item. `error` receives 503 for a transport failure, the server's code
// (an error status, or an error record in the answer) and 400 for an answer that cannot be used.
// An empty `store_floor` leaves the floor out.
engine::Routine RequestBuyItemAndUsersWardrobe(std::string item_recipient_id, std::string store_id,
                                               int64_t item_id, std::string store_floor,
                                               BuyItemCallback callback, CodeCallback error);
engine::Routine RequestBuyItemFromLookBookAndUsersWardrobe(
    std::string item_recipient_id, int64_t item_id, model::Shared<model::JsonLookBook> look_book,
    BuyItemCallback callback, CodeCallback error);
engine::Routine RequestBuyItemFromFashionShowAndUsersWardrobe(
    std::string item_recipient_id, int64_t item_id, int32_t fashion_show_id,
    int64_t fashion_show_participant_id, BuyItemCallback callback, CodeCallback error);

// The form of a batch: "batch" = the sub-requests as a JSON array, and "encoded" = "true" for an
// answer whose parts come back as JSON texts.
engine::HttpForm BatchForm(const std::vector<BatchRequest>& sub_requests, bool encoded);

}  // namespace game::net
