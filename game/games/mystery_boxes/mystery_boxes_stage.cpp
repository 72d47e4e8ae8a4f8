/*
 * Runs the boxes of the stage: each box animates its own parts and reports taps, while the
 * controller creates the boxes, sets them moving together and charges for a guess. Tweens report
 * their end by message name, so the names registered in Awake must equal those passed along with
 * the motions. A shuffle is a chain of such reports: the controller counts one per box, and the
 * last starts the next stage, through the passes, the gathering in the centre and the return to
 * the slots. A tap travels from button to box to controller, which checks the credits before it
 * raises its own event.
 */
#include "game/games/mystery_boxes/mystery_boxes_stage.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/anim/message_handlers.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gfx/camera.h"
#include "engine/time/random.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/games/mystery_boxes/mystery_boxes_rules.h"
#include "game/model/enums.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/windows/dialogs.h"

namespace game::mystery_boxes {

namespace {

using engine::Ease;
using engine::Tweens;
using engine::Vector3;

// Moves a part relative to where it stands, so motions add up: opening twice without closing would
// lift the lid by 80 instead of 40. The tween's target is the part's object, whereas jumps, shakes
// and moves of the whole box target the box's object. The tween is returned so that the caller can
// attach a completion.
engine::Tween PartMove(engine::Component* part, Vector3 by, float duration, float delay,
                       Ease ease) {
  engine::Tween tween = Tweens::MoveBy(part->transform(), by, duration);
  tween.SetTarget(&part->game_object()).SetDelay(delay).SetEase(ease);
  return tween;
}

}  // namespace

// ---- MysteryBoxesReward ------------------------------------------------------------------------

void MysteryBoxesReward::InitWithRewardType(const std::string& type) {
  if (!itemPreview || !itemPreview->itemImage) return;
  engine::Image& image = *itemPreview->itemImage;
  // Stays empty for an unknown type, which leads to a null sprite below and so clears a picture
  // left from an earlier prize.
  std::string name;
  if (type == "MallDollars") name = "Coins";
  if (type == "MallCredits") name = "Credits";
  if (type == "StockroomItem") name = "Inventory";
  if (type == "CollectionItem") name = "mb_question_icon";
  image.SetSprite(!name.empty() && iconsSpriteAtlas ? iconsSpriteAtlas->GetSprite(name) : nullptr);
  image.SetPreserveAspect(true);
}

// ---- MysteryBoxesBox ---------------------------------------------------------------------------

void MysteryBoxesBox::Awake() {
  _button = game_object().GetComponent<engine::Button>();
  // Unclose and Spring name these operations in their tweens' completion messages, so a renamed
  // handler has to be renamed there as well.
  engine::MessageHandlers& handlers = engine::MessageHandlers::On(game_object());
  handlers.Register(
      "FadeBox", [this](int) { FadeBox(); }, this);
  handlers.Register(
      "SpringUpdate", [this](int) { SpringUpdate(); }, this);
}

// The token is kept for OnDisable. Removing the listener there means that switching the box off
// and on again does not make one tap count twice.
void MysteryBoxesBox::OnEnable() {
  if (_button) listening_ = _button->on_click().AddListener([this] { OnTap(); });
}

void MysteryBoxesBox::OnDisable() {
  if (_button && listening_) _button->on_click().RemoveListener(listening_);
  listening_ = {};
}

// The jump and the shake loop without end, and a move's completion captures this box. Killing them
// here keeps them from running on after the box is gone.
void MysteryBoxesBox::OnDestroy() { Tweens::KillTarget(&game_object()); }

// Switches the button off before anything else, so a quick second tap cannot be charged again
// while the first is handled. If the player lacks the credits, the controller switches it back on.
// A used box only logs the tap and raises nothing.
void MysteryBoxesBox::OnTap() {
  if (_button) _button->SetInteractable(false);
  if (_isUsed) {
    engine::Log("on tap on already used box: " + std::to_string(boxIndex));
    return;
  }
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
  TappedEvent.Raise(this);
}

// Also records the resting place and rotation that StopAllAnimations restores. Call it when the
// box is at rest on its slot, or later stops will snap it to the wrong place.
void MysteryBoxesBox::SetPosition(float x, float y, float z, int index) {
  boxIndex = index;
  transform().SetPosition({x, y, z});
  _startPosition = transform().position();
  _startRotation = transform().local_rotation();
}

// A used box ignores this in both directions, so switching all boxes on leaves an opened one off.
// To revive a box, call MarkAsUnused first.
void MysteryBoxesBox::SetInteractable(bool interactable) {
  if (_isUsed || !_button) return;
  _button->SetInteractable(interactable);
}

bool MysteryBoxesBox::interactable() const { return _button && _button->interactable(); }

// The completion rides on the reward, which settles well before the lid: with a delay of 1.4 the
// message comes at 1.9, while the lid swings on until 2.9. A box without a reward sends no
// completion.
void MysteryBoxesBox::Open(float delay, engine::GameObject* target, std::string completion) {
  if (topImage)
    PartMove(topImage, {0, BoxOpenTopOffset, 0}, BoxOpenTopDuration, delay, Ease::kOutElastic);
  if (!reward) return;
  engine::Tween tween =
      PartMove(reward, {0, BoxOpenRewardOffset, 0}, BoxOpenRewardDuration, delay, Ease::kOutBack);
  if (target && !completion.empty()) tween.OnCompleteMessage(target, std::move(completion));
}

// The reward sinks first and the lid follows. The reward takes 0.2 and the lid's extra delay is
// also 0.2, so the lid starts down just as the reward is in. With a delay of 1.4 the completion,
// carried by the lid, comes at 1.4 + 0.2 + 0.3 = 1.9.
void MysteryBoxesBox::Close(float delay, engine::GameObject* target, std::string completion) {
  if (reward) {
    PartMove(reward, {0, -BoxOpenRewardOffset, 0}, BoxCloseRewardDuration, delay, Ease::kInBack);
  }
  if (!topImage) return;
  engine::Tween tween = PartMove(topImage, {0, -BoxOpenTopOffset, 0}, BoxCloseTopDuration,
                                 delay + BoxCloseTopExtraDelay, Ease::kInBack);
  if (target && !completion.empty()) tween.OnCompleteMessage(target, std::move(completion));
}

// Bursts the box apart: the lid goes up, the bottom and back go down, and the reward grows by a
// fifth, all within 0.3. The reward's tween then triggers FadeBox, so the shell fades only after
// the parts have separated.
void MysteryBoxesBox::Unclose() {
  if (topImage) PartMove(topImage, {0, BoxUncloseOffset, 0}, BoxUncloseDuration, 0, Ease::kInBack);
  if (bottomImage) {
    PartMove(bottomImage, {0, -BoxUncloseOffset, 0}, BoxUncloseDuration, 0, Ease::kInBack);
  }
  if (backImage)
    PartMove(backImage, {0, -BoxUncloseOffset, 0}, BoxUncloseDuration, 0, Ease::kInBack);
  if (!reward) return;
  float s = BoxUncloseRewardScale;
  Tweens::ScaleBy(reward->transform(), {s, s, 1}, BoxUncloseDuration)
      .SetTarget(&reward->game_object())
      .SetEase(Ease::kInBack)
      .OnCompleteMessage(&game_object(), "FadeBox");
}

// Fades the shell alone. The reward is left out so that the prize stays in view.
void MysteryBoxesBox::FadeBox() {
  for (engine::Image* image : {topImage, bottomImage, backImage}) {
    if (image) Tweens::Fade(image->game_object(), 0, BoxFadeDuration);
  }
}

// Goes up 10 in 0.4 and back down in 0.4, without end, until StopAllAnimations. The move is
// relative, so the box should be at rest when it starts; the tap handler stops all motion first
// for that reason.
void MysteryBoxesBox::StartJumping() {
  Tweens::MoveBy(transform(), {0, BoxJumpingOffset, 0}, BoxJumpingDuration)
      .SetId(AnimationBoxJump)
      .SetTarget(&game_object())
      .SetEase(Ease::kInSine)
      .SetLoops(engine::kInfiniteLoops, engine::LoopType::kYoyo);
}

// Waits 3, then shakes in passes of 2 without end. StopAllAnimations ends it and puts the recorded
// rotation back.
void MysteryBoxesBox::Spring() {
  // The delay runs once, before the first shake; every pass ends back upright.
  Tweens::ShakeRotation(transform(), BoxSpringStrength, BoxSpringDuration)
      .SetId(AnimationBoxSpring)
      .SetTarget(&game_object())
      .SetDelay(BoxSpringDelay)
      .SetLoops(engine::kInfiniteLoops, engine::LoopType::kRestart)
      .OnCompleteMessage(&game_object(), "SpringUpdate");
}

void MysteryBoxesBox::SpringUpdate() { transform().SetLocalRotation(0); }

void MysteryBoxesBox::MoveTo(Vector3 to, float duration, Ease ease, float delay,
                             engine::GameObject* target, std::string completion) {
  // Notes whom to tell before the move starts, so that StopAllAnimations can send the message in
  // the tween's place. A move that ends by itself clears the note, which prevents a second report
  // later.
  pending_target_ = target;
  pending_completion_ = completion;
  engine::Tween tween = Tweens::Move(transform(), to, duration);
  tween.SetTarget(&game_object()).SetDelay(delay).SetEase(ease).OnComplete([this] {
    pending_target_ = nullptr;
    pending_completion_.clear();
  });
  if (target && !completion.empty()) tween.OnCompleteMessage(target, std::move(completion));
}

void MysteryBoxesBox::StopAllAnimations() {
  Tweens::KillTarget(&game_object());
  transform().SetPosition(_startPosition);
  transform().SetLocalRotation(_startRotation);
  // A move cut short still counts as ended, or whoever counts the moves would wait for ever.
  engine::GameObject* target = pending_target_.get();
  std::string completion = std::move(pending_completion_);
  pending_target_ = nullptr;
  pending_completion_.clear();
  if (target && !completion.empty()) engine::SendMessage(*target, completion);
}

// ---- Slots -------------------------------------------------------------------------------------

Vector3 MysteryBoxesSlotsContainer::PositionForSlot(int index) const {
  if (index < 0 || index >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(index)]) {
    return {0, 0, 1};
  }
  Vector3 p = slots[static_cast<size_t>(index)]->transform().position();
  return {p.x, p.y, 1};
}

void MysteryBoxesSlotsFitter::Update() {
  float aspect = mainCamera ? mainCamera->aspect() : fallback_aspect;
  SlotsFit fit = FitSlots(aspect);
  if (slotsContainer) {
    // Only the width follows the aspect; the height is handed back unchanged.
    slotsContainer->SetSizeDelta({fit.width, slotsContainer->size_delta().y});
  }
  if (grid) grid->cell_size = fit.cell;
}

// ---- MysteryBoxesController --------------------------------------------------------------------

void MysteryBoxesController::Awake() {
  // These names are passed as completions by OpenBoxes, CloseBoxes and the three shuffle stages. A
  // mismatch would break the chain, leaving the shuffle waiting at that stage.
  engine::MessageHandlers& handlers = engine::MessageHandlers::On(game_object());
  handlers.Register(
      "OnOpenComplete", [this](int) { OnOpenComplete(); }, this);
  handlers.Register(
      "OnCloseComplete", [this](int) { OnCloseComplete(); }, this);
  handlers.Register(
      "OnShuffleComplete", [this](int) { OnShuffleComplete(); }, this);
  handlers.Register(
      "OnShuffleMoveToCenterDone", [this](int) { OnShuffleMoveToCenterDone(); }, this);
  handlers.Register(
      "OnShuffleDone", [this](int) { OnShuffleDone(); }, this);
}

void MysteryBoxesController::OnEnable() {
  if (_boxes.empty()) box_listeners_.clear();
}

// Setting the generator from outside makes the shuffle and the choice of the shaking box follow
// its sequence.
engine::Random& MysteryBoxesController::Rng() {
  return random ? *random : engine::Engine::Current().random();
}

// Replaces any boxes already there. Boxes and listener tokens are pushed in pairs, and a failed
// spawn adds to neither list, so index i means the same box in both, as RemoveBoxes needs.
void MysteryBoxesController::ShowBoxes() {
  RemoveBoxes();
  int slots = slotsContainer ? static_cast<int>(slotsContainer->slots.size()) : 0;
  for (int i = 0; i < slots; ++i) {
    MysteryBoxesBox* box = SpawnBox();
    if (!box) continue;
    Vector3 at = slotsContainer->PositionForSlot(i);
    box->SetPosition(at.x, at.y, at.z, i);
    box->SetInteractable(true);
    _boxes.push_back(box);
    box_listeners_.push_back(box->TappedEvent.Subscribe(
        [this](MysteryBoxesBox* tapped) { OnBoxTappedHandler(tapped); }));
  }
}

MysteryBoxesBox* MysteryBoxesController::SpawnBox() {
  if (!boxTemplate) return nullptr;
  engine::GameObject* object = engine::Instantiate(boxTemplate, &transform());
  if (!object) return nullptr;
  object->transform().SetLocalScale(_boxLocalScale);
  return object->GetComponent<MysteryBoxesBox>();
}

// Each box is unsubscribed before it is destroyed, so a discarded box can no longer reach the tap
// handler. Clearing the shuffle flag matters when boxes are removed in mid-shuffle, since the last
// stage that would clear it may not come.
void MysteryBoxesController::RemoveBoxes() {
  for (size_t i = 0; i < _boxes.size(); ++i) {
    if (i < box_listeners_.size()) _boxes[i]->TappedEvent.Unsubscribe(box_listeners_[i]);
    engine::GameObject::Destroy(&_boxes[i]->game_object());
  }
  _boxes.clear();
  box_listeners_.clear();
  shuffling_ = false;
}

// Changes the flag only. The buttons stay off until SetBoxesInteractable(true), which has to come
// after this because used boxes ignore it.
void MysteryBoxesController::MarkBoxesAsUnused() {
  for (auto* box : _boxes) box->MarkAsUnused();
}

void MysteryBoxesController::SetBoxesInteractable(bool interactable) {
  for (auto* box : _boxes) box->SetInteractable(interactable);
}

void MysteryBoxesController::ApplyRewardForBoxWithIndex(const std::string& prize_type,
                                                        int box_index) {
  if (box_index < 0 || box_index >= box_count()) return;
  MysteryBoxesBox* box = _boxes[static_cast<size_t>(box_index)];
  if (box->reward) box->reward->InitWithRewardType(prize_type);
}

// Puts the reward on the box's own centre before handing it out. In the template it rests 10 below
// the centre and opening lifts it to 10 above, so this evens out either state. Null when the box
// or its reward is missing.
MysteryBoxesReward* MysteryBoxesController::BoxReward(MysteryBoxesBox* box) {
  if (!box || !box->reward) return nullptr;
  box->reward->transform().SetPosition(box->transform().position());
  return box->reward;
}

// Starts the boxes 0.08 apart: six of them begin at 1.0, 1.08 and so on up to 1.4. Only the last
// carries the completion, as it finishes last, so the event is raised once per round. With no
// boxes there is no event.
void MysteryBoxesController::OpenBoxes() {
  for (int i = 0; i < box_count(); ++i) {
    bool last = i == box_count() - 1;
    _boxes[static_cast<size_t>(i)]->Open(kBoxOpenCloseDelay + kBoxOpenCloseDelayStep * i,
                                         last ? &game_object() : nullptr,
                                         last ? "OnOpenComplete" : "");
  }
}

// Same stagger as OpenBoxes, again with one completion on the last box.
void MysteryBoxesController::CloseBoxes() {
  for (int i = 0; i < box_count(); ++i) {
    bool last = i == box_count() - 1;
    _boxes[static_cast<size_t>(i)]->Close(kBoxOpenCloseDelay + kBoxOpenCloseDelayStep * i,
                                          last ? &game_object() : nullptr,
                                          last ? "OnCloseComplete" : "");
  }
}

// Resets the counters and the pace, then starts the chain. Seven passes run from 0.3 down to about
// 0.16, some 1.57 together; gathering adds 0.3 and the return 0.5 + 0.3, so a whole shuffle lasts
// about 2.7.
void MysteryBoxesController::DoPlayShuffleAnimation() {
  _shuffleAnimationDuration = kBoxShuffleInitialAnimationDuration;
  _shufflesRemained = kBoxShuffleCount;
  _shuffleIterationCompleteBoxes = 0;
  pass_durations_.clear();
  shuffling_ = true;
  Shuffle();
}

void MysteryBoxesController::Shuffle() {
  // The count is read before it drops: values 8 to 2 give the seven passes, and 1 sends the boxes
  // to the centre.
  int taken = _shufflesRemained--;
  if (taken == 1) {
    ShuffleMoveToCenter();
    return;
  }
  if (_boxes.empty()) {
    shuffling_ = false;
    return;
  }
  std::vector<Vector3> positions;
  int slots = slotsContainer ? static_cast<int>(slotsContainer->slots.size()) : 0;
  for (int i = 0; i < slots; ++i) positions.push_back(slotsContainer->PositionForSlot(i));
  // The order is drawn over the fixed slot positions, not over where the boxes stand now. With two
  // or more slots, box i is therefore not sent to its home slot i in any pass.
  std::vector<Vector3> shuffled = ShuffleList(positions, Rng());
  pass_durations_.push_back(_shuffleAnimationDuration);
  _shuffleIterationCompleteBoxes = 0;
  for (int i = 0; i < box_count(); ++i) {
    MysteryBoxesBox* box = _boxes[static_cast<size_t>(i)];
    // A box beyond the number of slots goes to its recorded start place. It still makes a move, so
    // its report arrives and the count is reached.
    Vector3 to = i < static_cast<int>(shuffled.size()) ? shuffled[static_cast<size_t>(i)]
                                                       : box->start_position();
    // Keeps the box's own depth, so passes change only x and y.
    to.z = box->transform().position().z;
    box->MoveTo(to, _shuffleAnimationDuration, Ease::kInSine, 0, &game_object(),
                "OnShuffleComplete");
  }
  // Shortened after the moves have started, so it affects the next pass: 0.3, then 0.27, then
  // 0.243.
  _shuffleAnimationDuration *= kBoxShuffleAnimationDurationStepMultiplier;
}

void MysteryBoxesController::OnShuffleComplete() {
  // One completion per box there is, whatever the slot count.
  if (++_shuffleIterationCompleteBoxes < box_count()) return;
  // Zeroed before the next pass begins, so that its reports are counted from the start.
  _shuffleIterationCompleteBoxes = 0;
  Shuffle();
}

// The middle of the box positions' extent, not their average: x values of 0, 0 and 300 give 150,
// not 100. Returns the origin when there are no boxes.
Vector3 MysteryBoxesController::AllBoxesCenter() const {
  if (_boxes.empty()) return {};
  Vector3 first = _boxes.front()->transform().position();
  Vector3 lo = first, hi = first;
  for (auto* box : _boxes) {
    Vector3 p = box->transform().position();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
}

// Gathers all boxes on one point. With no boxes no report would ever come, so the shuffle is ended
// here directly.
void MysteryBoxesController::ShuffleMoveToCenter() {
  Vector3 centre = AllBoxesCenter();
  _shuffleIterationMoveToCenterStep = 0;
  if (_boxes.empty()) {
    shuffling_ = false;
    return;
  }
  for (auto* box : _boxes) {
    box->MoveTo(centre, kBoxShuffleBoxesCenteringInDuration, Ease::kOutBounce, 0, &game_object(),
                "OnShuffleMoveToCenterDone");
  }
}

void MysteryBoxesController::OnShuffleMoveToCenterDone() {
  if (++_shuffleIterationMoveToCenterStep < box_count()) return;
  ShuffleMoveFromCenter();
}

// Box i goes back to slot i whatever the passes did, so boxIndex and the recorded start place stay
// valid. The shuffle is for show and leaves the boxes' order in the list untouched. The delay
// holds the pile together for 0.5 before it spreads.
void MysteryBoxesController::ShuffleMoveFromCenter() {
  _shuffleIterationMoveFromCenterStep = 0;
  for (int i = 0; i < box_count(); ++i) {
    Vector3 to = slotsContainer ? slotsContainer->PositionForSlot(i) : Vector3{0, 0, 1};
    _boxes[static_cast<size_t>(i)]->MoveTo(to, kBoxShuffleBoxesCenteringInDuration,
                                           Ease::kOutBounce, kBoxShuffleSpreadDelay, &game_object(),
                                           "OnShuffleDone");
  }
}

// The last box home ends the shuffle. The event is raised after the flag, the buttons and the
// inviting shake are set, so listeners find the stage ready for a tap.
void MysteryBoxesController::OnShuffleDone() {
  if (++_shuffleIterationMoveFromCenterStep < box_count()) return;
  shuffling_ = false;
  SetBoxesInteractable(true);
  SpringRandomClosedBox();
  ShuffleDoneEvent.Raise();
}

// Chooses evenly among the boxes not yet used. When none is left, nothing shakes and no number is
// drawn.
void MysteryBoxesController::SpringRandomClosedBox() {
  std::vector<MysteryBoxesBox*> closed;
  for (auto* box : _boxes) {
    if (!box->IsUsed()) closed.push_back(box);
  }
  if (closed.empty()) return;
  int pick = Rng().Range(0, static_cast<int>(closed.size()));
  closed[static_cast<size_t>(pick)]->Spring();
}

void MysteryBoxesController::OnBoxTappedHandler(MysteryBoxesBox* box) {
  auto* manager = shell::GameManager::Instance();
  if (!manager || !manager->User()) return;
  model::Stats& stats = *manager->User()->Stats;
  // A guess costs 4: a player with 3 gets the dialog and keeps them, one with exactly 4 may play
  // and ends at 0.
  if (stats.Credit < kGuessCredits) {
    if (auto* modal = shell::ModalWindowManager::Instance()) {
      modal->OpenNotEnough(model::GameResourceType::Credit);
    }
    // The box switched its button off when tapped. The flag is cleared first because
    // SetInteractable ignores a used box.
    box->MarkAsUnused();
    box->SetInteractable(true);
    return;
  }
  stats.DecreaseCredits(kGuessCredits);
  // Has to come before StartJumping, or it would kill the new jump at once. It also ends the
  // inviting shake and sets each box back on its recorded place.
  for (auto* each : _boxes) each->StopAllAnimations();
  box->MarkAsUsed();
  box->StartJumping();
  // Closes the other boxes to taps while this guess plays out. The tapped box is already marked as
  // used and skips the call, but its button went off in OnTap.
  for (auto* each : _boxes) each->SetInteractable(false);
  BoxTappedEvent.Raise(box);
}

}  // namespace game::mystery_boxes
