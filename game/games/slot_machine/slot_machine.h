// The slot machine of a mall store: a panel over the store with three reels of symbols. A pull
// costs tokens, the server decides the outcome, and the reels stop left, middle, right on the
// symbols that show it before the prize flies off.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/stats.h"
#include "game/model/store.h"

namespace engine {
class Animator;
class Button;
class Image;
class ReelList;
class Sprite;
class SpriteAtlas;
class Text;
}  // namespace engine

namespace game::shell {
class AssetBundleKeeper;
class GameManager;
class SoundManager;
}  // namespace game::shell

namespace game::games::slot_machine {

// One reel symbol: a picture and the item it stands for (none for the fixed symbols).
class Data {
 public:
  Data(std::shared_ptr<engine::Sprite> icon, std::shared_ptr<model::Item> item)
      : IconSprite(std::move(icon)), _item(std::move(item)) {}
  // An empty item with id 0 when unset.
  const std::shared_ptr<model::Item>& Item();

  std::shared_ptr<engine::Sprite> IconSprite;

 private:
  std::shared_ptr<model::Item> _item;
};

// A symbol cell of a reel.
class CellView : public engine::Component {
 public:
  engine::Ref<engine::Image> previewImage;

  void SetData(const std::shared_ptr<Data>& data);
  // The picture's width over its height (1 without a picture).
  float aspect_ratio() const { return _aspect; }

 private:
  float _aspect = 1;
};

// One reel: a looping list of the shared symbols that glides until it is told where to stop.
class Reel : public engine::Component {
 public:
  using SnappedCallback = std::function<void(int index, std::shared_ptr<Data> data, int reel)>;

  engine::Prefab cellTemplate;
  int ReelNumber = 1;
  int SnapIndexValue = 0;
  bool TimeToSnapFirst = false;
  bool TimeToSnapSecond = false;
  bool TimeToSnapThird = false;

  void Awake() override;
  void Update() override;

  void Reload(std::shared_ptr<std::vector<std::shared_ptr<Data>>> data, SnappedCallback callback);
  void Spin(int speed);
  // Still where it is (after a failed pull).
  void Stop();
  engine::ReelList* list() const { return _scrollRect.get(); }
  int last_index() const { return _index; }
  bool spinning() const;

 private:
  bool MyTurn() const;
  void TrySnap();

  engine::Ref<engine::ReelList> _scrollRect;
  std::shared_ptr<std::vector<std::shared_ptr<Data>>> _data;
  SnappedCallback _snappedcallback;
  int _index = -1;
  bool _snap_asked = false;
};

// The flying reward picture.
class RewardView : public engine::Component {
 public:
  engine::Ref<engine::Image> ItemIcon;
  engine::Ref<engine::Image> Lights;

  void HideLights();
  void AnimationComplete();
};

// What the panel needs of the mall store it sits over; the mall store scene fills it. Unset
// parts only log, so the panel still plays over another scene.
struct SlotMachineMallStore {
  // MallStore.Instance.DenyAccess.
  std::function<void(bool)> SetDenyAccess;
  // MallStoreUI.FillItemsView.
  std::function<void(const model::ItemMap&)> FillItemsView;
  // StoreGameObject.ShowStore; by default the store floor of the scene, when there is one.
  std::function<void()> ShowStore;
};

class SlotMachineController : public engine::Component {
 public:
  enum class Target : uint8_t { None = 0, Closet = 1 };
  static constexpr int kFixedSymbols = 6;
  // A reward picture that never arrives stops holding the reels back after this long.
  static constexpr float kLoadingTimeLimit = 8;

  static SlotMachineController* Instance();
  static SlotMachineMallStore& MallStore();

  // Set in the scene.
  engine::Ref<Reel> reelLeft;
  engine::Ref<Reel> reelMiddle;
  engine::Ref<Reel> reelRight;
  engine::Ref<engine::Button> pullUiButton;
  engine::Ref<engine::Button> pullButton;
  engine::Ref<engine::Button> armButton;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> closetButton;
  engine::Ref<engine::Button> mallsButton;
  engine::Ref<engine::Button> homeButton;
  engine::Ref<engine::Button> slotMachineButton;
  engine::Ref<engine::Button> buyTokensButton;
  engine::Prefab rewardPicture;
  engine::Ref<engine::GameObject> targetCanvasTransform;
  engine::Ref<engine::GameObject> targetClosetTransform;
  std::shared_ptr<engine::SpriteAtlas> slotMachineSpriteAtlas;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Open();
  void OnPullButtonClick();
  void OnClose();
  void BuyTokensButtonClick();
  void OnPulledAnimationEnd();
  void OnSlotMachineClosed();
  void OnAssetBundleDownloaded(shell::AssetBundleKeeper& keeper);
  void OnPullSlotMachineSuccess(std::shared_ptr<model::SlotMachine::Reward> reward,
                                std::shared_ptr<model::Stats> stats);
  void OnPullSlotMachineError();
  void OnSnapped(int index, const std::shared_ptr<Data>& data, int reel_number);
  void ShowWhammyPrize();
  void ShowTokensPrize(int value);
  void ShowItemPrize(int64_t item_id);
  void ShowJackpotPrize();
  void EndSpinning(int left, int middle, int right);
  void ShowTokensPrizeAnimation(int value, std::shared_ptr<engine::Sprite> sprite);
  void ShowItemPrizeAnimation(int32_t item_id, std::shared_ptr<engine::Sprite> sprite);
  void ShowJackpotPrizeAnimation(std::shared_ptr<engine::Sprite> sprite);
  void ShowWhammyPrizeAnimation() {}
  void AnimateReward(std::shared_ptr<engine::Sprite> sprite, Target target);

  // The symbol index a token win stops on: 50 -> 1 ... 10 -> 5, any other amount the jackpot.
  static int TokensSymbolIndex(int tokens);

  const std::vector<std::shared_ptr<Data>>& data() const { return *_data; }
  int items_loading() const { return _itemsLoadingCount; }
  bool reels_shown() const;
  int flights_started() const { return _flights; }

 private:
  std::shared_ptr<engine::Sprite> FixedSymbol(const char* name) const;
  void ShowReels();
  void SetControlsInteractable(bool on);
  void SetMallButtonsShown(bool shown);
  std::vector<std::shared_ptr<model::Item>> RewardItems() const;
  void FillRewardItems();
  engine::Routine LoadingTimeLimit(uint64_t opening);
  void StartFlight(std::shared_ptr<engine::Sprite> sprite, Target target);

  std::shared_ptr<std::vector<std::shared_ptr<Data>>> _data;
  int _itemsLoadingCount = 0;
  uint64_t _opening = 0;  // which opening the awaited pictures belong to
  std::shared_ptr<model::SlotMachine::Reward> _reward;
  engine::Ref<engine::Animator> _slotMachineAnimator;
  shell::GameManager* _gameManager = nullptr;
  shell::SoundManager* _soundManager = nullptr;
  bool _pulling = false;
  int _flights = 0;
};

// Builds the panel (inactive) under `parent`.
SlotMachineController* BuildSlotMachinePanel(engine::Transform* parent);
// The mall store's entry: the panel of the active scene, built over it when it has none, opened.
void OpenSlotMachine();
// Fills StoreOpeners' OpenSlotMachine.
void InstallSlotMachineOpener();

}  // namespace game::games::slot_machine
