// What the progress poll uses of the store scenes. The store floor component of a loaded home,
// mall or neighbour store registers itself here while it lives.
#pragma once

#include <cstdint>

#include "game/model/shared.h"

namespace game::net {

class StoreGameObjectLink {
 public:
  virtual ~StoreGameObjectLink() = default;

  // True while the player edits the store floor.
  virtual bool EditMode() const = 0;
  // Takes the sold goods off the shown floor; an id the store does not offer is skipped.
  virtual void RemoveSoldItems(const model::Shared<model::List<int64_t>>& item_ids) = 0;
  // True in a neighbour's store. (Not named as the store floor's own IsNeighborStore field,
  // which would hide it rather than override it.)
  virtual bool ShowsNeighborStore() const { return false; }
  // The units the shown store offers of an item: -1 in a mall store, 0 when none is left.
  virtual int32_t GetAmountForItem(int32_t item_id) const {
    (void)item_id;
    return -1;
  }
  // Draws the visible cells of a visited store's sale list again (a purchase changed what the
  // player owns or what is left); nothing where no sale list is shown.
  virtual void RefreshSaleList() {}

  // The store floor of the loaded store scene; none when no store scene is loaded.
  static StoreGameObjectLink* Instance();
  static void SetInstance(StoreGameObjectLink* store_floor);
};

}  // namespace game::net
