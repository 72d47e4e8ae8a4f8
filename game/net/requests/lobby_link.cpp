/*
 * Finds the lobby by cross-casting the current records object; null stays null.
 */
#include "game/net/requests/lobby_link.h"

#include "game/net/requests/game_records_link.h"

namespace game::net {

FashionShowLobbyLink* FashionShowLobbyLink::Current() {
  return dynamic_cast<FashionShowLobbyLink*>(GameRecordsLink::Current());
}

}  // namespace game::net
