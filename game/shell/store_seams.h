// What the shell uses of the store scenes: the mall store scene reads the overlay flag when it
// starts. (The store floor itself is reached through net::StoreGameObjectLink.)
#pragma once

namespace game::shell {

// MallStore.Overlay: set before changing to "MallStore"; a set flag keeps a player outside the
// club out of that mall.
class MallStoreOverlay {
 public:
  static bool Get();
  static void Set(bool value);
};

}  // namespace game::shell
