/*
 * Runs a spin from the tap to the prize. Spin takes one spin locally, starts the spinner and asks
 * the server; the answer's Choice becomes a stop angle, which the spinner waits for before it
 * comes to rest and calls on_rest. SpinningEnded then applies the counters and the reward that
 * were kept in _changeStats and _spinResults since the answer came, and AnimateReward launches the
 * picture. _isSpinning bars a second spin until then. A failed request stops the wheel, drops the
 * results and reloads the counters.
 */
#include "game/games/wheel_of_fashion/wheel_of_fashion.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/parse_decimal.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/avatar/dressing_controller.h"
#include "game/games/common/games_shared.h"
#include "game/games/reward_flight.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/model/json_records.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_keeper.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/widgets/widget_seams.h"
#include "game/shell/windows/dialogs.h"

namespace game::games {

namespace {

using Reward = model::WheelOfFashion::Reward;

// Non-owning pointers to the live components: set in Awake and cleared in OnDestroy by the
// component they point to.
WheelOfFashionInit* g_instance = nullptr;
WheelOfFashionPopups* g_popups = nullptr;

// Euler read-back of a z rotation, in [0, 360).
float ReadBack(float degrees) {
  // fmod keeps the sign of its input, so -90 stays -90 and the added turn makes it 270, while 725
  // gives 5.
  float angle = std::fmod(degrees, 360.0f);
  return angle < 0 ? angle + 360.0f : angle;
}

// Looks up the first requested id and gives null if there is none or it was not delivered, so
// callers must check. Request below asks for a single id, which makes the first one the picture
// wanted.
std::shared_ptr<engine::Sprite> FirstSprite(const shell::AssetBundleKeeper& keeper) {
  if (keeper.AssetsIds.empty()) return nullptr;
  auto it = keeper.Assets.find(keeper.AssetsIds.front());
  return it == keeper.Assets.end() ? nullptr : it->second;
}

}  // namespace

// Choice 1 gives 350, choice 2 gives 368 - 360 = 8 and choice 20 gives 692 - 360 = 332. No whole
// choice lands on 0, which lets the spinner use 0 for "not known yet".
float StopAngleForChoice(int32_t choice) {
  return std::fmod(static_cast<float>(choice - 1) * 18.0f + 350.0f, 360.0f);
}

// ---- WheelOfFashionRewardItem ---------------------------------------------------------------

void WheelOfFashionRewardItem::SetAmountText(const std::string& amount) {
  // An empty amount leaves the earlier text and picture as they are.
  if (amount.empty()) return;
  _amount = amount;
  // Money amounts are written downwards, one character to a line: "250" becomes "2", "5" and "0"
  // under each other. The loop goes byte by byte, so the amount has to be plain ASCII.
  if (rewardType == Reward::RewardTypeMallCredits || rewardType == Reward::RewardTypeMallDollars) {
    std::string column;
    for (char c : amount) {
      column += c;
      column += '\n';
    }
    if (bodyText) bodyText->SetText(column);
  } else if (rewardType == Reward::RewardTypePremiumGift) {
    // For a gift the amount is an item id, used to fetch the item's picture. If it does not parse,
    // the sector keeps the icon of its template.
    std::optional<int32_t> item_id = engine::ParseDecimal<int32_t>(amount);
    if (!item_id) {
      engine::LogWarning("wheel sector: the gift is not an item id");
      return;
    }
    if (WheelOfFashionInit* init = WheelOfFashionInit::Instance()) {
      // The picture arrives later, when the sector may be gone; the Ref is tested before use for
      // that reason.
      engine::Ref<WheelOfFashionRewardItem> self(this);
      init->Request(*item_id, [self](shell::AssetBundleKeeper& keeper) {
        if (self) self->OnSpriteGiftRequestComplete(keeper);
      });
    }
  }
}

// Puts the gift's picture on the sector, scaled so that its longer side measures 28: a sprite of
// 56 by 40 gets scale 0.5 and is drawn 28 by 20.
void WheelOfFashionRewardItem::OnSpriteGiftRequestComplete(shell::AssetBundleKeeper& keeper) {
  std::shared_ptr<engine::Sprite> sprite = FirstSprite(keeper);
  if (!sprite || !titleIcon) return;
  titleIcon->SetSprite(sprite);
  engine::Bounds drawn = sprite->bounds();
  float larger = std::max(drawn.size.x, drawn.size.y);
  // An empty sprite would divide by zero; it keeps the template's scale and position.
  if (larger <= 0) return;
  float scale = 28.0f / larger;
  titleIcon->transform().SetLocalScale({scale, scale, 1});
  titleIcon->transform().SetLocalPosition({0, -0.4f, 0});
}

// ---- WheelOfFashionRewards ------------------------------------------------------------------

void WheelOfFashionRewards::Awake() {
  // If a type is listed twice, the later template wins. Find reads this dictionary, so it finds
  // nothing until Awake has run.
  for (const Template& entry : rewards) _rewardsDictionary[entry.rewardType] = entry.prefab;
}

// The pointer leads into the dictionary, so it must not outlive this component. The map compares
// with std::less<>, which lets it search by string_view without building a string.
const engine::Prefab* WheelOfFashionRewards::Find(std::string_view reward_type) const {
  auto it = _rewardsDictionary.find(reward_type);
  return it == _rewardsDictionary.end() ? nullptr : &it->second;
}

// ---- WheelOfFashionSpinner ------------------------------------------------------------------

void WheelOfFashionSpinner::StartRotation() {
  // Everything left from the last spin is reset, above all the stop angle: an old one would end
  // the new spin without waiting for its answer. StopOnAngle must therefore come after this call.
  _rotationTime = 0;
  _rotationSpeed = 0;
  _state = WofSpinnerState::Rotation;
  _stopAngle = 0;
  // Ends a rotation still under way, so that two routines never turn the wheel together.
  StopRoutine(_routine);
  _routine = StartRoutine(Rotate());
}

// Stopping the routine also means on_rest is not called, so the caller has to end the spin on its
// own side, as OnSpinWheelError does.
void WheelOfFashionSpinner::StopWhereItIs() {
  StopRoutine(_routine);
  _state = WofSpinnerState::Idle;
}

// Turns the holder until an answer is known and the minimum time is over, then places the wheel on
// the stop angle, goes idle and reports through on_rest.
engine::Routine WheelOfFashionSpinner::Rotate() {
  // This second is not counted in _rotationTime, so a spin takes at least about four seconds even
  // if the answer is immediate.
  co_await engine::WaitForSeconds(1);
  const engine::FrameClock& clock = engine::Engine::Current().time();
  while (_state == WofSpinnerState::Rotation) {
    float dt = clock.delta_time();
    _rotationTime += dt;
    // Each frame closes a dt-sized part of the gap to full speed: with dt 0.1 the speed goes from
    // 0 to 26 and then to 49.4. The clamp keeps a frame longer than a second from overshooting
    // 260.
    if (_rotationSpeed < DefaultRotationSpeed) {
      _rotationSpeed += (DefaultRotationSpeed - _rotationSpeed) * engine::Clamp01(dt);
    }
    // The factor 2 makes full speed 520 degrees a second.
    if (wheelHolder) wheelHolder->transform().Rotate(2 * _rotationSpeed * dt);
    // Both conditions are needed: an early answer waits out the minimum time, and a late one keeps
    // the wheel turning for as long as it takes.
    if (_stopAngle != 0 && _rotationTime >= MinimumRotationTime) {
      _state = WofSpinnerState::SlowDown;
      break;
    }
    co_await engine::NextFrame();
  }
  // The turning so far went to wheelHolder. The stop angle goes to wheel, a separate object, so it
  // is set outright and does not depend on how far the holder has turned.
  if (wheel) wheel->transform().SetLocalRotation(_stopAngle);
  if (wheelHolder) wheelHolder->transform().SetLocalRotation(-359);
  while (true) {
    co_await engine::NextFrame();
    // Without a holder the angle counts as 0 and leads straight to rest, so the holder is used
    // below only when it exists.
    float angle = wheelHolder ? ReadBack(wheelHolder->transform().local_rotation()) : 0;
    if (angle > 1) {
      angle -= angle * engine::Clamp01(2 * clock.delta_time());
      wheelHolder->transform().SetLocalRotation(angle);
      continue;
    }
    // The state is idle before the callback runs, so the handler already sees a stopped wheel.
    _state = WofSpinnerState::Idle;
    if (on_rest) on_rest();
    co_return;
  }
}

// ---- WheelOfFashionRewardView ---------------------------------------------------------------

void WheelOfFashionRewardView::HideLights() { StartRoutine(FadeLights(lights)); }

// Removes the whole picture object, not just this component. StartFlight passes it to the flight
// as its closing callback.
void WheelOfFashionRewardView::AnimationComplete() { engine::GameObject::Destroy(&game_object()); }

// ---- WheelOfFashionRunningCirclesFX ---------------------------------------------------------

void WheelOfFashionRunningCirclesFX::InitializeCircles() {
  // Dots are made once; a second call finds them and returns.
  if (!circle || !_circlesT.empty()) return;
  engine::Transform* under = parent ? &parent->transform() : &transform();
  // 45 dots at steps of 8 degrees close the full circle.
  for (int k = 0; k < kCircles; ++k) {
    engine::GameObject* dot = engine::Instantiate(circle, under);
    dot->SetName(std::to_string(k));
    float a = engine::kDeg2Rad * AngleStep * static_cast<float>(k);
    dot->transform().SetLocalScale({1, 1, 1});
    dot->transform().SetLocalPosition({Radius * std::cos(a), Radius * std::sin(a), 0});
    // Each tail starts bright and drops by 1/11 per dot: dot 0 has 1, dot 11 has 0 and dot 21
    // about -0.91, then dot 22 jumps back to about 0.91. Values below 0 are dots waiting in the
    // dark for their turn.
    float alpha = k < _halfAmount ? 1.0f - static_cast<float>(k) * 2.0f / _halfAmount
                                  : 1.0f - static_cast<float>(k - 21) * 2.0f / _halfAmount;
    // The three vectors grow together, because Update uses one index for all of them.
    _circlesT.emplace_back(dot);
    _circles.emplace_back(dot->GetComponent<engine::SpriteRenderer>());
    _alphas.push_back(alpha);
  }
}

// Null for an index outside the ring, so it can be asked before the dots exist.
engine::GameObject* WheelOfFashionRunningCirclesFX::dot(int k) const {
  return k >= 0 && k < static_cast<int>(_circlesT.size()) ? _circlesT[k].get() : nullptr;
}

void WheelOfFashionRunningCirclesFX::Update() {
  float dt = engine::Engine::Current().time().delta_time();
  for (size_t k = 0; k < _alphas.size(); ++k) {
    float& alpha = _alphas[k];
    // Alpha falls by 1 a second and wraps from -1 to 1, so a dot's cycle lasts two seconds, half
    // of it invisible. Adding 2 instead of setting 1 keeps the overshoot, and with it the spacing
    // between dots.
    alpha -= dt;
    if (alpha <= -1) alpha += 2;
    if (engine::SpriteRenderer* renderer = _circles[k].get()) {
      engine::Color color = renderer->color();
      color.a = std::clamp(alpha, 0.0f, 1.0f);
      renderer->SetColor(color);
    }
    if (alpha > 0 && _circlesT[k]) {
      // A dot grows as it fades: scale 1 at alpha 1, 1.3 at alpha 0.4, close to 1.5 when it
      // vanishes. Dark dots keep their last scale, which cannot be seen.
      float scale = 1 + (1 - alpha) * 0.5f;
      _circlesT[k]->transform().SetLocalScale({scale, scale, 1});
    }
  }
}

// ---- WheelOfFashionPopups -------------------------------------------------------------------

WheelOfFashionPopups* WheelOfFashionPopups::Instance() { return g_popups; }

// The newest popup takes over. Its notice captures nothing and goes through g_popups, so it
// reaches the current popup and does nothing when there is none.
void WheelOfFashionPopups::Awake() {
  g_popups = this;
  if (acceptButton) acceptButton->on_click().AddListener([this] { OnButtonAcceptClick(); });
  shell::WidgetSeams::SetFreeSpinNotice([] {
    if (g_popups && g_popups->popUpFreeSpinObject) g_popups->popUpFreeSpinObject->SetActive(true);
  });
}

void WheelOfFashionPopups::OnDestroy() {
  // An older popup destroyed after a newer one woke must not take away the newer one's notice.
  if (g_popups == this) {
    g_popups = nullptr;
    shell::WidgetSeams::SetFreeSpinNotice({});
  }
}

void WheelOfFashionPopups::OnButtonAcceptClick() {
  if (popUpFreeSpinObject) popUpFreeSpinObject->SetActive(false);
}

// ---- WheelOfFashionInit ---------------------------------------------------------------------

WheelOfFashionInit* WheelOfFashionInit::Instance() { return g_instance; }

// A second controller destroys its own object and returns before it hooks the spinner, so the
// first stays in charge.
void WheelOfFashionInit::Awake() {
  if (g_instance && g_instance != this) {
    engine::GameObject::Destroy(&game_object());
    return;
  }
  g_instance = this;
  _gameManager = shell::GameManager::Instance();
  _soundManager = shell::SoundManager::Instance();
  if (spinner) {
    // Goes through g_instance instead of holding this, so a controller that is gone is not called.
    spinner->on_rest = [] {
      if (g_instance) g_instance->SpinningEnded();
    };
  }
}

void WheelOfFashionInit::OnDestroy() {
  // A rejected duplicate is destroyed too and must leave the first controller registered.
  if (g_instance == this) g_instance = nullptr;
}

// Sectors are placed even if there is no avatar to dress; the avatar wears the outfit that comes
// with the wheel's data.
void WheelOfFashionInit::Start() {
  PlaceRewards();
  if (!_gameManager || !avatarDressingController) return;
  const auto& wheel = _gameManager->Game()->wheel;
  if (wheel && wheel->avatar) avatarDressingController->DressAll(wheel->avatar->asAvatar());
}

void WheelOfFashionInit::PlaceRewards() {
  placedRewards.clear();
  if (!_gameManager || !rewardsInfo || !rewardsParent) return;
  const auto& wheel = _gameManager->Game()->wheel;
  if (!wheel) return;
  int i = 0;
  for (const auto& cell : *wheel->data) {
    // The index moves on before a cell can be skipped, so an empty cell or one without a template
    // leaves a gap and the later sectors keep their places.
    int index = i++;
    if (!cell) continue;
    const engine::Prefab* prefab = rewardsInfo->Find(cell->Reward);
    if (!prefab) {
      // The sector keeps the wheel's own art; the prize is still granted by its type.
      engine::LogWarning("wheel sector " + std::to_string(index + 1) + ": no template for " +
                         cell->Reward);
      continue;
    }
    engine::GameObject* sector = engine::Instantiate(*prefab, &rewardsParent->transform());
    sector->transform().SetLocalScale({1, 1, 1});
    sector->transform().SetLocalPosition({0, 0, 0});
    // 20 sectors of 18 degrees each: index 0 stands at 9, index 1 at -9 and index 5 at -81.
    sector->transform().SetLocalRotation(9.0f - 18.0f * static_cast<float>(index));
    sector->SetName(std::to_string(index + 1) + ". " + cell->Reward);
    auto* item = sector->GetComponent<WheelOfFashionRewardItem>();
    if (!item) continue;
    // What the value means depends on the rewardType set in the template. For a gift this already
    // requests the picture through Instance(), which Awake has to have set.
    item->SetAmountText(cell->Value);
    if (item->titleIcon) item->titleIcon->SetSortingOrder(4);
    placedRewards.emplace_back(item);
  }
}

// Turns an index from 0 into a choice from 1, so index 0 gives 350.
float WheelOfFashionInit::GetAngleFromIndex(int index) { return StopAngleForChoice(index + 1); }

// Starts a spin if the player has one left and none is running; otherwise it offers the dialog or
// ignores the tap.
void WheelOfFashionInit::Spin() {
  if (!_gameManager) return;
  const auto& stats = _gameManager->User()->Stats;
  if (stats->Spins <= 0) {
    if (auto* dialogs = shell::ModalWindowManager::Instance()) {
      dialogs->OpenNotEnough(model::GameResourceType::Spins);
    }
    return;
  }
  if (_isSpinning) return;
  if (avatarDressingController) avatarDressingController->AnimateSpinTheWheel();
  // Input stays blocked until the server answers; both the success and the error handler lift the
  // block.
  BlockSceneInput(true);
  _isSpinning = true;
  if (_soundManager) _soundManager->PlayClickSound();
  // Taken at once so that the counter reacts to the tap. The server's number replaces it when the
  // wheel rests, or through a refresh after an error.
  stats->DecreaseSpins(1);
  // Before the request, because StartRotation clears the stop angle and would wipe out an answer
  // that had already come.
  if (spinner) spinner->StartRotation();
  engine::Ref<WheelOfFashionInit> self(this);
  StartRoutine(_gameManager->Net()->RequestSpinWheel(
      [self](std::shared_ptr<Reward> reward, std::shared_ptr<model::Stats> changed) {
        if (self) self->OnSpinWheelSuccess(std::move(reward), std::move(changed));
      },
      [self] {
        if (self) self->OnSpinWheelError();
      }));
}

void WheelOfFashionInit::OnSpinWheelSuccess(std::shared_ptr<Reward> reward,
                                            std::shared_ptr<model::Stats> stats) {
  // The wheel may still be turning here; from now on _isSpinning alone holds off the next spin.
  BlockSceneInput(false);
  // Kept and not applied yet, so that the counters and the prize do not show before the wheel has
  // stopped.
  _spinResults = std::move(reward);
  _changeStats = std::move(stats);
  // The angle formula would accept a wrong number without complaint: 21 gives 350, the same as
  // sector 1.
  if (!_spinResults || _spinResults->Choice < 1 || _spinResults->Choice > SectorsAmount) {
    // A sector the wheel does not have cannot be shown: treated as a failed spin.
    OnSpinWheelError();
    return;
  }
  if (spinner) spinner->StopOnAngle(StopAngleForChoice(_spinResults->Choice));
}

void WheelOfFashionInit::OnSpinWheelError() {
  BlockSceneInput(false);
  if (spinner) {
    // 0 stands for no angle, and the stop that follows ends the routine without on_rest.
    // SpinningEnded will not run for this spin, so the results and _isSpinning are cleared here.
    spinner->StopOnAngle(0);
    spinner->StopWhereItIs();
  }
  _spinResults = nullptr;
  _changeStats = nullptr;
  _isSpinning = false;
  // The spin taken locally may not have been spent: the server's counters say.
  if (_gameManager) _gameManager->RefreshUserStats({}, false);
}

// Called by the spinner at rest. Copies the server's counters, then grants and announces the prize
// by its type; a type not listed here brings no sound or message but still ends the spin.
void WheelOfFashionInit::SpinningEnded() {
  auto play_win = [this] {
    if (_soundManager) _soundManager->PlaySingle(_soundManager->winPrizeSound);
  };
  // These are totals, not differences, so they overwrite the local values, including the spin
  // taken in Spin.
  if (_gameManager && _changeStats) {
    const auto& stats = _gameManager->User()->Stats;
    stats->SetCredits(_changeStats->Credit);
    stats->SetCoins(_changeStats->Coins);
    stats->SetSpins(_changeStats->Spins);
  }
  // A missing result becomes an empty type. The branches below read result without a check and
  // rely on that matching none of them.
  std::shared_ptr<Reward> result = _spinResults;
  std::string type = result ? result->Type : std::string();
  auto catalogue = _gameManager ? _gameManager->CatalogueController() : nullptr;
  auto message = [](const std::string& text) {
    shell::ShowSystemMessage(text, model::SystemMessageType::Success);
  };
  // Nothing is added for money prizes: the totals copied above are the only change to the
  // counters.
  if (type == Reward::RewardTypeMallCredits || type == Reward::RewardTypeMallDollars) {
    play_win();
  } else if (type == Reward::RewardTypeMojo) {
    play_win();
    message("You just got 5 star moxie for 3 hours!");
    AnimateReward(moxieIcon, Target::None);
  } else if (type == Reward::RewardTypeCollection) {
    play_win();
    std::shared_ptr<model::Collection> collection;
    // A collection missing from the catalogue throws; catching it here lets the method reach its
    // end and release _isSpinning.
    try {
      if (catalogue) collection = catalogue->GetCollection(result->Item);
    } catch (const std::exception&) {
      engine::LogWarning("wheel prize: collection " + std::to_string(result->Item) +
                         " is not in the catalogue");
    }
    if (collection) {
      auto& unlocked = *_gameManager->User()->Collections;
      std::string key = std::to_string(result->Item);
      // A collection the player already has brings no message and no new entry, but its picture
      // still flies.
      if (!unlocked.contains(key)) {
        message(" You just unlocked \"" + collection->Name.value_or("") + "\" collection");
        unlocked[key] = collection->RequiredLevel;
      }
      AnimateReward(collectionUnlockIcon, Target::None);
    }
  } else if (type == Reward::RewardTypePremiumGift || type == Reward::RewardTypeMysteryGift) {
    play_win();
    if (catalogue) {
      message(catalogue->GetItem(result->Item)->Name.value_or("") + " added to your closet.");
      auto& closet = *_gameManager->User()->Wardrobe->Closet;
      // The closet lists an item once, so winning it again changes nothing there.
      if (std::find(closet.begin(), closet.end(), result->Item) == closet.end()) {
        closet.push_back(result->Item);
      }
      engine::Ref<WheelOfFashionInit> self(this);
      // The item is already granted at this point; if its picture never comes, just the flight is
      // lost.
      Request(result->Item, [self](shell::AssetBundleKeeper& keeper) {
        if (self) self->OnSpriteGiftRequestComplete(keeper);
      });
    }
  } else if (type == Reward::RewardTypeStockroom) {
    if (catalogue) {
      message(catalogue->GetItem(result->Item)->Name.value_or("") + " added to your inventory.");
      auto& inventory = *_gameManager->User()->Stockroom->Inventory;
      // Unlike the closet, the stockroom counts copies: a first win stores 1 and a second makes it
      // 2.
      inventory[result->Item] =
          (inventory.contains(result->Item) ? inventory[result->Item] : 0) + 1;
    }
    play_win();
    if (catalogue) {
      engine::Ref<WheelOfFashionInit> self(this);
      Request(result->Item, [self](shell::AssetBundleKeeper& keeper) {
        if (self) self->OnSpriteStockroomRequestComplete(keeper);
      });
    }
  }
  _isSpinning = false;
}

// Fetches an item's preview picture from its first asset of display type ST. Without a manager,
// assets or such an asset it returns quietly and the callback is never called, so nothing vital
// may depend on it.
void WheelOfFashionInit::Request(int32_t item_id,
                                 std::function<void(shell::AssetBundleKeeper&)> callback) {
  if (!_gameManager) return;
  auto assets = _gameManager->CatalogueController()->GetAssets(item_id);
  if (!assets) return;
  std::shared_ptr<model::ItemAsset> preview;
  for (const auto& asset : *assets) {
    if (asset && asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::ST) {
      preview = asset;
      break;
    }
  }
  if (!preview) return;
  // The keeper asks for one asset id, written as text, and carries the callback with it.
  auto keeper = std::make_shared<shell::AssetBundleKeeper>(
      item_id,
      net::UrlManager::Instance().BuildAssetBundleUrl(item_id, model::AssetBundleType::Preview),
      preview->AssetVersion, std::vector<std::string>{std::to_string(preview->Id)},
      std::move(callback));
  _gameManager->RequestAssetBundle(std::move(keeper));
}

void WheelOfFashionInit::OnSpriteStockroomRequestComplete(shell::AssetBundleKeeper& keeper) {
  if (auto sprite = FirstSprite(keeper)) AnimateReward(std::move(sprite), Target::Stockroom);
}

// Differs from the stockroom version in where the picture flies: here to the closet.
void WheelOfFashionInit::OnSpriteGiftRequestComplete(shell::AssetBundleKeeper& keeper) {
  if (!transformCanvas) return;
  if (auto sprite = FirstSprite(keeper)) AnimateReward(std::move(sprite), Target::Closet);
}

void WheelOfFashionInit::AnimateReward(std::shared_ptr<engine::Sprite> sprite, Target target) {
  if (!sprite || !rewardView || !transformCanvas) return;
  // Counted after the checks, so flights_started leaves out pictures that could not be shown.
  ++_flights;
  StartFlight(std::move(sprite), target);
}

void WheelOfFashionInit::StartFlight(std::shared_ptr<engine::Sprite> sprite, Target target) {
  engine::GameObject* made = engine::Instantiate(rewardView, &transformCanvas->transform());
  made->transform().SetLocalScale({1, 1, 1});
  // Centres the picture on the canvas, if the template has a RectTransform.
  if (auto* rect = engine::RectTransform::Of(*made)) rect->SetAnchoredPosition({0, 0});
  engine::Ref<WheelOfFashionRewardView> parts(made->GetComponent<WheelOfFashionRewardView>());
  if (parts && parts->itemIcon) parts->itemIcon->SetSprite(std::move(sprite));
  engine::Ref<engine::GameObject> view(made);
  // With Target::None the picture is its own destination, so it stays where it appeared.
  engine::Ref<engine::GameObject> destination = target == Target::Stockroom ? targetStockroom
                                                : target == Target::Closet  ? targetCloset
                                                                            : view;
  // The callbacks hold a Ref to the view, since it may be destroyed while the flight is still
  // running.
  StartRoutine(FlyReward(
      view, destination,
      [parts] {
        if (parts) parts->HideLights();
      },
      [parts] {
        if (parts) parts->AnimationComplete();
      }));
}

}  // namespace game::games
