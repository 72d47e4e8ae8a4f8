/*
 * Keeps one process-wide raw pointer that SetCurrent replaces and Current returns, null until set;
 * ownership stays elsewhere.
 */
#include "game/net/requests/game_records_link.h"

namespace game::net {
namespace {
GameRecordsLink* current_records = nullptr;
}  // namespace

GameRecordsLink* GameRecordsLink::Current() { return current_records; }
void GameRecordsLink::SetCurrent(GameRecordsLink* link) { current_records = link; }

}  // namespace game::net
