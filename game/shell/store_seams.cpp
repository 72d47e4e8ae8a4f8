/*
 * Holds one process-wide overlay flag, false at first and kept until set again.
 */
#include "game/shell/store_seams.h"

namespace game::shell {
namespace {
bool mall_store_overlay = false;
}  // namespace

bool MallStoreOverlay::Get() { return mall_store_overlay; }
void MallStoreOverlay::Set(bool value) { mall_store_overlay = value; }

}  // namespace game::shell
