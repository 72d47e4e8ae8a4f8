/*
 * Keeps one non-owning pointer to the current store floor, so whoever registers must clear it
 * before being destroyed.
 */
#include "game/net/store_floor_link.h"

namespace game::net {
namespace {
StoreGameObjectLink* store_floor_instance = nullptr;
}  // namespace

StoreGameObjectLink* StoreGameObjectLink::Instance() { return store_floor_instance; }
void StoreGameObjectLink::SetInstance(StoreGameObjectLink* store_floor) {
  store_floor_instance = store_floor;
}

}  // namespace game::net
