/*
 * Loads the picture of an item asset and puts it on a UI image or a sprite renderer. A request
 * marks the asset id in the static Processing set, then starts either a PNG download or a bundle
 * request through GameManager. A finished fetch removes the mark and announces its sprite through
 * the static OnSpriteDownloaded event instead of drawing it directly. Enabled previews, the
 * fetching one included, compare the announced id with their own asset and draw on a match. A
 * preview can therefore show a picture that another one fetched, but only while it is subscribed,
 * between OnEnable and OnDisable.
 */
#include "game/shell/pictures/item_preview.h"

#include <algorithm>
#include <utility>

#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/texture.h"
#include "engine/http/http_request.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_keeper.h"
#include "game/shell/pictures/asset_bundle_manager.h"

namespace game::shell {

using DisplayType = model::ItemAsset::ItemAssetDisplayType;

std::set<std::string> ItemPreview::Processing;
ItemPreview::SpriteEvent ItemPreview::OnSpriteDownloaded;
int32_t ItemPreview::_unusedTexturesCounter = 0;
int32_t ItemPreview::unused_asset_releases_ = 0;

ItemPreview::ItemPreview()
    : _platformWithPNG(net::Settings::WebGLPlatform), self_(std::make_shared<ItemPreview*>(this)) {}

ItemPreview::~ItemPreview() {
  *self_ = nullptr;
  // The handler added in OnEnable holds a raw `this`, so the static event must drop it before the
  // object goes.
  OnSpriteDownloaded.Unsubscribe(listening_);
}

std::string ItemPreview::CurrentAssetId() const {
  return _asset ? std::to_string(_asset->Id) : std::string();
}

// A null asset, the pair already shown or an inactive object leaves the preview as it is. The
// inactive case returns before the members are set, so the same request made again once the object
// is active is not mistaken for one already shown.
void ItemPreview::InitWithItemAndAsset(int32_t item_id, std::shared_ptr<model::ItemAsset> asset) {
  if (!asset) return;
  if (_asset && _itemId == item_id && _asset->Id == asset->Id) return;
  if (!game_object().active_in_hierarchy()) return;
  _itemId = item_id;
  _asset = std::move(asset);
  _assetBundleType = _asset->DisplayType == DisplayType::SR ? model::AssetBundleType::Store
                                                            : model::AssetBundleType::Preview;
  if (behaviour == ComponentBehaviour::ImageWithLoader) {
    ShowLoader(true);
    if (itemImage) itemImage->SetEnabled(false);
  }
  // Must come before FetchBundle stores the new keeper, or the new request would be the one
  // unloaded.
  StopLoadingAndCleanupMemory();
  std::string asset_id = CurrentAssetId();
  if (Processing.contains(asset_id)) return;  // its announcement will reach this preview
  Processing.insert(asset_id);
  fetching_.push_back(asset_id);
  if (net::Settings::RuntimePlatform() == std::string_view(_platformWithPNG)) {
    // The routine gets its own copies of the item id and asset, because the members may change
    // while it waits. FetchBundle reads the members instead, before it returns.
    StartRoutine(FetchPng(_itemId, _asset, std::move(asset_id)));
  } else {
    FetchBundle(std::move(asset_id));
  }
}

// Null entries are skipped. With no asset list or no match, the preview keeps what it shows.
void ItemPreview::InitWithItemAndAssetDisplayType(model::Item& item, DisplayType display_type) {
  const auto& assets = item.Assets();
  if (!assets) return;
  for (const auto& asset : *assets) {
    if (asset && asset->DisplayType == display_type) {
      InitWithItemAndAsset(item.Id, asset);
      return;
    }
  }
}

engine::Routine ItemPreview::FetchPng(int32_t item_id, std::shared_ptr<model::ItemAsset> asset,
                                      std::string asset_id) {
  std::string url = net::UrlManager::Instance().GetPngPreviewURLForAsset(item_id, *asset);
  engine::HttpRequest request = engine::HttpRequest::Get(url);
  co_await request.Send();
  // Comes before the outcome is looked at, so each exit below leaves the id free to be fetched
  // again.
  FetchEnded(asset_id);
  if (request.is_transport_failure()) {
    FailPng(engine::RedactUrl(request.error()));
    co_return;
  }
  if (request.body().empty()) {
    FailPng("got empty image data for: " + engine::RedactUrl(url));
    co_return;
  }
  auto texture = engine::Texture2D::Create(1, 1, engine::TextureFormat::kARGB32);
  const std::string& body = request.body();
  if (!texture->LoadImage({reinterpret_cast<const uint8_t*>(body.data()), body.size()})) {
    FailPng("failed to get texture from image data for: " + engine::RedactUrl(url));
    co_return;
  }
  // The pivot follows the asset that was fetched, not the one the preview may have moved on to.
  engine::Vector2 pivot = asset->DisplayType == DisplayType::ST ? PivotCenter : PivotTopLeft;
  ReportSpriteReady(asset_id, engine::Sprite::Create(texture, pivot, 100.0f));
}

void ItemPreview::FailPng(const std::string& reason) {
  engine::LogWarning("error during loading sprite: " + reason);
  ShowLoader(false);
}

void ItemPreview::FetchBundle(std::string asset_id) {
  GameManager* manager = GameManager::Instance();
  if (!manager) {
    engine::LogWarning("No run-long object to fetch the picture of asset " + asset_id);
    FetchEnded(asset_id);
    return;
  }
  std::string url =
      net::UrlManager::Instance().BuildAssetBundleUrl(std::to_string(_itemId), _assetBundleType);
  // The call-back carries what was fetched: the preview may show another asset by then, or be
  // gone, and the fetched id must neither stay marked nor be announced as another asset.
  std::weak_ptr<ItemPreview*> self = self_;
  auto callback = [self, asset_id](AssetBundleKeeper& keeper) {
    // GameManager calls back after the last asset id of the keeper even when that asset did not
    // load. Its entry is then absent from Assets and the sprite is null.
    auto it = keeper.Assets.find(asset_id);
    std::shared_ptr<engine::Sprite> sprite = it == keeper.Assets.end() ? nullptr : it->second;
    std::shared_ptr<ItemPreview*> alive = self.lock();
    ItemPreview* preview = alive ? *alive : nullptr;
    if (preview) {
      preview->FetchEnded(asset_id);
    } else {
      // With the preview gone there is no fetching_ list to update, only the shared mark.
      Processing.erase(asset_id);
    }
    // Checked after the mark is removed, so a missing sprite does not block later requests for
    // this id.
    if (!sprite) return;
    if (preview) {
      preview->ReportSpriteReady(asset_id, std::move(sprite));
    } else {
      OnSpriteDownloaded.Raise(nullptr, ItemPreviewEventArgs{asset_id, std::move(sprite)});
    }
  };
  // The keeper lists a single asset id, so its call-back comes after that one asset. It is held in
  // _itemKeeper so that StopLoadingAndCleanupMemory can unload this same request.
  _itemKeeper =
      std::make_shared<AssetBundleKeeper>(_itemId, std::move(url), _asset->AssetVersion,
                                          std::vector<std::string>{asset_id}, std::move(callback));
  manager->RequestAssetBundle(_itemKeeper);
}

// Takes out one entry per ended fetch. An id no longer listed, as after OnDisable has emptied the
// list, is no error.
void ItemPreview::FetchEnded(const std::string& asset_id) {
  Processing.erase(asset_id);
  auto it = std::find(fetching_.begin(), fetching_.end(), asset_id);
  if (it != fetching_.end()) fetching_.erase(it);
}

void ItemPreview::ReportSpriteReady(const std::string& asset_id,
                                    std::shared_ptr<engine::Sprite> sprite) {
  OnSpriteDownloaded.Raise(this, ItemPreviewEventArgs{asset_id, std::move(sprite)});
}

void ItemPreview::OnSpriteDownloadedAndReady(const ItemPreviewEventArgs& args) {
  // Drops announcements for other assets, and all of them after Clear, when _asset is null.
  if (!_asset || CurrentAssetId() != args.AssetId) return;
  RenderSprite(args.Sprite);
  SpriteReady.Raise(this, args);
}

void ItemPreview::RenderSprite(const std::shared_ptr<engine::Sprite>& sprite) {
  // In this mode neither the loader nor the UI image is touched.
  if (behaviour == ComponentBehaviour::SpriteRenderer) {
    if (spriteRenderer) spriteRenderer->SetSprite(sprite);
    return;
  }
  ShowLoader(false);
  if (itemImage) {
    itemImage->SetSprite(sprite);
    itemImage->SetPreserveAspect(true);
    itemImage->SetEnabled(true);
  }
}

void ItemPreview::ShowLoader(bool shown) {
  if (loadingImage) loadingImage->SetEnabled(shown);
}

void ItemPreview::StopLoadingAndCleanupMemory() {
  if (_itemKeeper) {
    AssetBundleManager::Unload(*_itemKeeper);
    _itemKeeper.reset();
  }
  // The sprite is counted but not taken off here, so this has to run before a caller sets the
  // sprites to null. The counter is shared by all previews: with 14 counted, the next one brings
  // it to 15, resets it to 0 and asks for the release.
  bool on_screen =
      (itemImage && itemImage->sprite()) || (spriteRenderer && spriteRenderer->sprite());
  if (on_screen) ++_unusedTexturesCounter;
  if (_unusedTexturesCounter >= kReleaseEvery) {
    _unusedTexturesCounter = 0;
    ++unused_asset_releases_;
    engine::Resources::UnloadUnusedAssetsAsync();
  }
}

void ItemPreview::Clear() {
  StopLoadingAndCleanupMemory();
  _itemId = 0;
  // Without an asset, the "already shown" test in InitWithItemAndAsset fails, so the same item and
  // asset are accepted again.
  _asset.reset();
  ShowLoader(false);
  if (itemImage) {
    itemImage->SetSprite(nullptr);
    itemImage->SetEnabled(false);
  }
  if (spriteRenderer) spriteRenderer->SetSprite(nullptr);
}

void ItemPreview::OnEnable() {
  listening_ = OnSpriteDownloaded.Subscribe(
      [this](ItemPreview*, const ItemPreviewEventArgs& args) { OnSpriteDownloadedAndReady(args); });
}

void ItemPreview::OnDisable() {
  OnSpriteDownloaded.Unsubscribe(listening_);
  listening_ = {};
  if (_asset) {
    StopLoadingAndCleanupMemory();
    Processing.erase(CurrentAssetId());
  }
  // Covers fetches of earlier assets too. A mark left behind would make other previews wait for an
  // announcement instead of starting their own fetch.
  for (const std::string& asset_id : fetching_) Processing.erase(asset_id);
  fetching_.clear();
}

}  // namespace game::shell
