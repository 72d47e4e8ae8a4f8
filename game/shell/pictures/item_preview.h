// Shows the picture of one catalogue item asset in a list cell, a pop-up or a store object: a PNG
// preview on the web build, a bundle everywhere else. One fetch per asset id runs at a time, and
// its result reaches every enabled preview showing that asset.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/sprite.h"
#include "engine/routine/routine.h"
#include "engine/ui/graphic.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/enums.h"

namespace game::shell {

class AssetBundleKeeper;
class ItemPreview;

struct ItemPreviewEventArgs {
  std::string AssetId;  // decimal
  std::shared_ptr<engine::Sprite> Sprite;
};

class ItemPreview : public engine::Component {
 public:
  enum class ComponentBehaviour : int32_t { ImageWithLoader = 0, SpriteRenderer = 1 };
  using SpriteEvent = engine::Event<ItemPreview*, const ItemPreviewEventArgs&>;

  static constexpr engine::Vector2 PivotCenter{0.5f, 0.5f};
  static constexpr engine::Vector2 PivotTopLeft{0.0f, 1.0f};
  // Asset ids (decimal) whose fetch runs.
  static std::set<std::string> Processing;
  // Raised once per finished fetch under the fetched asset id; the sender is the preview that
  // fetched it, none when that one is gone.
  static SpriteEvent OnSpriteDownloaded;

  // Set in the scene.
  engine::Ref<engine::Image> itemImage;
  engine::Ref<engine::Image> loadingImage;  // optional
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  ComponentBehaviour behaviour = ComponentBehaviour::ImageWithLoader;

  // After this preview put a sprite of its own asset on screen.
  SpriteEvent SpriteReady;

  ItemPreview();
  ~ItemPreview() override;

  void InitWithItemAndAsset(int32_t item_id, std::shared_ptr<model::ItemAsset> asset);
  // The item's first asset of that display type; nothing when it has none.
  void InitWithItemAndAssetDisplayType(model::Item& item,
                                       model::ItemAsset::ItemAssetDisplayType display_type);
  // Releases the current bundle request and counts the released picture; every 15th release
  // frees the assets nobody holds.
  void StopLoadingAndCleanupMemory();
  // Shows nothing: a late picture of the earlier asset is dropped, and the next asset is fetched
  // even when it is the same one (a recycled list row).
  void Clear();

  void OnEnable() override;
  void OnDisable() override;

  int32_t item_id() const { return _itemId; }
  const std::shared_ptr<model::ItemAsset>& asset() const { return _asset; }
  static int32_t unused_textures_counter() { return _unusedTexturesCounter; }
  // How many releases of unreferenced assets the previews asked for in this run.
  static int32_t unused_asset_releases() { return unused_asset_releases_; }

 private:
  static constexpr int32_t kReleaseEvery = 15;

  engine::Routine FetchPng(int32_t item_id, std::shared_ptr<model::ItemAsset> asset,
                           std::string asset_id);
  void FetchBundle(std::string asset_id);
  // A fetch of `asset_id` has ended: its mark goes whatever the outcome.
  void FetchEnded(const std::string& asset_id);
  void ReportSpriteReady(const std::string& asset_id, std::shared_ptr<engine::Sprite> sprite);
  void OnSpriteDownloadedAndReady(const ItemPreviewEventArgs& args);
  void RenderSprite(const std::shared_ptr<engine::Sprite>& sprite);
  void ShowLoader(bool shown);
  void FailPng(const std::string& reason);
  std::string CurrentAssetId() const;

  int32_t _itemId = 0;
  std::shared_ptr<model::ItemAsset> _asset;
  model::AssetBundleType _assetBundleType = model::AssetBundleType::Preview;
  std::shared_ptr<AssetBundleKeeper> _itemKeeper;
  std::string _platformWithPNG;
  // Fetches this preview started that have not ended; their marks go when it is disabled.
  std::vector<std::string> fetching_;
  engine::EventToken listening_;
  std::shared_ptr<ItemPreview*> self_;  // cleared on destruction, for late call-backs

  static int32_t _unusedTexturesCounter;
  static int32_t unused_asset_releases_;
};

}  // namespace game::shell
