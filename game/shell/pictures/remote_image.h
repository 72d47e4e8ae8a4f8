// Fills one UI image with a downloaded picture that is not an item picture: a plain image address
// decoded on the device, or a sprite out of an asset bundle that is released at once. Both are
// routines the caller starts on its own object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/gfx/sprite.h"
#include "engine/routine/routine.h"
#include "engine/ui/graphic.h"

namespace game::shell {

class RemoteImage : public engine::Component {
 public:
  static constexpr engine::Vector2 PivotCenter{0.5f, 0.5f};
  // Bundle addresses being fetched; an address may stand in it more than once.
  static std::vector<std::string> BundlesInProgress;

  // The image on the same object, found when the component wakes (a test may set it before).
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Image> loadingImage;  // optional, set in the scene

  engine::Event<RemoteImage*, std::shared_ptr<engine::Sprite>> SpriteReady;

  void Awake() override;
  void OnDisable() override;

  engine::Routine DownloadImage(std::string url, bool preserve_aspect);
  engine::Routine DownloadAssetBundle(std::string asset_name, std::string url, uint32_t version,
                                      bool preserve_aspect);
  // A sprite over a new 1 by 1 texture.
  static std::shared_ptr<engine::Sprite> GetEmptySprite();
  void StopLoadingAndCleanupMemory();
  // Shows nothing, and a download still on its way is dropped when it comes (a recycled row).
  void Clear();

  const std::string& url() const { return _url; }
  static int32_t unused_textures_counter() { return _unusedTexturesCounter; }
  static int32_t unused_asset_releases() { return unused_asset_releases_; }

 private:
  static constexpr int32_t kReleaseEvery = 10;

  void OnSpriteDownloadSuccess(const std::shared_ptr<engine::Sprite>& sprite);
  void OnError(const std::string& text);
  void ShowLoader(bool shown);
  static void RemoveMark(const std::string& url);

  std::string _url;
  bool _preserveAspect = false;

  static int32_t _unusedTexturesCounter;
  static int32_t unused_asset_releases_;
};

}  // namespace game::shell
