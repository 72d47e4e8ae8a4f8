// What the shell and the progress poll use of the store scenes. The store floor component of a
// loaded home, mall or neighbour store registers itself here while it lives; the mall store
// scene reads the overlay flag when it starts.
#pragma once

#include <cstdint>

#include "game/model/shared.h"

namespace game::shell {

class StoreGameObjectLink {
 public:
  virtual ~StoreGameObjectLink() = default;

  // True while the player edits the store floor.
  virtual bool EditMode() const = 0;
  // Takes the sold goods off the shown floor; an id the store does not offer is skipped.
  virtual void RemoveSoldItems(const model::Shared<model::List<int64_t>>& item_ids) = 0;
  // True in a neighbour's store.
  virtual bool IsNeighborStore() const { return false; }

  // The store floor of the loaded store scene; none when no store scene is loaded.
  static StoreGameObjectLink* Instance();
  static void SetInstance(StoreGameObjectLink* store_floor);
};

// MallStore.Overlay: set before changing to "MallStore"; a set flag keeps a player outside the
// club out of that mall.
class MallStoreOverlay {
 public:
  static bool Get();
  static void Set(bool value);
};

}  // namespace game::shell
