// One frame of a full store floor (every cell used, goods on every shelf, the avatar): update,
// draw list and our rasteriser, against SDL's software renderer drawing the same draw list in
// the same run. Run a Release build:
//   build/<dir>/bench/store/bench_store
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/rasteriser.h"
#include "engine/gfx/texture.h"
#include "engine/http/fake_http_transport.h"
#include "engine/http/http_client.h"
#include "game/avatar/instantiate_avatar.h"
#include "game/shell/game_manager.h"
#include "game/store/store_game_object.h"
#include "game/store/store_grid.h"
#include "game/store/store_shelf.h"

namespace {

using game::store::StoreGameObject;
using game::store::StoreGrid;
using game::store::StoreShelf;
namespace category = game::store::category;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Pixels where x + y is a multiple of 9, such as (0, 9) or (4, 5), get the default Color32. This
// puts one-pixel diagonal stripes through the plain colour c.
std::shared_ptr<engine::Sprite> Picture(int w, int h, engine::Color32 c, engine::Vector2 pivot) {
  auto texture = engine::Texture2D::Create(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) texture->SetPixel32(x, y, (x + y) % 9 ? c : engine::Color32());
  }
  return engine::Sprite::Create(texture, {0, 0, float(w), float(h)}, pivot, 100);
}

// goods becomes the number of goods the item can hold, 0 for none. The goods container widens with
// the item: 52 for one slot, 104 for two.
std::shared_ptr<game::model::Item> Item(int32_t id, int32_t cat, int32_t w, int32_t h,
                                        int32_t goods) {
  auto item = std::make_shared<game::model::Item>();
  item->Id = id;
  item->Category = cat;
  item->GridSlotsWidth = w;
  item->GridSlotsHeight = h;
  item->MaxGoods = goods;
  item->GoodsContainerWidth = 52 * w;
  item->GoodsContainerHeight = 36;
  item->GoodsContainerX = 5;
  item->GoodsContainerY = 12;
  return item;
}

// The boot object and a store floor with every cell covered and every slot filled.
class FullFloor {
 public:
  // Builds the whole scene up front, so that Frame has only to tick the engine. The boot scene
  // comes first, then the camera, store, shelves, wall and avatar.
  FullFloor() : client_(engine_, std::make_shared<engine::FakeHttpTransport>()) {
    engine::GraphicsOptions options;
    options.screen_width = kWidth;
    options.screen_height = kHeight;
    // Makes Graphics draw the frame into the texture that screen() hands out.
    options.rasterise_screen = true;
    graphics_ = std::make_unique<engine::Graphics>(engine_, options);
    // LoadBoot finds the scene by this name, so it must be registered first. The tick after it
    // runs a frame with the boot scene before any store object is made.
    engine_.scenes().Register("Persistent", [](engine::Scene&) {
      engine::GameObject::Create("GameManager")->AddComponent<game::shell::GameManager>();
    });
    engine_.scenes().LoadBoot("Persistent");
    engine_.Tick(1.0f / 32);

    engine::GameObject* camera_object = engine::GameObject::Create("Main Camera");
    camera_object->SetTag("MainCamera");
    auto* camera = camera_object->AddComponent<engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(3.0f);
    camera_object->transform().SetPosition({7.8f, -3.0f, -10});

    auto* store = engine::GameObject::Create("Store")->AddComponent<StoreGameObject>();
    auto* grid = engine::GameObject::Create("Grid")->AddComponent<StoreGrid>();
    // The store is given its grid before place starts adding shelves to it.
    store->storeGrid = grid;
    // All shelves share one picture and all goods another, so many items in the draw list use few
    // textures.
    auto shelf_picture = Picture(186, 186, {160, 110, 70, 255}, {0.5f, 0.5f});
    auto good_picture = Picture(160, 160, {200, 60, 120, 255}, {0.5f, 0.5f});
    int32_t id = 1;
    // Puts one item on the grid and fills its slots with goods. Each call uses up two ids, one for
    // the item and one for the good, so the string passed to InitializeShelf also differs from
    // call to call: "3", then "5".
    auto place = [&](int32_t x, int32_t row, int32_t cat, int32_t goods) {
      auto item = Item(id++, cat, 1, 1, goods);
      auto good = Item(id++, 501, 1, 1, 0);
      good->Assets()->push_back(std::make_shared<game::model::ItemAsset>());
      StoreShelf* shelf = store->InitializeShelf(x, row, item, std::to_string(id));
      // InitializeShelf can return null, in which case this cell is left without a shelf.
      if (!shelf) return;
      // The picture is set by hand and OnPictureReady called directly, so the benchmark does not
      // wait for pictures to be loaded. The goods below are treated the same way.
      shelf->picture->SetSprite(shelf_picture);
      shelf->OnPictureReady();
      for (int slot = 1; slot <= goods; ++slot) {
        shelf->SetItem(good, slot);
        // Slots count from 1 but _items from 0, so slot 2 is _items[1].
        auto* placed = shelf->_items[slot - 1].get();
        placed->picture->SetSprite(good_picture);
        placed->OnPictureReady();
      }
    };
    // Each column gets a light in row 0, shelves in rows 1 to 5 and a plant in row 6. With two
    // goods on each shelf that is 7 items and 10 goods per column.
    for (int32_t x = 0; x < StoreGrid::GridColumns; ++x) {
      place(x, 0, category::LIGHTING, 0);
      for (int32_t row = 1; row <= 5; ++row) place(x, row, category::SHELVES, 2);
      place(x, 6, category::PLANTS, 0);
    }
    auto wall = engine::GameObject::Create("Wall")->AddComponent<engine::SpriteRenderer>();
    wall->SetSprite(Picture(512, 320, {90, 200, 80, 255}, {0, 1}));
    // Tiling repeats the picture over the size set below instead of stretching it.
    wall->SetDrawMode(engine::SpriteDrawMode::kTiled);
    wall->SetSize({46, 14});
    wall->transform().SetLocalScale(StoreGrid::GraphicsScale);
    wall->SetSortingOrder(game::store::sorting::Wall);
    // If no avatar can be made, the floor is measured without one.
    if (auto* avatar = game::avatar::InstantiateAvatar(nullptr)) {
      avatar->transform().SetLocalScale({0.0034f, 0.0034f, 1});
      avatar->transform().SetPosition({7, -4.7f, 1});
    }
    // Runs one frame with the finished floor, so first-frame work stays outside the timed loop.
    engine_.Tick(1.0f / 32);
  }

  // One tick updates the scene, builds the draw list and rasterises it. Call it before reading
  // list() or screen(), which refer to data that graphics_ holds.
  void Frame() { engine_.Tick(1.0f / 60); }
  const engine::DrawList& list() const { return graphics_->draw_list(); }
  const engine::Texture2D& screen() const { return *graphics_->screen_texture(); }

 private:
  // Declared first because client_ and graphics_ are built from it. Members are destroyed in
  // reverse order, so the engine also outlives both.
  engine::Engine engine_;
  engine::HttpClient client_;
  std::unique_ptr<engine::Graphics> graphics_;
};

// SDL's software renderer given the same draw list: every item a copy of its source rectangle
// into its axis-aligned target rectangle, tinted.
class SdlSoftware {
 public:
  SdlSoftware() {
    // Must precede SDL_Init, which chooses the driver. The dummy driver works without a display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(SDL_INIT_VIDEO);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
  }
  ~SdlSoftware() {
    // The textures belong to the renderer and would be freed with it, so they are destroyed first.
    // The null checks below cover a constructor that failed halfway.
    for (auto& [texture, sdl] : textures_) SDL_DestroyTexture(sdl);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    SDL_Quit();
  }
  bool ok() const { return renderer_ != nullptr; }

  // Draws passes and items in list order, so later items cover earlier ones.
  void Draw(const engine::DrawList& list) {
    // Set on every call, because items without a texture change the draw colour further down.
    SDL_SetRenderDrawColor(renderer_, 40, 33, 50, 255);
    SDL_RenderClear(renderer_);
    for (const engine::DrawPass& pass : list.passes()) {
      // A pass with a target draws into that target, not to the screen, so it is left out here.
      if (pass.target) continue;
      for (const engine::DrawItem& item : pass.items) {
        // The transforms of (0, 0) and (1, 1) are opposite corners of the item. Taking min, max
        // and abs keeps the size positive when an axis is mirrored: corners (300, 100) and (200,
        // 180) give x 200, top 720 - 180 = 540, width 100 and height 80.
        engine::Vector2 a = item.transform.Apply({0, 0});
        engine::Vector2 b = item.transform.Apply({1, 1});
        SDL_Rect dst{int(std::min(a.x, b.x)), kHeight - int(std::max(a.y, b.y)),
                     int(std::abs(b.x - a.x)), int(std::abs(b.y - a.y))};
        // Clamping comes first because converting an out-of-range float to Uint8 is undefined. 0.5
        // becomes 127 and 2.0 becomes 255.
        auto c = [](float v) { return Uint8(std::clamp(v, 0.0f, 1.0f) * 255); };
        // An item without a texture is a plain rectangle in its own colour.
        if (!item.texture) {
          SDL_SetRenderDrawColor(renderer_, c(item.color.r), c(item.color.g), c(item.color.b),
                                 c(item.color.a));
          SDL_RenderFillRect(renderer_, &dst);
          continue;
        }
        SDL_Texture* texture = TextureOf(*item.texture);
        SDL_SetTextureColorMod(texture, c(item.color.r), c(item.color.g), c(item.color.b));
        SDL_SetTextureAlphaMod(texture, c(item.color.a));
        const engine::Rect& s = item.source;
        // source counts y from the bottom of the texture and SDL from the top. In a texture 160
        // high, a source with y 0 and height 40 starts at row 120.
        SDL_Rect src{int(s.x), item.texture->height() - int(s.y + s.height), int(s.width),
                     int(s.height)};
        SDL_RenderCopy(renderer_, texture, &src, &dst);
      }
    }
    // Makes SDL carry out any queued drawing now, so its cost falls inside the timed part.
    SDL_RenderFlush(renderer_);
  }
  const void* pixels() const { return surface_->pixels; }

 private:
  // Uploaded once, as a window's renderer keeps them.
  SDL_Texture* TextureOf(const engine::Texture2D& texture) {
    // The key is the texture's address, so a texture must stay alive and keep its pixels for as
    // long as its copy here is in use.
    auto it = textures_.find(&texture);
    if (it != textures_.end()) return it->second;
    SDL_Texture* sdl =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                          texture.width(), texture.height());
    // Rows bottom-up in our texture; SDL wants them top-down.
    std::vector<uint8_t> rows(size_t(texture.width()) * texture.height() * 4);
    const uint8_t* from = reinterpret_cast<const uint8_t*>(texture.pixels().data());
    size_t row = size_t(texture.width()) * 4;
    for (int y = 0; y < texture.height(); ++y) {
      // With a height of 160, row 0 lands in row 159 and row 159 in row 0.
      std::copy_n(from + row * y, row, rows.data() + row * (texture.height() - 1 - y));
    }
    // The last argument is the length of a row in bytes. SDL copies the pixels, so rows can go
    // when the function returns.
    SDL_UpdateTexture(sdl, nullptr, rows.data(), int(row));
    SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
    textures_[&texture] = sdl;
    return sdl;
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::map<const engine::Texture2D*, SDL_Texture*> textures_;
};

// Ours: update, draw list and rasterising; SDL: drawing the list that frame made.
// Arg: the rasteriser's threads (0: its default, one per core up to 8); SDL's renderer uses one.
void BM_FullStoreFloorFrameVsSdl(benchmark::State& state) {
  // The thread count is shared by the whole process. It is remembered here and put back at the
  // end, so that a later run with Arg 0 again measures the default.
  const int default_threads = engine::Rasteriser::Threads();
  if (state.range(0) > 0) engine::Rasteriser::SetThreads(int(state.range(0)));
  // The floor and SDL are set up before the loop, so building them is not timed.
  FullFloor floor;
  SdlSoftware sdl;
  if (!sdl.ok()) {
    state.SkipWithError("SDL software renderer unavailable");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    floor.Frame();
    benchmark::DoNotOptimize(floor.screen().pixels().data());
    // This one reading closes our time and opens SDL's.
    auto t1 = Clock::now();
    sdl.Draw(floor.list());
    benchmark::DoNotOptimize(sdl.pixels());
    auto t2 = Clock::now();
    ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
    theirs += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  double n = double(state.iterations());
  state.counters["ours_ms"] = ours / n;
  state.counters["sdl_ms"] = theirs / n;
  // Below 1 means our whole frame took less time than SDL's drawing alone: 3 ms against 6 ms gives
  // 0.5.
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  state.counters["items"] = double(floor.list().item_count());
  state.counters["threads"] = engine::Rasteriser::Threads();
  engine::Rasteriser::SetThreads(default_threads);
}
// Each Arg is a separate run that reads its value from state.range(0): first the default threads,
// then a single one.
BENCHMARK(BM_FullStoreFloorFrameVsSdl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
