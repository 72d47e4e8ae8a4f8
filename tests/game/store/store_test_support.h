// A store floor over the run-long object and the fake transport: the grid, the controller and
// catalogue items made here, so a test builds exactly the floor it needs.
#pragma once

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "game/store/store_game_object.h"
#include "game/store/store_grid.h"
#include "game/store/store_openers.h"
#include "game/store/store_shelf.h"
#include "tests/support/shell_world.h"

namespace game::store::testing {

// Category alone decides the type: 299 gives StoreItem, 300 gives PlayerGoods. With the defaults
// the item takes one grid slot and has MaxGoods 0, so a test about capacity has to pass its own
// value.
inline std::shared_ptr<model::Item> MakeItem(int32_t id, int32_t category, int32_t w = 1,
                                             int32_t h = 1, int32_t max_goods = 0) {
  auto item = std::make_shared<model::Item>();
  item->Id = id;
  item->Category = category;
  item->Type =
      category < 300 ? model::Item::ItemType::StoreItem : model::Item::ItemType::PlayerGoods;
  item->GridSlotsWidth = w;
  item->GridSlotsHeight = h;
  item->MaxGoods = max_goods;
  return item;
}

// A centre-pivot picture `width` x `height` units at 100 pixels per unit.
inline std::shared_ptr<engine::Sprite> Picture(float width, float height) {
  // Pass sizes in whole hundredths: 1.5 by 2 gives a 150 by 200 texture. The cast drops a part
  // pixel, while the sprite's rectangle below keeps it, so the two would differ.
  auto texture =
      engine::Texture2D::Create(static_cast<int>(width * 100), static_cast<int>(height * 100));
  return engine::Sprite::Create(texture, {0, 0, width * 100, height * 100}, {0.5f, 0.5f}, 100);
}

// The opener callbacks hold this object's address, so it has to stay where it was built and
// outlive every use of them. Tests call Know for the items they need, act through store, then read
// the drawn floor and the recorded messages.
class StoreWorld : public shell::testing::ShellWorld {
 public:
  StoreWorld() {
    StoreOpeners::Reset();
    StoreOpeners::Get().ShowSystemMessage = [this](std::string_view m, model::SystemMessageType) {
      messages.emplace_back(m);
    };
    StoreOpeners::Get().OpenNotEnough = [this](model::GameResourceType type) {
      not_enough.push_back(type);
    };
    engine::GameObject* grid_object = engine::GameObject::Create("StoreGrid");
    grid = grid_object->AddComponent<StoreGrid>();
    engine::GameObject* parent = engine::GameObject::Create("StoreParent");
    engine::GameObject* store_object = engine::GameObject::Create("StoreGameObject");
    store = store_object->AddComponent<StoreGameObject>();
    // Both links are set before Tick, so whatever that first tick runs on the store finds them in
    // place.
    store->storeGrid = grid;
    store->StoreParent = parent;
    Tick();
  }
  // The body runs before the members are destroyed, so the callbacks are gone before the vectors
  // they write to.
  ~StoreWorld() { StoreOpeners::Reset(); }

  model::Store& Record() { return *manager->Store(); }
  model::Stockroom& Stock() { return *manager->User()->Stockroom; }
  // Keyed by Id, so a second item with the same Id takes the place of the first.
  void Know(const std::shared_ptr<model::Item>& item) { store->DataItems[item->Id] = item; }
  // Requests other than remote-log posts.
  std::vector<engine::RecordedHttpRequest> Requests() const {
    std::vector<engine::RecordedHttpRequest> out;
    for (const auto& r : transport->sent()) {
      // The match is on any part of the address, so a test's own request must not contain this
      // path or it goes uncounted.
      if (r.url.find("/app/log") == std::string::npos) out.push_back(r);
    }
    return out;
  }
  // The anchor cells of the drawn shelves.
  int ShelfCount() const {
    return static_cast<int>(grid->game_object().GetComponentsInChildren<StoreShelf>().size());
  }
  int GoodCount() const {
    return static_cast<int>(grid->game_object().GetComponentsInChildren<StoreItem>().size());
  }

  StoreGrid* grid = nullptr;
  StoreGameObject* store = nullptr;
  std::vector<std::string> messages;
  std::vector<model::GameResourceType> not_enough;
};

}  // namespace game::store::testing
