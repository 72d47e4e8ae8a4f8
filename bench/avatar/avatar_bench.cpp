// Dressing and drawing a fully dressed avatar, against drawing as many plain sprites with the
// same pictures in the same run. Run a Release build:
//   build/release/bench/avatar/bench_avatar
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/graphics.h"
#include "engine/io/file_util.h"
#include "engine/io/msgpack/gzip.h"
#include "game/avatar/instantiate_avatar.h"
#include "game/model/catalogue/catalogue_decoder.h"
#include "server/content/catalogue_plan.h"
#include "server/content/content_generator.h"
#include "server/content/layout/content_layout.h"

namespace {

namespace fs = std::filesystem;
using game::model::Item;

// A power of two, so the step is exact in binary floating point.
constexpr float kFrame = 1.0f / 32.0f;

// One world: the generated content, an avatar wearing one item of each category it can show
// with the pictures loaded once, and a group of plain sprites of the same pictures.
class World {
 public:
  World()
      : graphics_(engine_, Options()),
        library_(std::vector<fs::path>{fs::path(QUILLORA_SOURCE_DIR) / "assets",
                                       Folder() / "content" / "client"}) {
    engine::AnimatorControllers::SetAssetsRoot(fs::path(QUILLORA_SOURCE_DIR) / "assets");
    // Has to come before the avatar's options, which copy the catalogue_ pointer that Generate
    // sets.
    Generate();
    engine::GameObject* camera = engine::GameObject::Create("CAMERA_MAIN");
    camera->transform().SetPosition({0, 48, -10});
    camera->AddComponent<engine::Camera>()->SetOrthographicSize(340);

    game::avatar::AvatarOptions options;
    options.catalogue = catalogue_;
    // Serve answers within the request itself, so a dressing doesn't wait for a later frame to get
    // its pictures. The lambda keeps this, so the World must stay where it was built.
    options.request_asset_bundle = [this](std::shared_ptr<game::shell::AssetBundleKeeper> k) {
      Serve(*k);
    };
    avatar_ = game::avatar::InstantiateAvatar(nullptr, options);
    // These three ids are worn as given; the loop below adds up to one item for each of its 13
    // categories, so look_ ends with at most 16 ids.
    for (int32_t id : {41, 1313, 1330}) look_.push_back(id);
    for (int32_t category : {601, 504, 515, 516, 520, 503, 510, 519, 512, 502, 521, 501, 523}) {
      for (const auto& [id, item] : *catalogue_->Catalogue()->items) {
        // The first item met in a category wins; a category without items adds nothing.
        if (item->Category == category) {
          look_.push_back(id);
          break;
        }
      }
    }
    // The first dressing loads the pictures into sprites_. Since look_ doesn't change afterwards,
    // the timed dressings find them there and read no files. The tick lets the avatar settle
    // before its pieces are counted.
    Dress();
    engine_.Tick(kFrame);
    // As many plain sprites as the avatar draws, with its pictures at its places.
    plain_root_ = engine::GameObject::Create("Plain");
    for (const auto& piece : avatar_->_bodyAssets) {
      // Pieces that are empty, have no picture or are inactive are left out, so the plain group
      // holds one sprite for each piece the avatar shows.
      if (!piece || !piece->spriteRenderer->sprite() || !piece->game_object().active_in_hierarchy())
        continue;
      engine::GameObject* object = engine::GameObject::Create("Sprite", &plain_root_->transform());
      object->transform().SetPosition(piece->game_object().transform().position());
      object->transform().SetLocalScale({100, 100, 1});
      auto* renderer = object->AddComponent<engine::SpriteRenderer>();
      renderer->SetSprite(piece->spriteRenderer->sprite());
      // The same sorting order keeps the same pictures on top of each other as on the avatar.
      renderer->SetSortingOrder(piece->spriteRenderer->sorting_order());
      ++sprite_count_;
    }
    plain_root_->SetActive(false);
  }
  ~World() {
    // With an error code, remove_all reports a failed deletion there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
  }

  // Builds a new record with its own copy of look_ on each call, so that small cost is part of the
  // timed dressing.
  void Dress() {
    auto record = std::make_shared<game::model::UserAvatar>();
    record->Items = std::make_shared<game::model::List<int32_t>>(look_);
    avatar_->DressAll(record);
  }
  void ShowAvatar(bool avatar) {
    // Exactly one of the two groups is active after this, so a frame is charged with only one of
    // them.
    avatar_->game_object().SetActive(avatar);
    plain_root_->SetActive(!avatar);
  }
  void Frame() { engine_.Tick(kFrame); }
  int sprites() const { return sprite_count_; }

 private:
  static engine::GraphicsOptions Options() {
    engine::GraphicsOptions options;
    options.screen_width = 480;
    options.screen_height = 800;
    options.rasterise_screen = true;
    return options;
  }
  static fs::path Folder() {
    // The process id keeps two runs at the same time apart, and it gives the same folder on each
    // call, so the destructor removes what Generate wrote.
    return fs::temp_directory_path() / ("quillora-avatar-bench-" + std::to_string(::getpid()));
  }
  void Generate() {
    server::content::ContentOptions options;
    options.out = Folder() / "content";
    // One item in a category is enough, as the look takes only the first one it meets, and it
    // keeps the start short.
    options.catalogue.items_per_category = 1;
    server::content::ContentSummary summary;
    std::string error;
    if (!server::content::GenerateContent(options, &summary, &error)) std::abort();
    // substr(1) drops the leading slash: joining a path with an absolute one would throw away the
    // folder on the left.
    auto gz = engine::ReadFileToString(options.out / summary.catalogue_path.substr(1));
    std::vector<uint8_t> body;
    // gz is tested first, so a file that can't be read isn't dereferenced.
    if (!gz || !engine::GzipDecompress({reinterpret_cast<const uint8_t*>(gz->data()), gz->size()},
                                       &body, &error))
      std::abort();
    catalogue_ = std::make_shared<game::model::CatalogueController>(
        game::model::CatalogueControllerOptions{});
    catalogue_->SetCatalogue(game::model::DecodeCatalogue(body).catalogue);
  }
  // The picture pipeline with every picture already loaded: answers at once.
  void Serve(game::shell::AssetBundleKeeper& keeper) {
    for (const std::string& key : keeper.AssetsIds) {
      // A reference into the map: filling sprite below also fills the cache for the next request
      // of this key.
      std::shared_ptr<engine::Sprite>& sprite = sprites_[key];
      if (!sprite) {
        const game::model::ItemAsset* asset = game::avatar::pieces::FindPicture(*keeper.Item, key);
        auto png = engine::ReadFileToString(
            Folder() / "content" /
            server::content::PngPreviewPath(keeper.Item->Id, asset->Id).substr(1));
        auto texture = engine::Texture2D::FromImage(
            {reinterpret_cast<const uint8_t*>(png->data()), png->size()});
        sprite = engine::Sprite::Create(texture, server::content::PivotFor(*keeper.Item, *asset));
      }
      keeper.Assets[key] = sprite;
    }
    // Called last, when Assets holds an entry for each requested key.
    if (keeper.Callback) keeper.Callback(keeper);
  }

  // graphics_ is built from engine_ and must be declared after it, so that it is also destroyed
  // first.
  engine::Engine engine_;
  engine::Graphics graphics_;
  engine::ResourceLibrary library_;
  std::shared_ptr<game::model::CatalogueController> catalogue_;
  std::map<std::string, std::shared_ptr<engine::Sprite>> sprites_;
  // The avatar and the plain root are plain pointers; World doesn't delete them itself.
  game::avatar::DressingController* avatar_ = nullptr;
  engine::GameObject* plain_root_ = nullptr;
  std::vector<int32_t> look_;
  int sprite_count_ = 0;
};

World& TheWorld() {
  // Built on the first call and kept until the program ends, so the set-up isn't repeated when the
  // library calls the benchmark function again.
  static World world;
  return world;
}

// One dressing and one drawn frame of the avatar, then one frame of the plain sprites; the
// counter is the ratio of the two times.
void BM_DressAndDrawAvatarVsPlainSprites(benchmark::State& state) {
  World& world = TheWorld();
  using Clock = std::chrono::steady_clock;
  Clock::duration avatar{}, plain{};
  for (auto _ : state) {
    // Switching the groups happens outside both clock readings. The library's own time for the
    // loop does include it, so read the counters for the comparison.
    world.ShowAvatar(true);
    auto start = Clock::now();
    world.Dress();
    world.Frame();
    // This share holds dressing plus one frame, the plain share below only one frame.
    avatar += Clock::now() - start;
    world.ShowAvatar(false);
    start = Clock::now();
    world.Frame();
    plain += Clock::now() - start;
  }
  state.counters["sprites"] = world.sprites();
  // The sum is divided by the number of iterations: 250000 us over 100 iterations shows as 2500.
  state.counters["avatar_us"] =
      benchmark::Counter(std::chrono::duration<double, std::micro>(avatar).count(),
                         benchmark::Counter::kAvgIterations);
  state.counters["plain_us"] = benchmark::Counter(
      std::chrono::duration<double, std::micro>(plain).count(), benchmark::Counter::kAvgIterations);
  // Both totals cover the same iterations, so their number cancels out: 3 s against 2 s gives 1.5.
  state.counters["ratio_to_plain"] =
      std::chrono::duration<double>(avatar).count() / std::chrono::duration<double>(plain).count();
}
BENCHMARK(BM_DressAndDrawAvatarVsPlainSprites)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
