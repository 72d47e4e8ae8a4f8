/*
 * Decodes one social-network user by handing the text to the strict reader.
 */
#include "game/model/json_social.h"

#include "game/model/json.h"

namespace game::model {

Shared<FbUser> FbUser::CreateFromJson(std::string_view text) {
  return FromJsonStrict<FbUser>(text);
}

}  // namespace game::model
