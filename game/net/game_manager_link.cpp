/*
 * Keeps one borrowed pointer that SetCurrent replaces; it is null until the first call.
 */
#include "game/net/game_manager_link.h"

namespace game::net {
namespace {
GameManagerLink* current_link = nullptr;
}  // namespace

GameManagerLink* GameManagerLink::Current() { return current_link; }
void GameManagerLink::SetCurrent(GameManagerLink* link) { current_link = link; }

}  // namespace game::net
