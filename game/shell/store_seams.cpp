#include "game/shell/store_seams.h"

namespace game::shell {
namespace {
StoreGameObjectLink* store_floor_instance = nullptr;
bool mall_store_overlay = false;
}  // namespace

StoreGameObjectLink* StoreGameObjectLink::Instance() { return store_floor_instance; }
void StoreGameObjectLink::SetInstance(StoreGameObjectLink* store_floor) {
  store_floor_instance = store_floor;
}

bool MallStoreOverlay::Get() { return mall_store_overlay; }
void MallStoreOverlay::Set(bool value) { mall_store_overlay = value; }

}  // namespace game::shell
