/*
 * Builds the shared records and services on waking, publishes itself through one instance pointer
 * and two links, and carries out the operations scenes share. A refresh runs as a routine: the
 * answer calls the caller back and then updates the held player, and RunRefresh tidies up the
 * overlay once the read ends. Scene controls are a plain pointer that may be null, so each use
 * tests it first. Operations that open a store or show put its ids in net::Auth before the fade
 * starts, so the next scene can read them there.
 */
#include "game/shell/game_manager.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/anim/bindings/alpha_bindings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/parse_decimal.h"
#include "game/model/catalogue/http_catalogue_fetcher.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/url_manager.h"
#include "game/shell/store_seams.h"

namespace game::shell {
namespace {

GameManager* instance = nullptr;

}  // namespace

GameManager* GameManager::Instance() { return instance; }

void GameManager::Awake() {
  if (instance != nullptr && instance != this) {
    // The first instance and its data stay.
    engine::GameObject::Destroy(&game_object());
    return;
  }
  // From here Instance() gives this object, although its records are null until the lines below
  // have run.
  instance = this;
  // Animator alpha curves and fades of the game's windows find their groups and graphics.
  engine::AddStandardAlphaResolvers();
  products_ = ShopSeams::MakeGameStoreProducts();
  net_ = std::make_shared<net::Net>();
  // Works on a copy, so catalogue_options keeps what the boot scene set while the gaps are filled
  // here.
  model::CatalogueControllerOptions options = catalogue_options;
  if (!options.fetcher) options.fetcher = std::make_shared<model::HttpCatalogueFetcher>();
  if (!options.build_cdn_url) {
    options.build_cdn_url = [](std::string_view path) {
      return net::UrlManager::Instance().BuildCdnUrl(path);
    };
  }
  catalogue_controller_ = std::make_shared<model::CatalogueController>(std::move(options));
  user_ = std::make_shared<model::User>();
  neighbor_ = std::make_shared<model::User>();
  game_ = std::make_shared<model::JsonGame>();
  store_ = std::make_shared<model::Store>();
  // Kept across scene changes; in the boot scene it already is.
  if (engine::Engine::Current().scenes().boot_scene() != nullptr) {
    engine::GameObject::DontDestroyOnLoad(&game_object());
  }
  // The links are set last, once the records exist, so code coming in through them finds no null
  // player, configuration or store.
  net::GameManagerLink::SetCurrent(this);
  net::GameRecordsLink::SetCurrent(this);
}

void GameManager::OnDestroy() {
  // A duplicate that Awake destroyed ends up here too; it must leave the first instance and its
  // links in place.
  if (instance != this) return;
  instance = nullptr;
  // Cleared only while it still points here, so a link that has since been given to another object
  // is kept.
  if (net::GameManagerLink::Current() == this) net::GameManagerLink::SetCurrent(nullptr);
  if (net::GameRecordsLink::Current() == this) net::GameRecordsLink::SetCurrent(nullptr);
}

void GameManager::SetUser(model::Shared<model::User> user) {
  if (user) user_ = std::move(user);
}
void GameManager::SetNeighbor(model::Shared<model::User> neighbor) {
  if (neighbor) neighbor_ = std::move(neighbor);
}
void GameManager::SetGame(model::Shared<model::JsonGame> game) {
  if (game) game_ = std::move(game);
}
void GameManager::SetStore(model::Shared<model::Store> store) {
  if (store) store_ = std::move(store);
}

void GameManager::RefreshUserStats(std::function<void()> callback, bool show_loading_animation) {
  Refresh(false, std::move(callback), show_loading_animation);
}

void GameManager::RefreshUserStatsWithCloset(std::function<void()> callback,
                                             bool show_loading_animation) {
  Refresh(true, std::move(callback), show_loading_animation);
}

void GameManager::PurchaseCallback() {
  // Shows no overlay of its own, yet the answer still hides one that is up.
  RefreshUserStatsWithCloset([] {}, false);
}

void GameManager::Refresh(bool with_closet, std::function<void()> callback,
                          bool show_loading_animation) {
  // The caller's callback first, then the overlay is hidden, whether or not this call showed it.
  std::function<void()> joined = [this, callback = std::move(callback)] {
    // The callback may be empty, and calling an empty std::function throws.
    if (callback) callback();
    if (scene_controls_) scene_controls_->StopLoadingAnimation();
  };
  if (show_loading_animation && scene_controls_) scene_controls_->PlayLoadingAnimation("");
  // On the heap because both the answer's callback and RunRefresh use it after this function has
  // returned.
  auto answered = std::make_shared<bool>(false);
  net::Net::UserCallback on_user = [this, joined, answered,
                                    with_closet](model::Shared<model::User> answer) {
    *answered = true;
    // Runs before the copy below, so the caller's callback still sees the counters from before
    // this read.
    joined();
    // The player held now, which a scene load may have replaced meanwhile.
    const model::Shared<model::Stats>& stats = user_->Stats.get();
    const model::Stats& read = *answer->Stats;
    stats->SetCredits(read.Credit);
    stats->SetCoins(read.Coins);
    stats->SetTokens(read.Tokens);
    stats->SetSpins(read.Spins);
    stats->SetEnergy(read.Energy);
    stats->SetExperience(read.Experience);
    if (with_closet) user_->Wardrobe = answer->Wardrobe.get();
  };
  engine::Routine read = with_closet ? net::Net::RequestUserWithWardrobe(std::move(on_user))
                                     : net::Net::RequestUser(std::move(on_user));
  // The flag is true only if this call really put the overlay up. When no answer comes, an overlay
  // shown by someone else is therefore left alone.
  StartRoutine(RunRefresh(std::move(read), std::move(answered),
                          show_loading_animation && scene_controls_ != nullptr));
}

// The parameters are taken by value so that the coroutine's frame owns them across the wait;
// references could dangle once Refresh returns.
engine::Routine GameManager::RunRefresh(engine::Routine read, std::shared_ptr<bool> answered,
                                        bool overlay_shown) {
  co_await read;
  // A read that ended without an answer must not leave the player behind the overlay.
  if (overlay_shown && !*answered && scene_controls_) scene_controls_->StopLoadingAnimation();
}

void GameManager::EmitAfterAvatarSaved(model::Shared<model::UserAvatar> avatar) {
  AfterAvatarSaved.Raise(std::move(avatar));
}

void GameManager::EmitAfterAvatarMakeupApplied(int32_t category, int64_t version) {
  AfterAvatarMakeupApplied.Raise(category, version);
}

void GameManager::EmitAfterVipClubChanges() { UsersVipStatusChanged.Raise(user_->IsVip); }

bool GameManager::IsAbleToJoinFashionShow() const {
  if (!fashion_show_) return true;
  if (fashion_show_->TimeLeft(engine::Engine::Current().wall_clock()) >
      model::DictionaryFashionShow::Duration::zero()) {
    return false;
  }
  if (!fashion_show_->Participants) return true;
  int64_t user_id = net::Auth::UserId();
  // The first entry with the player's id decides, and null entries are skipped. A player who is
  // not in the list falls through to true.
  for (const auto& participant : *fashion_show_->Participants) {
    if (participant && participant->UserId == user_id) {
      return participant->Prize != model::DictionaryFashionShowEntry::PrizeAvailable;
    }
  }
  return true;
}

void GameManager::LogOut() {
  ClearCachedWardrobeItems();
  net::Auth::LogOut();
  LoggedOut.Raise();
  // Without scene controls this only logs a warning; by then the identity is cleared and the event
  // raised all the same.
  ChangeScene(model::GameScene::Login);
}

void GameManager::ClearCachedWardrobeItems() {
  // A new list rather than an emptied one, so whoever still holds the old list keeps its items.
  // Afterwards the pointer is not null, unlike at start.
  CachedWardrobeItems = std::make_shared<model::List<int32_t>>();
}

bool GameManager::OpenStoreView(std::string_view store_id) {
  // Parsed before anything is stored, so bad text leaves net::Auth untouched. The mall lookup
  // takes the text itself, the setters the number.
  std::optional<int64_t> id = engine::ParseDecimal<int64_t>(store_id);
  if (!id) return false;
  std::shared_ptr<model::Mall> mall =
      catalogue_controller_ ? catalogue_controller_->GetMallById(store_id) : nullptr;
  if (mall) {
    net::Auth::SetStoreId(*id);
    net::Auth::SetStoreFloor(1);
    MallStoreOverlay::Set(mall->Overlay);
    ChangeScene(model::GameScene::MallStore);
    return true;
  }
  // The same number serves as neighbour and store: "77" sets both to 77. The mall branch above
  // leaves the neighbour id as it was.
  net::Auth::SetNeighborId(*id);
  net::Auth::SetStoreId(*id);
  net::Auth::SetStoreFloor(1);
  ChangeScene(model::GameScene::NeighborStore);
  // True means the text was accepted, not that the scene changed: ChangeScene may have found no
  // controls.
  return true;
}

void GameManager::OpenFashionShowView(std::string_view show_id) {
  // The range is 32 bits here: "3000000000" is turned away, though OpenStoreView would accept it
  // as an id.
  std::optional<int32_t> id = engine::ParseDecimal<int32_t>(show_id);
  if (!id) return;
  net::Auth::SetFashionShowId(*id);
  ChangeScene(model::GameScene::FashionShow);
}

void GameManager::SetPersonalizedAdsForUser(bool is_enabled) {
  model::PersonalizedAds option =
      is_enabled ? model::PersonalizedAds::Yes : model::PersonalizedAds::No;
  // The outcome is only logged; the caller gets no word of success or failure.
  StartRoutine(net::Net::RequestPersonalizedAds(
      option,
      [](model::PersonalizedAds value) {
        engine::Log("personalized ads for user: " + std::string(model::EnumName(value)));
      },
      [] { engine::Log("error setting personalized ads"); }));
}

void GameManager::OpenVipClubPopup() {
  const VipClubPopupOpener& opener = ShopSeams::vip_club_popup_opener();
  // The opener may not be set yet, and running an empty one would throw.
  if (!opener) {
    engine::LogWarning("The club pop-up is not available");
    return;
  }
  StartRoutine(opener());
}

void GameManager::StartRunLongRoutine(engine::Routine routine) { StartRoutine(std::move(routine)); }

void GameManager::HideFadingImageIfNecessary() {
  if (scene_controls_) scene_controls_->HideFadingImageIfNecessary();
}

void GameManager::FadeAndLoadScene(std::string_view scene_name) {
  if (scene_controls_) scene_controls_->FadeAndLoadScene(scene_name, {});
}

void GameManager::ChangeScene(model::GameScene scene) {
  if (!scene_controls_) {
    engine::LogWarning("No scene change component to change to " +
                       std::string(model::EnumName(scene)));
    return;
  }
  // The enum entry's name is passed as the scene's name, so renaming an entry changes which scene
  // is asked for.
  scene_controls_->FadeAndLoadScene(model::EnumName(scene), {});
}

}  // namespace game::shell
