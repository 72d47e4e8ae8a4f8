/*
 * Downloads a picture, from an image address or out of an asset bundle, and shows it on one UI
 * image. Both routines store the address in _url, hide the image, show the loader and wait.
 * Afterwards they compare _url with their own copy, so a result whose address has been replaced or
 * cleared is dropped. Bundle fetches of the same address take turns through the static
 * BundlesInProgress list. A sprite that is accepted goes through OnSpriteDownloadSuccess, which
 * shows it and raises SpriteReady.
 */
#include "game/shell/pictures/remote_image.h"

#include <algorithm>
#include <utility>

#include "engine/assets/bundle_download.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/texture.h"
#include "engine/http/http_request.h"

namespace game::shell {

std::vector<std::string> RemoteImage::BundlesInProgress;
int32_t RemoteImage::_unusedTexturesCounter = 0;
int32_t RemoteImage::unused_asset_releases_ = 0;

void RemoteImage::Awake() {
  if (!image) image = game_object().GetComponent<engine::Image>();
}

void RemoteImage::OnDisable() {
  // Needs the old _url to find its mark, so the address is cleared only afterwards. The empty _url
  // then makes a download still running fail its address check.
  StopLoadingAndCleanupMemory();
  _url.clear();
}

std::shared_ptr<engine::Sprite> RemoteImage::GetEmptySprite() {
  auto texture = engine::Texture2D::Create(1, 1, engine::TextureFormat::kARGB32);
  return engine::Sprite::Create(texture, engine::Rect(0, 0, 1, 1), PivotCenter, 100.0f);
}

// Removes one entry only, so other entries of the same address stay. An address not in the list
// changes nothing.
void RemoteImage::RemoveMark(const std::string& url) {
  auto it = std::find(BundlesInProgress.begin(), BundlesInProgress.end(), url);
  if (it != BundlesInProgress.end()) BundlesInProgress.erase(it);
}

void RemoteImage::StopLoadingAndCleanupMemory() {
  RemoveMark(_url);
  // Counts only an image that holds a sprite, so Clear calls this before it sets the sprite to
  // null. The counter is shared by all RemoteImage objects: the tenth count resets it to 0 and
  // asks for the release.
  if (image && image->sprite()) ++_unusedTexturesCounter;
  if (_unusedTexturesCounter >= kReleaseEvery) {
    _unusedTexturesCounter = 0;
    ++unused_asset_releases_;
    engine::Resources::UnloadUnusedAssetsAsync();
  }
}

void RemoteImage::Clear() {
  StopLoadingAndCleanupMemory();
  _url.clear();
  ShowLoader(false);
  if (image) image->SetSprite(nullptr);
}

void RemoteImage::ShowLoader(bool shown) {
  if (loadingImage) loadingImage->SetEnabled(shown);
}

engine::Routine RemoteImage::DownloadImage(std::string url, bool preserve_aspect) {
  // An empty _url never matches, so after Clear or OnDisable the same address is downloaded again.
  if (!_url.empty() && _url == url) co_return;  // shown or on its way
  _url = url;
  _preserveAspect = preserve_aspect;
  ShowLoader(true);
  if (image) image->SetEnabled(false);
  StopLoadingAndCleanupMemory();
  engine::HttpRequest request = engine::HttpRequest::Get(url);
  co_await request.Send();
  // A newer address took this image's place meanwhile: its own fetch shows it.
  if (_url != url) co_return;
  if (request.is_transport_failure()) {
    OnError(engine::RedactUrl(request.error()));
    co_return;
  }
  const std::string& body = request.body();
  if (body.empty()) {
    engine::LogWarning("empty texture for:  " + engine::RedactUrl(url));
    // An empty or undecodable body still counts as a result: the image is enabled with the blank
    // sprite and SpriteReady is raised. A transport failure only logs and hides the loader.
    OnSpriteDownloadSuccess(GetEmptySprite());
    co_return;
  }
  auto texture = engine::Texture2D::Create(1, 1, engine::TextureFormat::kARGB32);
  if (!texture->LoadImage({reinterpret_cast<const uint8_t*>(body.data()), body.size()})) {
    engine::LogWarning("problematic texture for:  " + engine::RedactUrl(url));
    OnSpriteDownloadSuccess(GetEmptySprite());
    co_return;
  }
  OnSpriteDownloadSuccess(engine::Sprite::Create(texture, PivotCenter, 100.0f));
}

engine::Routine RemoteImage::DownloadAssetBundle(std::string asset_name, std::string url,
                                                 uint32_t version, bool preserve_aspect) {
  // Runs while _url still holds the previous address, since that is the mark it removes.
  StopLoadingAndCleanupMemory();
  _url = url;
  _preserveAspect = preserve_aspect;
  ShowLoader(true);
  if (image) image->SetEnabled(false);
  // Looks again each frame until no fetch of this address is marked. Nothing suspends between the
  // last look and the push below, so two waiting routines cannot both pass on the same frame.
  while (std::find(BundlesInProgress.begin(), BundlesInProgress.end(), url) !=
         BundlesInProgress.end()) {
    co_await engine::NextFrame();
  }
  BundlesInProgress.push_back(url);
  engine::BundleDownload download = engine::BundleDownload::Get(url, version);
  co_await download;
  // The mark of the address this fetch made, whatever the component shows now.
  RemoveMark(url);
  if (download.is_transport_failure()) {
    if (_url == url) OnError(engine::RedactUrl(download.error()));
    co_return;
  }
  std::shared_ptr<engine::AssetBundle> bundle = download.bundle();
  if (!bundle) co_return;
  std::shared_ptr<engine::Sprite> sprite = bundle->LoadSprite(asset_name);
  // The sprite is loaded first and still used afterwards, hence `false`, which keeps loaded
  // objects. Unloading before the address check releases the bundle even when its picture is no
  // longer wanted.
  bundle->Unload(false);
  if (_url != url) co_return;
  if (sprite) {
    OnSpriteDownloadSuccess(sprite);
  } else {
    OnError("Empty texture for asset: " + asset_name + " in url: " + engine::RedactUrl(url));
  }
}

void RemoteImage::OnError(const std::string& text) {
  engine::Log("error during loading: " + text);
  ShowLoader(false);
}

// Callers compare _url first, so a replaced request does not get this far. Enabling the image
// undoes the hiding done when the download began, and SpriteReady is raised even when there is no
// image.
void RemoteImage::OnSpriteDownloadSuccess(const std::shared_ptr<engine::Sprite>& sprite) {
  ShowLoader(false);
  if (image) {
    image->SetSprite(sprite);
    image->SetPreserveAspect(_preserveAspect);
    image->SetEnabled(true);
  }
  SpriteReady.Raise(this, sprite);
}

}  // namespace game::shell
