/*
 * Runs the rounds of the game as a chain of routines, events and tween callbacks, one step
 * starting the next. StartGame asks the provider for boxes, the avatar is dressed once, and the
 * boxes then open, close and shuffle. A tap sends a guess; its answer updates the balance, is kept
 * in _lastReward, and opens the tapped box at once or when the prize picture is ready. A
 * collection prize then flies off and starts a new round, while other known prizes spring another
 * closed box. _currentBox, _lastReward and reveal_pending_ carry the state between these
 * callbacks.
 */
#include "game/games/mystery_boxes/mystery_boxes_main.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "engine/anim/tween.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/avatar/dressing_controller.h"
#include "game/games/mystery_boxes/mystery_boxes_rules.h"
#include "game/games/mystery_boxes/mystery_boxes_stage.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/model/catalogue/http_catalogue_fetcher.h"
#include "game/net/net.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/windows/dialogs.h"
#include "game/shell/windows/persistent_windows.h"

namespace game::mystery_boxes {

namespace {

// Copies the ids out of a shared list; a null list counts as an empty one, so callers can loop
// without a check.
std::vector<int32_t> Ids(const model::Shared<model::List<int32_t>>& list) {
  return list ? std::vector<int32_t>(list->begin(), list->end()) : std::vector<int32_t>{};
}

// The item's first asset of display type ST, skipping null entries, or null when there is none.
// Callers must handle the null.
std::shared_ptr<model::ItemAsset> FirstPreview(model::Item& item) {
  for (const auto& asset : *item.Assets()) {
    if (asset && asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::ST) return asset;
  }
  return nullptr;
}

// A fresh owner-only folder for the stand-alone catalogue: under its fixed file name an older
// copy would be read instead of the server's.
std::filesystem::path NewCacheFolder() {
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) return {};
  // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string and
  // holds the real folder name afterwards. Any failure gives an empty path, which
  // DownloadCatalogue tests for.
  std::string pattern = (temp / "quillora-mystery-boxes-XXXXXX").string();
  return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

model::Shared<model::MysteryBox> Box(std::string type, std::string value) {
  auto box = std::make_shared<model::MysteryBox>();
  box->Type = std::move(type);
  box->Value = std::move(value);
  return box;
}

}  // namespace

// ---- Providers ---------------------------------------------------------------------------------

engine::Routine MysteryBoxesDataProviderApi::RequestMysteryBox(BoxesCallback callback) {
  return net::Net::RequestMysteryBox(std::move(callback));
}

engine::Routine MysteryBoxesDataProviderApi::RequestGuessMysteryBox(
    GuessCallback callback, std::function<void()> error_callback) {
  return net::Net::RequestGuessMysteryBox(std::move(callback), std::move(error_callback));
}

MysteryBoxesDataProviderMock::MysteryBoxesDataProviderMock(uint64_t seed)
    : _avatar(std::make_shared<model::UserAvatar>()),
      _userStats(std::make_shared<model::Stats>()),
      random_(seed) {
  // A hair, eyes, a nose and a smile, and the six pieces.
  *_avatar->Items = {60149, 1313, 60155, 1330};
  // Appended after the assignment above, which would otherwise wipe them: the avatar ends up with
  // ten ids, four features and six pieces.
  _avatar->Items->insert(_avatar->Items->end(), std::begin(CollectionPieces),
                         std::end(CollectionPieces));
  _userStats->SetCredits(StartCredits);
}

void MysteryBoxesDataProviderMock::Shuffle(std::vector<model::Shared<model::MysteryBox>>& list,
                                           engine::Random& random) {
  // Walks down from the end, swapping the last open slot with a random one at or before it. With
  // six boxes, n = 6 swaps slot 5 with one of 0 to 5, and n = 2 swaps slot 1 with 0 or 1. The
  // indexing relies on Range leaving out its upper bound.
  for (int n = static_cast<int>(list.size()); n >= 2; --n) {
    int k = random.Range(0, n);
    std::swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n - 1)]);
  }
}

engine::Routine MysteryBoxesDataProviderMock::RequestMysteryBox(BoxesCallback callback) {
  co_await engine::WaitForSeconds(Delay);
  std::string pieces;
  // Builds the same bracketed list text as the stockroom box: the first id gets "[", later ones
  // ",", and the closing "]" is added where the box is made.
  for (int32_t id : CollectionPieces) pieces += (pieces.empty() ? "[" : ",") + std::to_string(id);
  _boxes = {Box("MallDollars", "2500"),
            Box("MallDollars", "400"),
            Box("MallCredits", "1"),
            Box("MallCredits", "5"),
            Box("StockroomItem", "[60105,60109,60113,60117,60121]"),
            Box("CollectionItem", pieces + "]")};
  Shuffle(_boxes, random_);
  // The caller gets its own list, but the boxes in it are shared with _boxes. Guesses shorten
  // _boxes without shortening the caller's list.
  auto boxes = std::make_shared<MysteryBoxes>(_boxes.begin(), _boxes.end());
  if (callback) callback(_avatar, boxes);
}

engine::Routine MysteryBoxesDataProviderMock::RequestGuessMysteryBox(
    GuessCallback callback, std::function<void()> error_callback) {
  co_await engine::WaitForSeconds(Delay);
  // With failure_one_in at 50, one draw in 50 comes out as 0 and fails; at 0 the test stops before
  // drawing. A failed guess returns before credits are taken or a box is removed. Guessing with no
  // boxes left also fails.
  if (_boxes.empty() || (failure_one_in > 0 && random_.Range(0, failure_one_in) == 0)) {
    if (error_callback) error_callback();
    co_return;
  }
  _userStats->DecreaseCredits(kGuessCredits);
  size_t pick = static_cast<size_t>(random_.Range(0, static_cast<int>(_boxes.size())));
  model::Shared<model::MysteryBox> drawn = _boxes[pick];
  _boxes.erase(_boxes.begin() + static_cast<std::ptrdiff_t>(pick));
  // A new box, because the drawn one is shared with the list given out for the round; narrowing
  // its value in place would change that list too.
  auto answer = Box(drawn->Type, drawn->Value);
  auto kind = drawn->RewardType();
  if (kind == model::MBRewardType::StockroomItem || kind == model::MBRewardType::CollectionItem) {
    std::vector<int32_t> ids =
        Ids(kind == model::MBRewardType::StockroomItem ? drawn->ValueStockItem()
                                                       : drawn->ValueCollectionItem());
    if (!ids.empty()) {
      // An item box lists several candidates, but the answer names one:
      // "[60105,60109,60113,60117,60121]" may become "[60113]". The brackets stay so that the
      // value still parses as a list.
      answer->Value =
          "[" +
          std::to_string(ids[static_cast<size_t>(random_.Range(0, static_cast<int>(ids.size())))]) +
          "]";
    }
  }
  auto boxes = std::make_shared<MysteryBoxes>();
  boxes->push_back(answer);
  if (callback) callback(boxes, _userStats);
}

// ---- MysteryBoxesItemsContainer ----------------------------------------------------------------

void MysteryBoxesItemsContainer::Awake() {
  if (auto* manager = shell::GameManager::Instance())
    _catalogueController = manager->CatalogueController();
}

void MysteryBoxesItemsContainer::Start() {
  // All six slots start dimmed, without a fade; RefreshCollectionItems lights the owned ones
  // later.
  for (int i = 0; i < 6; ++i) SetItemHighlighted(false, i, false);
}

void MysteryBoxesItemsContainer::SetCatalogueController(
    std::shared_ptr<model::CatalogueController> controller) {
  _catalogueController = std::move(controller);
}

shell::ItemPreview* MysteryBoxesItemsContainer::ImageWithIndex(int index) const {
  return index >= 0 && index < 6 ? images[index] : nullptr;
}

engine::Image* MysteryBoxesItemsContainer::LightWithIndex(int index) const {
  return index >= 0 && index < 6 ? lights[index] : nullptr;
}

// Puts the picture of ids[i] into slot i and ignores ids past the sixth. An id without an item or
// preview leaves its slot as it was, and later ids keep their own slots rather than moving up.
void MysteryBoxesItemsContainer::SetItemIds(const std::vector<int32_t>& ids) {
  std::shared_ptr<model::CatalogueController> catalogue = _catalogueController;
  auto* manager = shell::GameManager::Instance();
  // The manager may have had no catalogue yet when Awake ran, so it is asked again here.
  if (!catalogue && manager) catalogue = manager->CatalogueController();
  if (!catalogue) return;
  for (size_t i = 0; i < ids.size() && i < 6; ++i) {
    auto item = catalogue->GetItem(ids[i]);
    auto asset = item ? FirstPreview(*item) : nullptr;
    if (asset && images[i]) images[i]->InitWithItemAndAsset(ids[i], asset);
  }
}

void MysteryBoxesItemsContainer::SetItemHighlighted(bool highlighted, int index, bool animated) {
  float alpha = highlighted ? 1.0f : DimmedAlpha;
  float duration = animated ? HighlightDuration : 0.0f;
  shell::ItemPreview* picture = ImageWithIndex(index);
  engine::Image* light = LightWithIndex(index);
  for (engine::Image* image : {picture ? picture->itemImage.get() : nullptr, light}) {
    if (!image) continue;
    // A fade still running would go on writing its own alpha over the new value, so it is stopped
    // first. The id limits this to highlight tweens and spares others on the same object.
    engine::Tweens::Kill(&image->game_object(), "highlight");
    if (duration <= 0) {
      image->SetAlphaMultiplier(alpha);
    } else {
      engine::Tweens::Fade(image->game_object(), alpha, duration).SetId("highlight");
    }
  }
}

// ---- MysteryBoxesMain --------------------------------------------------------------------------

void MysteryBoxesMain::Awake() {
  // Picks the provider: an override wins over the scene's setting and leaves stand_alone_ false.
  // _dataProvider is a bare pointer, kept alive by providerOverride, by the game object's
  // component or by owned_provider_.
  if (providerOverride) {
    _dataProvider = providerOverride.get();
  } else if (dataProvider == MysteryBoxesDataProvider::GraphApi) {
    auto* api = game_object().GetComponent<MysteryBoxesDataProviderApi>();
    if (!api) api = game_object().AddComponent<MysteryBoxesDataProviderApi>();
    _dataProvider = api;
  } else {
    SetUpStandAlone();
  }
}

void MysteryBoxesMain::SetUpStandAlone() {
  stand_alone_ = true;
  shell::ui::EnsureEventSystem();
  owned_provider_ =
      std::make_shared<MysteryBoxesDataProviderMock>(engine::Engine::Current().random().NextU64());
  _dataProvider = owned_provider_.get();
  // On an object of its own: the run-long object moves its whole tree to the boot scene.
  auto* manager = engine::GameObject::Create("GameManager")->AddComponent<shell::GameManager>();
  // Credits are set only if the manager just created became the shared instance, so another
  // manager's player keeps its balance. The test provider starts from the same 500, so the balance
  // shown agrees with its first answer.
  if (shell::GameManager::Instance() == manager) {
    manager->User()->Stats->SetCredits(MysteryBoxesDataProviderMock::StartCredits);
  }
  if (!engine::GameObject::FindObjectOfType<shell::InfoWindowManager>(true)) {
    shell::AddMessageWindow();
  }
}

void MysteryBoxesMain::Start() {
  if (boxesController) {
    tapped_token_ = boxesController->BoxTappedEvent.Subscribe(
        [this](MysteryBoxesBox* box) { BoxTappedHandler(box); });
  }
  // The stand-alone game has to wait for its catalogue, and OnCatalogueDownloaded starts the
  // round. Otherwise the round starts after 0.1 s.
  if (stand_alone_) {
    StartRoutine(DownloadCatalogue());
  } else {
    StartRoutine(Waiter(0.1f, [this] { StartGame(); }));
  }
}

// Gives the stand-alone game a catalogue of its own. If there is no manager, no folder or no
// loaded catalogue, the routine ends without starting a round.
engine::Routine MysteryBoxesMain::DownloadCatalogue() {
  auto* manager = shell::GameManager::Instance();
  if (!manager) co_return;
  // Worked on as a copy, so the folder and the fallbacks below do not alter the manager's own
  // options. A fetcher or URL builder already set there is kept.
  model::CatalogueControllerOptions options = manager->catalogue_options;
  cache_folder_ = NewCacheFolder();
  if (cache_folder_.empty()) {
    engine::LogError("the mystery boxes have no folder for their catalogue");
    co_return;
  }
  options.cache_folder = cache_folder_;
  if (!options.fetcher) options.fetcher = std::make_shared<model::HttpCatalogueFetcher>();
  if (!options.build_cdn_url) {
    options.build_cdn_url = [](std::string_view path) {
      return net::UrlManager::Instance().BuildCdnUrl(path);
    };
  }
  _catalogueController = std::make_shared<model::CatalogueController>(std::move(options));
  bool loaded = false;
  // The callback writes to a local by reference. That holds because the local lives in this
  // routine's frame, which stays in place while the download is awaited.
  co_await _catalogueController->GetCatalogue(std::string(DebugCataloguePath),
                                              [&loaded] { loaded = true; });
  if (!loaded) {
    engine::LogError("the mystery boxes' catalogue did not load from " +
                     std::string(DebugCataloguePath) + ": " + _catalogueController->last_error());
    co_return;
  }
  OnCatalogueDownloaded();
}

// Hands the same catalogue to the manager and to the pictures before the round starts. Catalogue()
// reads it from the manager, so prize lookups depend on this step.
void MysteryBoxesMain::OnCatalogueDownloaded() {
  if (auto* manager = shell::GameManager::Instance())
    manager->SetCatalogueController(_catalogueController);
  if (itemsContainer) itemsContainer->SetCatalogueController(_catalogueController);
  StartRoutine(Waiter(0.1f, [this] { StartGame(); }));
}

void MysteryBoxesMain::OnDestroy() {
  if (sprite_source_ && sprite_token_) sprite_source_->SpriteReady.Unsubscribe(sprite_token_);
  // The folder was made for this run alone, so it goes with the scene. The error code keeps a
  // failed removal from throwing during teardown.
  if (!cache_folder_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(cache_folder_, error);
  }
}

engine::Routine MysteryBoxesMain::Waiter(float seconds, std::function<void()> then) {
  co_await engine::WaitForSeconds(seconds);
  if (then) then();
}

// A borrowed pointer, null without a manager or without a catalogue. It is fetched anew for each
// use, as the manager's catalogue can be replaced.
model::CatalogueController* MysteryBoxesMain::Catalogue() const {
  auto* manager = shell::GameManager::Instance();
  return manager ? manager->CatalogueController().get() : nullptr;
}

// Begins a round, both at the start and after a won collection item. The count rises even when the
// missing stage or provider then stops the round. Boxes are shown but cannot be tapped while the
// request runs.
void MysteryBoxesMain::StartGame() {
  _currentBox = nullptr;
  ++games_started_;
  if (!boxesController || !_dataProvider) return;
  boxesController->ShowBoxes();
  boxesController->SetBoxesInteractable(false);
  StartRoutine(_dataProvider->RequestMysteryBox(
      [this](std::shared_ptr<model::UserAvatar> avatar, std::shared_ptr<MysteryBoxes> boxes) {
        boxesController->MarkBoxesAsUnused();
        // A null answer becomes an empty list, so the loop below needs no check and
        // OnAvatarDressUpFinished can remove the boxes.
        _mbInitResults = boxes ? boxes : std::make_shared<MysteryBoxes>();
        // Only the first round dresses the avatar. Later rounds, or a scene without a dressing
        // controller or avatar, go straight on to opening the boxes.
        if (_avatarHasBeenDressed || !avatarDressingController || !avatar) {
          OnAvatarDressUpFinished();
        } else {
          avatarDressingController->DressAll(avatar, [this] { OnAvatarDressUpFinished(); });
        }
        for (size_t i = 0; i < _mbInitResults->size(); ++i) {
          const auto& box = (*_mbInitResults)[i];
          if (!box) continue;
          if (box->RewardType() == model::MBRewardType::CollectionItem) {
            LoadCollectionItems(*box);
            RefreshCollectionItems(Ids(box->ValueCollectionItem()));
          }
          // The position in the answer is the box's index on the stage, so a null entry is skipped
          // without shifting the boxes after it.
          boxesController->ApplyRewardForBoxWithIndex(box->Type, static_cast<int>(i));
        }
      }));
}

void MysteryBoxesMain::OnAvatarDressUpFinished() {
  _avatarHasBeenDressed = true;
  if (!_mbInitResults || _mbInitResults->empty()) {
    boxesController->RemoveBoxes();
    return;
  }
  // Subscribed before the boxes open, so that the completion event cannot be missed.
  open_token_ = boxesController->OpenCompleteEvent.Subscribe([this] { OpenCompleteHandler(); });
  boxesController->OpenBoxes();
}

void MysteryBoxesMain::OpenCompleteHandler() {
  // Each subscription serves one round. Left in place, it would run this handler twice in the next
  // round, when OnAvatarDressUpFinished subscribes again.
  boxesController->OpenCompleteEvent.Unsubscribe(open_token_);
  open_token_ = {};
  close_token_ = boxesController->CloseCompleteEvent.Subscribe([this] { CloseCompleteHandler(); });
  boxesController->CloseBoxes();
}

void MysteryBoxesMain::CloseCompleteHandler() {
  boxesController->CloseCompleteEvent.Unsubscribe(close_token_);
  close_token_ = {};
  // The closed boxes rest for one second before they are shuffled.
  StartRoutine(Waiter(1.0f, [this] { boxesController->DoPlayShuffleAnimation(); }));
}

// Remembers the tapped box, since the answer arrives later and says nothing about which box it
// belongs to.
void MysteryBoxesMain::BoxTappedHandler(MysteryBoxesBox* box) {
  _currentBox = box;
  guessing_ = true;
  StartRoutine(_dataProvider->RequestGuessMysteryBox(
      [this](std::shared_ptr<MysteryBoxes> boxes, std::shared_ptr<model::Stats> stats) {
        OnGuessMysteryBoxSuccess(std::move(boxes), std::move(stats));
      },
      [this] { OnGuessMysteryBoxError(); }));
}

void MysteryBoxesMain::OnGuessMysteryBoxSuccess(std::shared_ptr<MysteryBoxes> boxes,
                                                std::shared_ptr<model::Stats> stats) {
  guessing_ = false;
  if (auto* sound = shell::SoundManager::Instance()) sound->PlaySingle(sound->winPrizeSound);
  auto* manager = shell::GameManager::Instance();
  if (stats && manager && manager->User()) {
    // The answer's balance replaces the local one rather than being added to it. This comes before
    // the _currentBox check, so the balance is updated even when there is no box to open.
    manager->User()->Stats->SetCredits(stats->Credit);
    manager->User()->Stats->SetCoins(stats->Coins);
  }
  if (!_currentBox) return;
  _currentBox->StopAllAnimations();
  _mbInitResults = boxes;
  // An answer without a box has no prize to show: the box goes back into play.
  if (!boxes || boxes->empty() || !boxes->front()) {
    engine::LogWarning("mystery box answer without a prize");
    OnGuessMysteryBoxError();
    return;
  }
  _lastReward = boxes->front();
  model::MBRewardType kind = _lastReward->RewardType();
  bool item_prize =
      kind == model::MBRewardType::StockroomItem || kind == model::MBRewardType::CollectionItem;
  std::shared_ptr<model::Item> item;
  std::vector<int32_t> ids;
  if (item_prize && Catalogue()) {
    ids = Ids(kind == model::MBRewardType::StockroomItem ? _lastReward->ValueStockItem()
                                                         : _lastReward->ValueCollectionItem());
    item = GetRewardItem(ids, *Catalogue());
  }
  if (item_prize && !item) {
    // A prize naming no good cannot be named or pictured: it is shown as its icon only.
    engine::LogWarning("mystery box prize without an item: " + _lastReward->Value);
  }
  if (auto message = PrizeMessage(*_lastReward, item.get())) {
    shell::ShowSystemMessage(*message, model::SystemMessageType::Success);
  }
  if (kind == model::MBRewardType::CollectionItem && item && manager) {
    // The closet must receive the item before the refresh, which searches the closet to decide
    // whether the picture is lit.
    manager->User()->Wardrobe->Closet->push_back(item->Id);
    RefreshCollectionItems({item->Id});
  }
  // After a collection prize the boxes are not made tappable here, because the prize's flight ends
  // in a new round. Other prizes let play go on with the remaining boxes.
  if (kind != model::MBRewardType::CollectionItem) boxesController->SetBoxesInteractable(true);
  if (item) {
    LoadGuessResults(item);
  } else {
    RevealTappedBox(true);
  }
}

// The one place where a won box is opened, with or without waiting for a picture. Clearing
// reveal_pending_ and raising reveals_ turns a late picture event or deadline into a no-op.
// Without with_icon, the item picture already loaded is left showing.
void MysteryBoxesMain::RevealTappedBox(bool with_icon) {
  if (!_currentBox) return;
  reveal_pending_ = false;
  ++reveals_;
  _currentBox->StopAllAnimations();
  if (with_icon && _currentBox->reward) {
    _currentBox->reward->InitWithRewardType(_lastReward ? _lastReward->Type : "");
  }
  _currentBox->Unclose();
  StartRoutine(WaitAndMoveReward());
}

// Loads the prize picture into the box's reward and puts off the reveal until it is ready. With no
// reward, preview slot or asset there is nothing to wait for, and the icon is shown at once.
void MysteryBoxesMain::LoadGuessResults(const std::shared_ptr<model::Item>& item) {
  MysteryBoxesReward* reward = _currentBox ? _currentBox->reward : nullptr;
  auto asset = FirstPreview(*item);
  if (!reward || !reward->itemPreview || !asset) {
    RevealTappedBox(true);
    return;
  }
  sprite_source_ = reward->itemPreview;
  sprite_token_ = sprite_source_->SpriteReady.Subscribe(
      [this](shell::ItemPreview* sender, const shell::ItemPreviewEventArgs& args) {
        OnRewardSpriteReady(sender, args);
      });
  // Set before the load begins, as is the subscription: a picture that is ready at once may raise
  // its event inside InitWithItemAndAsset, and the handler ignores it unless a reveal is pending.
  reveal_pending_ = true;
  int reveal = reveals_;
  sprite_source_->behaviour = shell::ItemPreview::ComponentBehaviour::ImageWithLoader;
  sprite_source_->InitWithItemAndAsset(item->Id, asset);
  StartRoutine(RewardPictureDeadline(reveal));
}

engine::Routine MysteryBoxesMain::RewardPictureDeadline(int reveal) {
  co_await engine::WaitForSeconds(RewardPictureTimeLimit);
  // The number tells this wait from a later one. If it began at reveals_ = 2 and the picture came,
  // reveals_ is now 3, so it stops here even if the next prize is pending.
  if (!reveal_pending_ || reveals_ != reveal) co_return;
  engine::LogWarning("mystery box prize picture did not arrive; revealing without it");
  if (sprite_source_ && sprite_token_) sprite_source_->SpriteReady.Unsubscribe(sprite_token_);
  sprite_token_ = {};
  RevealTappedBox(true);
}

void MysteryBoxesMain::OnRewardSpriteReady(shell::ItemPreview* sender,
                                           const shell::ItemPreviewEventArgs&) {
  // One event is enough; staying subscribed would let a later load into the same preview call this
  // handler again.
  if (sender && sprite_token_) sender->SpriteReady.Unsubscribe(sprite_token_);
  sprite_token_ = {};
  if (!reveal_pending_) return;
  RevealTappedBox(false);
}

engine::Routine MysteryBoxesMain::WaitAndMoveReward() {
  co_await engine::WaitForSeconds(TweenRewardToTargetDelay);
  TweenRewardToTarget();
}

// Both item kinds lead to the "Closet" control. Other prizes, or missing controls, give null,
// which TweenRewardToTarget takes as nothing to fly to.
engine::Transform* MysteryBoxesMain::ButtonRectTransformTargetForReward(
    const model::MysteryBox& box) const {
  auto kind = box.RewardType();
  if (kind != model::MBRewardType::StockroomItem && kind != model::MBRewardType::CollectionItem) {
    return nullptr;
  }
  return controls ? controls->Find("Closet") : nullptr;
}

// Only a collection prize flies. Dollars, credits and stockroom items go straight to the next
// step, and an undefined prize ends here, the boxes having been made tappable when the answer
// came.
void MysteryBoxesMain::TweenRewardToTarget() {
  if (!_lastReward) return;
  switch (_lastReward->RewardType()) {
    case model::MBRewardType::MallDollars:
    case model::MBRewardType::MallCredits:
    case model::MBRewardType::StockroomItem:
      OnTweenRewardToTarget();
      return;
    case model::MBRewardType::Undefined:
      return;
    case model::MBRewardType::CollectionItem:
      break;
  }
  engine::Transform* target = ButtonRectTransformTargetForReward(*_lastReward);
  MysteryBoxesReward* reward = boxesController->BoxReward(_currentBox);
  if (!target || !reward) {
    // Nothing to fly: the next round starts all the same rather than leaving the boxes dead.
    OnTweenRewardToTarget();
    return;
  }
  _currentRewardFlyingReward = reward;
  // Parenting comes before the scale is set, so the 0.7 below holds whatever the new parent does
  // to the local scale.
  if (currentRectTransform) reward->transform().SetParent(&currentRectTransform->transform(), true);
  float s = TweenRewardToTargetStartScale;
  reward->transform().SetLocalScale({s, s, 1});
  // Aims 20 to the right of the target and 20 below it: a button at (100, 50) gives (120, 30).
  engine::Vector3 to = target->position() + engine::Vector3{20, -20, 0};
  engine::Tweens::Move(reward->transform(), to, TweenRewardToTargetDuration)
      .SetTarget(&reward->game_object())
      .SetEase(engine::Ease::kOutSine);
  float e = TweenRewardToTargetEndScale;
  // Start and end scale are both 0.7, so the size does not change, but this tween's completion is
  // what carries the game on. It lasts 0.4 s, as the move does, so the reward has arrived by then.
  engine::Tweens::Scale(reward->transform(), {e, e, 1}, TweenRewardToTargetDuration)
      .SetTarget(&reward->game_object())
      .SetEase(engine::Ease::kOutSine)
      .SetGuard(this)
      .OnComplete([this] { OnTweenRewardToTarget(); });
}

void MysteryBoxesMain::OnTweenRewardToTarget() {
  // The pointer is cleared along with the object, since this method also runs for prizes that
  // never flew and must not destroy the old one again.
  if (_currentRewardFlyingReward) {
    engine::GameObject::Destroy(&_currentRewardFlyingReward->game_object());
    _currentRewardFlyingReward = nullptr;
  }
  if (_lastReward && _lastReward->RewardType() == model::MBRewardType::CollectionItem) {
    StartGame();
  } else if (boxesController) {
    boxesController->SpringRandomClosedBox();
  }
}

// Ends a guess that brought no prize, whether the request failed or the answer was empty. The
// tapped box is marked unused and all boxes can be tapped again.
void MysteryBoxesMain::OnGuessMysteryBoxError() {
  guessing_ = false;
  if (_currentBox) {
    _currentBox->StopAllAnimations();
    _currentBox->MarkAsUnused();
  }
  if (boxesController) boxesController->SetBoxesInteractable(true);
}

void MysteryBoxesMain::LoadCollectionItems(const model::MysteryBox& box) {
  model::CatalogueController* catalogue = Catalogue();
  if (!catalogue || !itemsContainer) return;
  std::vector<int32_t> goods;
  for (int32_t id : Ids(box.ValueCollectionItem())) {
    auto item = catalogue->GetItem(id);
    // Ids that are not player goods are dropped, so the pictures fill the slots without gaps.
    if (item && item->Type == model::Item::ItemType::PlayerGoods) goods.push_back(id);
  }
  itemsContainer->SetItemIds(goods);
}

// Records which of the ids are in the closet, then fades all known pictures to match. Entries keep
// the order in which they were first seen, with the same goods filter as LoadCollectionItems, so
// entry i belongs to picture i. For example, if the second of three ids is not player goods, the
// third takes slot 1 in both.
void MysteryBoxesMain::RefreshCollectionItems(const std::vector<int32_t>& ids) {
  auto* manager = shell::GameManager::Instance();
  model::CatalogueController* catalogue = Catalogue();
  if (!manager || !catalogue) return;
  const auto& closet = *manager->User()->Wardrobe->Closet;
  for (int32_t id : ids) {
    auto item = catalogue->GetItem(id);
    if (!item || item->Type != model::Item::ItemType::PlayerGoods) continue;
    bool owned = std::find(closet.begin(), closet.end(), id) != closet.end();
    auto at = std::find_if(_hasCollectionItemsInCloset.begin(), _hasCollectionItemsInCloset.end(),
                           [id](const auto& entry) { return entry.first == id; });
    if (at == _hasCollectionItemsInCloset.end()) {
      _hasCollectionItemsInCloset.emplace_back(id, owned);
    } else {
      // Updated in place: a won piece changes its own light and does not move to another slot.
      at->second = owned;
    }
  }
  if (!itemsContainer) return;
  for (size_t i = 0; i < _hasCollectionItemsInCloset.size(); ++i) {
    itemsContainer->SetItemHighlighted(_hasCollectionItemsInCloset[i].second, static_cast<int>(i),
                                       true);
  }
}

}  // namespace game::mystery_boxes
