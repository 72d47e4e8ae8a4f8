// The one object of the boot scene that lives for the whole run: it owns the working copy of the
// data model, carries the flags and screen defaults one scene leaves for the next, and offers the
// operations several scenes share. Scene components reach it through GameManager::Instance() and
// read a record through it at the time of use, since answers replace records wholesale.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "game/model/avatar.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/model/enums.h"
#include "game/model/fashion_show.h"
#include "game/model/json_game.h"
#include "game/model/shared.h"
#include "game/model/store.h"
#include "game/model/user.h"
#include "game/net/game_manager_link.h"
#include "game/net/net.h"
#include "game/net/requests/game_records_link.h"
#include "game/net/requests/lobby_link.h"
#include "game/shell/scene_controls.h"
#include "game/shell/shop_seams.h"

namespace game::shell {

class AssetBundleKeeper;

class GameManager : public engine::Component,
                    public net::GameManagerLink,
                    public net::GameRecordsLink,
                    public net::FashionShowLobbyLink {
 public:
  // The single instance; none before the first one wakes and after it is destroyed.
  static GameManager* Instance();

  // A second instance destroys its own object. The first makes, in this order, the product list,
  // Net, the catalogue store, the player, the neighbour, the configuration and the store record.
  void Awake() override;
  void OnDestroy() override;

  // ---- members -----------------------------------------------------------------------------
  engine::Ref<engine::GameObject> fpsDebug;  // the frame-rate overlay, set in the boot scene
  // What the catalogue store is made with; the boot scene sets it before the object wakes. A
  // missing fetcher or address builder gets the HTTP fetcher and the content-server address.
  model::CatalogueControllerOptions catalogue_options;

  // None until the shop provides the product list.
  const std::shared_ptr<shop::GameStoreProducts>& GameStoreProducts() const { return products_; }
  SceneControls* sceneControlsManager() const { return scene_controls_; }
  void SetSceneControlsManager(SceneControls* scene_controls) { scene_controls_ = scene_controls; }

  bool Maintenance() const override { return maintenance_; }
  void SetMaintenance(bool value) override { maintenance_ = value; }
  bool ForceBuildUpdate() const override { return force_build_update_; }
  void SetForceBuildUpdate(bool value) override { force_build_update_ = value; }

  const std::shared_ptr<net::Net>& Net() const { return net_; }
  const std::shared_ptr<model::CatalogueController>& CatalogueController() const {
    return catalogue_controller_;
  }
  // The developer test scenes bring a catalogue of their own.
  void SetCatalogueController(std::shared_ptr<model::CatalogueController> controller) {
    catalogue_controller_ = std::move(controller);
  }

  // The records. Player, neighbour, configuration and store are never absent: a replacement
  // without a record keeps the held one.
  const model::Shared<model::User>& User() const override { return user_; }
  void SetUser(model::Shared<model::User> user) override;
  const model::Shared<model::User>& Neighbor() const override { return neighbor_; }
  void SetNeighbor(model::Shared<model::User> neighbor) override;
  const model::Shared<model::JsonGame>& Game() const override { return game_; }
  void SetGame(model::Shared<model::JsonGame> game) override;
  const model::Shared<model::Store>& Store() const override { return store_; }
  void SetStore(model::Shared<model::Store> store) override;
  // None when the player has no current show.
  const model::Shared<model::DictionaryFashionShow>& FashionShow() const override {
    return fashion_show_;
  }
  void SetFashionShow(model::Shared<model::DictionaryFashionShow> show) override {
    fashion_show_ = std::move(show);
  }
  const model::Shared<model::DictionaryFashionShow>& VisitedFashionShow() const override {
    return visited_fashion_show_;
  }
  void SetVisitedFashionShow(model::Shared<model::DictionaryFashionShow> show) override {
    visited_fashion_show_ = std::move(show);
  }
  // Created empty on its first read and kept.
  const model::Shared<model::AllFashionShows>& AllFashionShows() const {
    return all_fashion_shows_.get();
  }
  void SetAllFashionShows(model::Shared<model::AllFashionShows> shows) override {
    all_fashion_shows_ = std::move(shows);
  }

  // Screen defaults: each screen keeps the tab it showed last; callers may set one before a
  // change to that screen.
  model::CollectionSceneCategory collectionDefaultActiveCategory =
      model::CollectionSceneCategory::Regular;
  model::CollectionFilter collectionDefaultActiveFilter = model::CollectionFilter::Lowest;
  model::MallsModalWindowTab mallsDefaultActiveCategory = model::MallsModalWindowTab::Regular;
  model::NeighborsModalWindowTab neighborsDefaultActiveCategory =
      model::NeighborsModalWindowTab::Visit;
  model::FashionShowModalWindowTab fashionShowDefaultActiveCategory =
      model::FashionShowModalWindowTab::Popular;

  engine::Event<model::Shared<model::UserAvatar>> AfterAvatarSaved;
  engine::Event<int32_t, int64_t> AfterAvatarMakeupApplied;  // category, version
  engine::Event<bool> UsersVipStatusChanged;
  // Raised by LogOut once the stored identity is gone, before the change to "Login": what the
  // run keeps for one player (the friends list) is dropped here.
  engine::Event<> LoggedOut;

  // Item ids the closet keeps between its openings; none at start.
  model::Shared<model::List<int32_t>> CachedWardrobeItems;
  // Once-per-run flags; a log-out keeps them.
  bool FiveDayGiftsPopupShowed = false;
  bool FashionShowPopupShowed = false;
  bool WebglAdsAvailable = false;
  int64_t lookBookLaunchUserId = 0;

  // ---- operations --------------------------------------------------------------------------
  // Reads the player and copies credits, coins, tokens, spins, energy and experience into the
  // held player's Stats through its setters, after running `callback` and hiding the overlay.
  // When the read ends without an answer the callback does not run; an overlay this call showed
  // is hidden all the same.
  void RefreshUserStats(std::function<void()> callback, bool show_loading_animation);
  // The same, and the held player's closet is replaced with the answer's.
  void RefreshUserStatsWithCloset(std::function<void()> callback, bool show_loading_animation);
  void PurchaseCallback();

  void EmitAfterAvatarSaved(model::Shared<model::UserAvatar> avatar);
  void EmitAfterAvatarMakeupApplied(int32_t category, int64_t version);
  // Raises UsersVipStatusChanged with the player's current club flag.
  void EmitAfterVipClubChanges();

  // False while the current show runs, and after it while the player's prize waits to be claimed.
  bool IsAbleToJoinFashionShow() const;

  // Clears the cached closet items and the stored identity and changes to "Login"; the
  // maintenance and update flags stay for the log-in scene.
  void LogOut() override;
  void ClearCachedWardrobeItems();

  // A mall of the catalogue opens "MallStore", any other id that player's "NeighborStore". Text
  // that is not a decimal number in range changes nothing and gives false.
  bool OpenStoreView(std::string_view store_id);
  void OpenFashionShowView(std::string_view show_id);
  void SetPersonalizedAdsForUser(bool is_enabled);
  void OpenVipClubPopup();

  // ---- item pictures (built in game/shell/pictures) ------------------------------------------
  // Counts one more pending request and starts serving the keeper on this object, so it goes on
  // when the requester is deactivated; returns at once.
  void RequestAssetBundle(std::shared_ptr<AssetBundleKeeper> keeper);
  // Waits for the keeper's bundle, starting its one transfer when none runs.
  engine::Routine DownloadAssetBundle(std::shared_ptr<AssetBundleKeeper> keeper);
  // Fills the keeper's sprites from the sprite cache or its bundle, then calls it back.
  engine::Routine DownloadAssetBundleAsset(std::shared_ptr<AssetBundleKeeper> keeper);

  // ---- entry points the web build's host page calls by name, and its two calls out to the page
  // (game/shell/platform/game_manager_webgl.cpp) -------------------------------------------------
  void SetUserId(const std::string& user_id);
  // Stores the token; while the log-in scene is loaded its loading starts.
  void SetAccessToken(const std::string& access_token);
  // Taken only for the scheme and host of a configured API host.
  void SetApiURL(const std::string& api_url);
  void SetAdsAvailable(const std::string& value);
  void SetFPSDebugVisible(const std::string& value);
  void SetGameLaunchStoreId(const std::string& store_id);
  void SetGameLaunchFashionShowId(const std::string& show_id);
  void SetGameLaunchLookBookId(const std::string& look_book_id);
  void PauseGame();
  void ResumeGame();
  void PlatformCallbackSuccess(const std::string& json);
  void PlatformCallbackFailure(const std::string& json);
  void CaptureAllKeyboardInput(const std::string& text);
  void WebglShowRewardedVideo(const std::string& json);
  void WebglPlatformInvite(const std::string& json);

  // ---- what the request frame needs ----------------------------------------------------------
  void StartRunLongRoutine(engine::Routine routine) override;
  void HideFadingImageIfNecessary() override;
  void FadeAndLoadScene(std::string_view scene_name) override;

 private:
  void Refresh(bool with_closet, std::function<void()> callback, bool show_loading_animation);
  void ChangeScene(model::GameScene scene);
  engine::Routine RunRefresh(engine::Routine read, std::shared_ptr<bool> answered,
                             bool overlay_shown);

  std::shared_ptr<shop::GameStoreProducts> products_;
  SceneControls* scene_controls_ = nullptr;
  bool maintenance_ = false;
  bool force_build_update_ = false;
  std::shared_ptr<net::Net> net_;
  std::shared_ptr<model::CatalogueController> catalogue_controller_;
  model::Shared<model::User> user_;
  model::Shared<model::User> neighbor_;
  model::Shared<model::JsonGame> game_;
  model::Shared<model::Store> store_;
  model::OnFirstRead<model::AllFashionShows> all_fashion_shows_;
  model::Shared<model::DictionaryFashionShow> fashion_show_;
  model::Shared<model::DictionaryFashionShow> visited_fashion_show_;
};

}  // namespace game::shell
