/*
 * Runs the slot machine panel from opening to prize. Open loads the reward pictures into _data
 * behind the fixed symbols, and ShowReels gives that one shared list to the three reels.
 * OnPullButtonClick locks the controls and starts the arm animation; its end message takes the
 * tokens, spins the reels and sends the request. The reply sets one target index per reel. The
 * reels then stop in a chain, each snap passing the turn to the next, and the last one unlocks the
 * controls and grants the prize.
 */
#include "game/games/slot_machine/slot_machine.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/anim/message_handlers.h"
#include "engine/assets/sprite_atlas.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gfx/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/games/common/games_shared.h"
#include "game/games/reward_flight.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/net/auth.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_keeper.h"
#include "game/shell/shop_seams.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/store_seams.h"
#include "game/shell/windows/dialogs.h"

namespace game::games::slot_machine {

namespace {

using RewardType = model::FashionMatchRewardData;

SlotMachineController* g_instance = nullptr;

// The order matters, because positions here become symbol indices: ShowJackpotPrize stops on 0,
// and TokensSymbolIndex maps 50 to 1 and 10 to 5.
constexpr const char* kFixedSymbolNames[SlotMachineController::kFixedSymbols] = {
    "Jackpot", "50Tokens", "40Tokens", "30Tokens", "20Tokens", "10Tokens"};
constexpr float kCellSize = 300;

void Show(const engine::Ref<engine::Button>& button, bool shown) {
  if (button) button->game_object().SetActive(shown);
}

}  // namespace

// ---- Data, CellView ---------------------------------------------------------------------------

const std::shared_ptr<model::Item>& Data::Item() {
  // Made on first use and kept, so ShowItemPrize and OnSnapped can read Item()->Id on a fixed
  // symbol without a null check.
  if (!_item) _item = std::make_shared<model::Item>();
  return _item;
}

// The list binds cells to new symbols as it scrolls, so both branches set sprite, colour and
// aspect; otherwise a cell would keep traces of its previous symbol. A 200 by 100 sprite gives an
// aspect of 2, and a zero height gives 1 instead of a division by zero.
void CellView::SetData(const std::shared_ptr<Data>& data) {
  if (!previewImage) return;
  if (!data || !data->IconSprite) {
    previewImage->SetSprite(nullptr);
    previewImage->SetColor({0, 0, 0, 0});
    _aspect = 1;
    return;
  }
  previewImage->SetSprite(data->IconSprite);
  previewImage->SetColor({1, 1, 1, 1});
  engine::Rect rect = data->IconSprite->rect();
  _aspect = rect.height > 0 ? rect.width / rect.height : 1;
}

// ---- Reel ---------------------------------------------------------------------------------------

void Reel::Awake() {
  _scrollRect = game_object().GetComponent<engine::ReelList>();
  engine::ReelList* list = _scrollRect.get();
  if (!list) return;
  list->row_size = kCellSize;
  if (cellTemplate && list->template_count() == 0) list->AddTemplate(cellTemplate);
  // Binding doubles as the position signal: _index holds the symbol bound last, which TrySnap
  // compares with SnapIndexValue. An index outside the data, or a bind before Reload, passes null
  // and leaves the cell blank.
  list->SetCellBinder([this](engine::GameObject& view, int data_index) {
    _index = data_index;
    if (auto* cell = view.GetComponent<CellView>()) {
      cell->SetData(_data && data_index >= 0 && data_index < static_cast<int>(_data->size())
                        ? (*_data)[data_index]
                        : nullptr);
    }
    // Several cells may come in one frame: each one is a chance to stop.
    TrySnap();
  });
  list->on_snapped().AddListener([this](int data_index) {
    // Cleared before the checks, so the reel can ask for a snap again even when the callback is
    // not run.
    _snap_asked = false;
    if (!_snappedcallback || !_data || data_index < 0 ||
        data_index >= static_cast<int>(_data->size())) {
      return;
    }
    _snappedcallback(data_index, (*_data)[data_index], ReelNumber);
  });
}

void Reel::Reload(std::shared_ptr<std::vector<std::shared_ptr<Data>>> data,
                  SnappedCallback callback) {
  // The vector is shared with the controller and the other reels, but its size is handed to the
  // list only here, so a change of size needs another Reload.
  _data = std::move(data);
  _snappedcallback = std::move(callback);
  _snap_asked = false;
  if (engine::ReelList* list = _scrollRect.get()) {
    list->SetItemCount(_data ? static_cast<int>(_data->size()) : 0);
    list->Reload();
  }
}

void Reel::Spin(int speed) {
  _snap_asked = false;
  if (engine::ReelList* list = _scrollRect.get()) list->Spin(static_cast<float>(speed));
}

void Reel::Stop() {
  // Cleared here rather than left to on_snapped, so the next spin can snap even if this stop cut a
  // snap short.
  _snap_asked = false;
  if (engine::ReelList* list = _scrollRect.get()) list->Stop();
}

bool Reel::spinning() const {
  engine::ReelList* list = _scrollRect.get();
  // Snapping counts as well, so a reel settling on its symbol with no scroll velocity still reads
  // as moving.
  return list && (list->scroll_velocity() != 0 || list->snapping());
}

// Each reel carries all three flags but heeds only the one for its own number. That lets OnSnapped
// write the same triple to all of them: (false, true, false) gives the turn to reel 2 alone.
bool Reel::MyTurn() const {
  return (ReelNumber == 1 && TimeToSnapFirst) || (ReelNumber == 2 && TimeToSnapSecond) ||
         (ReelNumber == 3 && TimeToSnapThird);
}

// Asks for a snap once per spin, when the reel has its turn and the symbol bound last is the
// target. With a target of 4, a reel glides past 2 and 3 and asks when 4 is bound. The motion test
// keeps a resting reel, whose _index may already equal the target, from starting a snap by itself.
void Reel::TrySnap() {
  engine::ReelList* list = _scrollRect.get();
  if (!list || _snap_asked || !MyTurn() || _index != SnapIndexValue) return;
  if (list->scroll_velocity() == 0 && !list->snapping()) return;
  _snap_asked = true;
  list->SnapToItem(SnapIndexValue);
}

// Repeated here because the turn can arrive after the target cell was bound; the binder alone
// would wait until that symbol came round again.
void Reel::Update() { TrySnap(); }

// ---- RewardView -------------------------------------------------------------------------------

void RewardView::HideLights() { StartRoutine(FadeLights(Lights)); }

void RewardView::AnimationComplete() { engine::GameObject::Destroy(&game_object()); }

// ---- SlotMachineController -------------------------------------------------------------------

SlotMachineController* SlotMachineController::Instance() { return g_instance; }

SlotMachineMallStore& SlotMachineController::MallStore() {
  // Static rather than a member, so it can be filled before a panel exists and outlives each
  // panel. Its functions may be unset, so test them before calling.
  static SlotMachineMallStore store;
  return store;
}

std::shared_ptr<engine::Sprite> SlotMachineController::FixedSymbol(const char* name) const {
  return slotMachineSpriteAtlas ? slotMachineSpriteAtlas->GetSprite(name) : nullptr;
}

void SlotMachineController::Awake() {
  // The first panel keeps the slot, and OnDestroy clears it only for that panel, so destroying a
  // second one leaves Instance() intact.
  if (!g_instance) g_instance = this;
  _gameManager = shell::GameManager::Instance();
  _soundManager = shell::SoundManager::Instance();
  _slotMachineAnimator = game_object().GetComponent<engine::Animator>();
  _data = std::make_shared<std::vector<std::shared_ptr<Data>>>();
  // The fixed symbols take indices 0 to 5 and loaded rewards start at 6. Without an atlas the
  // entries are still added with a null sprite, which keeps the indices right.
  for (const char* name : kFixedSymbolNames) {
    _data->push_back(std::make_shared<Data>(FixedSymbol(name), nullptr));
  }
  // These two messages carry the flow on after the "Pulled" and "Closed" triggers: the first
  // starts the spin, the second hides the panel.
  auto& handlers = engine::MessageHandlers::On(game_object());
  handlers.Register(
      "OnPulledAnimationEnd", [this](int) { OnPulledAnimationEnd(); }, this);
  handlers.Register(
      "OnSlotMachineClosed", [this](int) { OnSlotMachineClosed(); }, this);
}

void SlotMachineController::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
}

void SlotMachineController::OnEnable() {
  for (const auto* button : {&pullUiButton, &pullButton, &armButton}) {
    if (*button) (*button)->on_click().AddListener([this] { OnPullButtonClick(); });
  }
  if (closeButton) closeButton->on_click().AddListener([this] { OnClose(); });
  if (buyTokensButton) buyTokensButton->on_click().AddListener([this] { BuyTokensButtonClick(); });
}

void SlotMachineController::OnDisable() {
  // Undoes OnEnable; without it every reopening would add another handler and one click would run
  // several times. It clears all listeners of these buttons, so one added elsewhere is lost too.
  for (const auto* button :
       {&pullUiButton, &pullButton, &armButton, &closeButton, &buyTokensButton}) {
    if (*button) (*button)->on_click().RemoveAllListeners();
  }
}

std::vector<std::shared_ptr<model::Item>> SlotMachineController::RewardItems() const {
  std::vector<std::shared_ptr<model::Item>> items;
  if (!_gameManager) return items;
  const auto& ids = *_gameManager->Store()->SlotMachine->RewardItems;
  for (const auto& [id, item] : _gameManager->CatalogueController()->GetItems(ids)) {
    items.push_back(item);
  }
  return items;
}

// Runs on opening and again after an item or jackpot win, once the closet has changed.
void SlotMachineController::FillRewardItems() {
  if (!_gameManager) return;
  const auto& ids = *_gameManager->Store()->SlotMachine->RewardItems;
  if (MallStore().FillItemsView) {
    MallStore().FillItemsView(_gameManager->CatalogueController()->GetItems(ids));
  }
}

void SlotMachineController::Open() {
  if (game_object().active_self()) return;  // already open
  // Awake may not have run yet on an inactive panel, so the manager is fetched here and _data is
  // tested for null below.
  if (!_gameManager) _gameManager = shell::GameManager::Instance();
  if (!_gameManager) return;
  // A reopening starts again from the fixed symbols, so no reward is on the reels twice.
  if (_data && _data->size() > kFixedSymbols) _data->resize(kFixedSymbols);
  std::vector<std::shared_ptr<model::Item>> items = RewardItems();
  net::Auth::SetAutoOpenSlotMachine(0);
  net::Auth::SetIsSlotMachineOpened(1);
  if (MallStore().SetDenyAccess) MallStore().SetDenyAccess(true);
  FillRewardItems();
  // The steps below need an active panel: the animator reference is set in Awake, and
  // OnAssetBundleDownloaded ignores pictures while the panel is inactive.
  game_object().SetActive(true);
  Show(closeButton, true);
  SetMallButtonsShown(false);
  Show(buyTokensButton, true);
  if (buyTokensButton) {
    if (engine::Text* caption =
            buyTokensButton->game_object().GetComponentInChildren<engine::Text>()) {
      caption->SetText("x" + std::to_string(_gameManager->Store()->SlotMachine->TokensCost));
    }
  }
  if (_slotMachineAnimator) _slotMachineAnimator->SetTrigger("Opened");

  // Reward pictures: the reels wait for every one of them, however each ends.
  struct Wanted {
    std::shared_ptr<model::Item> item;
    std::shared_ptr<model::ItemAsset> asset;
  };
  std::vector<Wanted> wanted;
  // Each item contributes its first asset of display type ST. An item without one is not waited
  // for and gets no symbol.
  for (const auto& item : items) {
    for (const auto& asset : *item->Assets()) {
      if (asset && asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::ST) {
        wanted.push_back({item, asset});
        break;
      }
    }
  }
  ++_opening;
  // The full count is set before the first request. Counting up inside the request loop could
  // reach zero early if a download finished at once, and the reels would show without the
  // remaining pictures.
  _itemsLoadingCount = static_cast<int>(wanted.size());
  // With nothing requested, no download would ever count down to ShowReels.
  if (wanted.empty()) {
    ShowReels();
    return;
  }
  StartRoutine(LoadingTimeLimit(_opening));
  engine::Ref<SlotMachineController> self(this);
  uint64_t opening = _opening;
  for (const Wanted& w : wanted) {
    auto keeper = std::make_shared<shell::AssetBundleKeeper>(
        w.item->Id,
        net::UrlManager::Instance().BuildAssetBundleUrl(w.item->Id,
                                                        model::AssetBundleType::Preview),
        w.asset->AssetVersion, std::vector<std::string>{std::to_string(w.asset->Id)},
        [self, opening](shell::AssetBundleKeeper& k) {
          // Two guards: self is empty once the panel is gone, and the number differs after a
          // reopening. A late picture from opening 1 is therefore neither added nor counted in
          // opening 2.
          if (self && self->_opening == opening) self->OnAssetBundleDownloaded(k);
        },
        w.item);
    _gameManager->RequestAssetBundle(std::move(keeper));
  }
}

engine::Routine SlotMachineController::LoadingTimeLimit(uint64_t opening) {
  co_await engine::WaitForSeconds(kLoadingTimeLimit);
  // Ends quietly if the panel was opened again or the reels are already shown. With five pictures
  // wanted and three arrived, the count is 2: that is logged, and zeroing it makes
  // OnAssetBundleDownloaded turn away the late ones.
  if (_opening != opening || _itemsLoadingCount <= 0) co_return;
  engine::LogWarning("slot machine: " + std::to_string(_itemsLoadingCount) +
                     " reward pictures did not arrive; the reels go on without them");
  _itemsLoadingCount = 0;
  ShowReels();
}

void SlotMachineController::OnAssetBundleDownloaded(shell::AssetBundleKeeper& keeper) {
  if (!game_object().active_self() && !game_object().active_in_hierarchy()) return;
  if (_itemsLoadingCount <= 0) return;  // already shown without it
  std::shared_ptr<engine::Sprite> sprite;
  if (!keeper.AssetsIds.empty()) {
    auto it = keeper.Assets.find(keeper.AssetsIds.front());
    if (it != keeper.Assets.end()) sprite = it->second;
  }
  // A reward without its picture gets no symbol, but no longer holds the reels back.
  if (sprite || keeper.AssetsIds.empty()) {
    // Rewards are added in order of arrival, so their indices differ between openings;
    // ShowItemPrize therefore searches by item id.
    _data->push_back(std::make_shared<Data>(sprite, keeper.Item));
  }
  if (--_itemsLoadingCount <= 0) ShowReels();
}

// Reached when there is nothing to load, on the last picture, at the time limit, or from a pull
// made during loading. Zeroing the count closes _data to later pictures, so it cannot outgrow the
// size the reels were given. Reels already active are skipped, which makes a second call harmless
// to a running spin.
void SlotMachineController::ShowReels() {
  _itemsLoadingCount = 0;
  for (Reel* reel : {reelLeft.get(), reelMiddle.get(), reelRight.get()}) {
    if (!reel || reel->game_object().active_self()) continue;
    // Activated first, because Reload reaches the list only once the reel's Awake has found it.
    reel->game_object().SetActive(true);
    engine::Ref<SlotMachineController> self(this);
    reel->Reload(_data, [self](int index, std::shared_ptr<Data> data, int number) {
      if (self) self->OnSnapped(index, data, number);
    });
  }
}

bool SlotMachineController::reels_shown() const {
  // The left reel stands for all three, as ShowReels and OnSlotMachineClosed switch them together.
  return reelLeft && reelLeft->game_object().active_in_hierarchy();
}

void SlotMachineController::SetControlsInteractable(bool on) {
  // buyTokensButton is not in this list and keeps its state during a pull.
  for (const auto* button : {&pullUiButton, &pullButton, &armButton, &closeButton, &closetButton}) {
    if (*button) (*button)->SetInteractable(on);
  }
}

void SlotMachineController::SetMallButtonsShown(bool shown) {
  Show(mallsButton, shown);
  Show(homeButton, shown);
  Show(slotMachineButton, shown);
}

void SlotMachineController::OnPullButtonClick() {
  if (_soundManager) _soundManager->PlayClickSound();
  // _pulling stays set from an accepted pull until the third reel snaps or the request fails, so
  // clicks in between only make a sound.
  if (!_gameManager || _pulling) return;
  int32_t cost = _gameManager->Store()->SlotMachine->TokensCost;
  if (_gameManager->User()->Stats->Tokens < cost) {
    if (auto* dialogs = shell::ModalWindowManager::Instance()) {
      dialogs->OpenNotEnough(model::GameResourceType::Tokens);
    }
    return;
  }
  // No tokens are taken yet; that happens in OnPulledAnimationEnd, so a pull refused above costs
  // nothing.
  _pulling = true;
  SetControlsInteractable(false);
  if (_slotMachineAnimator) _slotMachineAnimator->SetTrigger("Pulled");
}

void SlotMachineController::OnPulledAnimationEnd() {
  if (!_gameManager || !_pulling) return;
  // A pull during the loading does not spin reels that are not there.
  if (!reels_shown()) ShowReels();
  // The cost comes off before the reply. With 100 tokens and a cost of 10 the player has 90 during
  // the spin; a win of 50 makes it 140 when the third reel stops, and a failed request restores
  // 100.
  _gameManager->User()->Stats->DecreaseTokens(_gameManager->Store()->SlotMachine->TokensCost);
  // The previous pull left the turn flags cleared, so the reels glide until EndSpinning gives the
  // left one its turn.
  if (reelLeft) reelLeft->Spin(1500);
  if (reelMiddle) reelMiddle->Spin(1400);
  if (reelRight) reelRight->Spin(1300);
  // Both reply handlers lift this block as their first step.
  BlockSceneInput(true);
  engine::Ref<SlotMachineController> self(this);
  StartRoutine(_gameManager->Net()->RequestPullSlotMachine(
      [self](std::shared_ptr<model::SlotMachine::Reward> reward,
             std::shared_ptr<model::Stats> stats) {
        if (self) self->OnPullSlotMachineSuccess(std::move(reward), std::move(stats));
      },
      [self] {
        if (self) self->OnPullSlotMachineError();
      }));
}

void SlotMachineController::OnPullSlotMachineSuccess(
    std::shared_ptr<model::SlotMachine::Reward> reward, std::shared_ptr<model::Stats>) {
  BlockSceneInput(false);
  // A missing reward becomes a default one, so the switch below can read it and OnSnapped finds
  // _reward set. The returned stats are not used; the local token count is kept by the increase
  // and decrease calls.
  _reward = reward ? std::move(reward) : std::make_shared<model::SlotMachine::Reward>();
  switch (_reward->RewardType) {
    case RewardType::Tokens:
      ShowTokensPrize(_reward->TokensRewarded);
      break;
    case RewardType::MallItem:
      // An empty list gives id 0, which ShowItemPrize never matches, so the reels stop as for a
      // whammy.
      ShowItemPrize(_reward->ItemsRewarded->empty() ? 0 : _reward->ItemsRewarded->front());
      break;
    case RewardType::Jackpot:
      ShowJackpotPrize();
      break;
    case RewardType::Whammy:
    default:
      ShowWhammyPrize();
      break;
  }
}

void SlotMachineController::OnPullSlotMachineError() {
  BlockSceneInput(false);
  if (_gameManager) {
    _gameManager->User()->Stats->IncreaseTokens(_gameManager->Store()->SlotMachine->TokensCost);
  }
  // Nothing to show: the reels stand still where they are and the machine can be played again.
  for (Reel* reel : {reelLeft.get(), reelMiddle.get(), reelRight.get()}) {
    if (!reel) continue;
    // A flag left set would let a reel snap to an old target on the next spin, before that pull's
    // reply.
    reel->TimeToSnapFirst = reel->TimeToSnapSecond = reel->TimeToSnapThird = false;
    reel->Stop();
  }
  _reward = nullptr;
  _pulling = false;
  SetControlsInteractable(true);
}

int SlotMachineController::TokensSymbolIndex(int tokens) {
  switch (tokens) {
    case 50:
      return 1;
    case 40:
      return 2;
    case 30:
      return 3;
    case 20:
      return 4;
    case 10:
      return 5;
    default:
      return 0;
  }
}

void SlotMachineController::ShowWhammyPrize() {
  engine::Random& random = engine::Engine::Current().random();
  // Draws from all the symbols, loaded rewards included.
  int count = static_cast<int>(_data->size());
  int left = random.Range(0, count);
  int middle = random.Range(0, count);
  int right = random.Range(0, count);
  // Three alike would read as a win the player does not get.
  while (count > 1 && left == middle && middle == right) right = random.Range(0, count);
  EndSpinning(left, middle, right);
}

void SlotMachineController::ShowTokensPrize(int value) {
  int index = TokensSymbolIndex(value);
  EndSpinning(index, index, index);
}

void SlotMachineController::ShowItemPrize(int64_t item_id) {
  int index = -1;
  for (size_t i = 0; i < _data->size(); ++i) {
    // Fixed symbols report id 0, so a won id of 0 must not match them. If items 71 and 84 sit at
    // indices 6 and 7, winning 84 gives index 7.
    if ((*_data)[i]->Item()->Id == item_id && item_id != 0) {
      index = static_cast<int>(i);
      break;
    }
  }
  if (index < 0) {
    // The won item has no symbol (its picture never came): the reels still stop, on no line of
    // three, and the prize is still given when they do.
    engine::LogWarning("slot machine: the won item " + std::to_string(item_id) +
                       " has no symbol on the reels");
    ShowWhammyPrize();
    return;
  }
  EndSpinning(index, index, index);
}

void SlotMachineController::ShowJackpotPrize() { EndSpinning(0, 0, 0); }

// All three targets are set at once, but only the left reel gets its turn. The middle and right
// ones keep gliding until OnSnapped passes the turn on.
void SlotMachineController::EndSpinning(int left, int middle, int right) {
  if (reelLeft) {
    reelLeft->TimeToSnapFirst = true;
    reelLeft->SnapIndexValue = left;
  }
  if (reelMiddle) {
    reelMiddle->TimeToSnapSecond = false;
    reelMiddle->SnapIndexValue = middle;
  }
  if (reelRight) {
    reelRight->TimeToSnapThird = false;
    reelRight->SnapIndexValue = right;
  }
}

void SlotMachineController::OnSnapped(int index, const std::shared_ptr<Data>&, int reel_number) {
  Reel* reels[] = {reelLeft.get(), reelMiddle.get(), reelRight.get()};
  auto set_flags = [&](bool first, bool second, bool third) {
    for (Reel* reel : reels) {
      if (!reel) continue;
      reel->TimeToSnapFirst = first;
      reel->TimeToSnapSecond = second;
      reel->TimeToSnapThird = third;
    }
  };
  // A stop on the left reel gives the middle one its turn, and the middle one does the same for
  // the right. Any other reel number is treated as the last stop.
  if (reel_number == 1) {
    set_flags(false, true, false);
    return;
  }
  if (reel_number == 2) {
    set_flags(false, false, true);
    return;
  }
  set_flags(false, false, false);
  // Released before the checks below, so an early return cannot leave the machine locked.
  _pulling = false;
  SetControlsInteractable(true);
  if (!_reward || !_gameManager) return;
  // The index is that of the right reel. On a win all three reels share it, so its picture is the
  // prize's.
  std::shared_ptr<engine::Sprite> sprite =
      index >= 0 && index < static_cast<int>(_data->size()) ? (*_data)[index]->IconSprite : nullptr;
  switch (_reward->RewardType) {
    case RewardType::Tokens:
      ShowTokensPrizeAnimation(_reward->TokensRewarded, sprite);
      break;
    case RewardType::MallItem: {
      int32_t item_id = _reward->ItemsRewarded->empty() ? 0 : _reward->ItemsRewarded->front();
      // A symbol of another item (the won one had none) is not the prize's picture.
      if (index >= 0 && index < static_cast<int>(_data->size()) &&
          (*_data)[index]->Item()->Id != item_id) {
        sprite = nullptr;
      }
      ShowItemPrizeAnimation(item_id, sprite);
      break;
    }
    case RewardType::Jackpot:
      ShowJackpotPrizeAnimation(sprite);
      break;
    default:
      ShowWhammyPrizeAnimation();
      break;
  }
}

void SlotMachineController::ShowTokensPrizeAnimation(int value,
                                                     std::shared_ptr<engine::Sprite> sprite) {
  // The tokens are added before the animation, so they count even when AnimateReward has no
  // picture to show.
  _gameManager->User()->Stats->IncreaseTokens(value);
  AnimateReward(std::move(sprite), Target::None);
}

void SlotMachineController::ShowItemPrizeAnimation(int32_t item_id,
                                                   std::shared_ptr<engine::Sprite> sprite) {
  auto& closet = *_gameManager->User()->Wardrobe->Closet;
  // Id 0 means no item, and one already in the closet is not added twice.
  if (item_id != 0 && std::find(closet.begin(), closet.end(), item_id) == closet.end()) {
    closet.push_back(item_id);
    // Replaced by an empty list, because the closet it was cached for has just changed.
    _gameManager->CachedWardrobeItems = std::make_shared<model::List<int32_t>>();
  }
  FillRewardItems();
  AnimateReward(std::move(sprite), Target::Closet);
}

void SlotMachineController::ShowJackpotPrizeAnimation(std::shared_ptr<engine::Sprite> sprite) {
  auto& closet = *_gameManager->User()->Wardrobe->Closet;
  for (int32_t id : *_reward->ItemsRewarded) closet.push_back(id);
  _gameManager->CachedWardrobeItems = std::make_shared<model::List<int32_t>>();
  FillRewardItems();
  AnimateReward(std::move(sprite), Target::None);
}

void SlotMachineController::OnClose() {
  net::Auth::SetIsSlotMachineOpened(0);
  // A subscribers-only mall refuses a player outside the club again.
  bool deny = false;
  if (_gameManager) deny = shell::MallStoreOverlay::Get() && !_gameManager->User()->IsVip;
  if (MallStore().SetDenyAccess) MallStore().SetDenyAccess(deny);
  if (MallStore().ShowStore) MallStore().ShowStore();
  // This only starts the closing. The panel and its reels stay active until OnSlotMachineClosed
  // runs.
  if (_slotMachineAnimator) _slotMachineAnimator->SetTrigger("Closed");
}

void SlotMachineController::OnSlotMachineClosed() {
  for (Reel* reel : {reelLeft.get(), reelMiddle.get(), reelRight.get()}) {
    // The reels must be switched off, since ShowReels reloads only inactive ones; a reel left on
    // would keep the old symbol count after a reopening.
    if (reel) reel->game_object().SetActive(false);
  }
  Show(closeButton, false);
  SetMallButtonsShown(true);
  Show(buyTokensButton, false);
  // Lets Open pass its first test again, which returns at once while the panel is active.
  game_object().SetActive(false);
}

void SlotMachineController::BuyTokensButtonClick() {
  shell::ShopSeams::OpenStoreTab(model::GameResourceType::Tokens);
}

void SlotMachineController::AnimateReward(std::shared_ptr<engine::Sprite> sprite, Target target) {
  // Without a picture, prefab or canvas there is no flight and _flights stays as it is. The
  // callers have already granted the prize by then.
  if (!sprite || !rewardPicture || !targetCanvasTransform) return;
  ++_flights;
  StartFlight(std::move(sprite), target);
}

void SlotMachineController::StartFlight(std::shared_ptr<engine::Sprite> sprite, Target target) {
  engine::GameObject* made =
      engine::Instantiate(rewardPicture, &targetCanvasTransform->transform());
  // The picture starts at full size on its anchor, whatever the prefab holds, and the flight
  // shrinks it to 0.35 from there.
  made->transform().SetLocalScale({1, 1, 1});
  if (auto* rect = engine::RectTransform::Of(*made)) rect->SetAnchoredPosition({0, 0});
  engine::Ref<RewardView> parts(made->GetComponent<RewardView>());
  if (parts && parts->ItemIcon) parts->ItemIcon->SetSprite(std::move(sprite));
  engine::Ref<engine::GameObject> view(made);
  // For Target::None the picture is its own destination, so it only drifts by kFlightLanding, (20,
  // -20), as it shrinks. A missing closet target ends the same way through FlyReward's fallback.
  // The callbacks hold `parts` as a Ref and test it, since the picture may be gone before they
  // run.
  StartRoutine(FlyReward(
      view, target == Target::Closet ? targetClosetTransform : view,
      [parts] {
        if (parts) parts->HideLights();
      },
      [parts] {
        if (parts) parts->AnimationComplete();
      }));
}

}  // namespace game::games::slot_machine
