// Fills the run-long state's shop seams: the product list made first at start-up.
#pragma once

namespace game::shop {

// Idempotent; the boot scene calls it before the run-long object wakes.
void InstallShopSeams();

}  // namespace game::shop
