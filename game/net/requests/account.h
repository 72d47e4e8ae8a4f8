// The player's privacy requests: the personalised-ads consent, a copy of the player's data and
// the deletion of the account.
#pragma once

#include <functional>
#include <string>

#include "engine/http/http_form.h"
#include "engine/routine/routine.h"
#include "game/model/enums.h"
#include "game/net/net.h"

namespace game::net {

// Sends "yes" for Yes and "no" for No and Na; calls back with the value passed in.
engine::Routine RequestPersonalizedAds(model::PersonalizedAds option,
                                       std::function<void(model::PersonalizedAds)> callback,
                                       ErrorCallback error);
// The caller's form goes unchanged; calls back with the path of the prepared data.
engine::Routine RequestCollectingUserData(engine::HttpForm form,
                                          std::function<void(const std::string&)> callback,
                                          ErrorCallback error);
// Calls back with the path of the deletion status page.
engine::Routine RequestUserDeletion(std::function<void(const std::string&)> callback,
                                    ErrorCallback error);

}  // namespace game::net
