// The mystery-box stage: six boxes on six slots, their staggered opening and closing, the
// shell-game shuffle, the jump of a tapped box, the reveal and the shake that invites a tap,
// and the tap itself with its credit check. All motion runs on the engine's tweens.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/assets/sprite_atlas.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class Button;
class Camera;
class GridLayoutGroup;
class Image;
class Random;
class RectTransform;
}  // namespace engine

namespace game::shell {
class ItemPreview;
}

namespace game::mystery_boxes {

class MysteryBoxesReward : public engine::Component {
 public:
  engine::RectTransform* currentTransform = nullptr;
  shell::ItemPreview* itemPreview = nullptr;
  std::shared_ptr<engine::SpriteAtlas> iconsSpriteAtlas;

  // "Coins", "Credits", "Inventory" or "mb_question_icon" by prize kind; any other clears it.
  void InitWithRewardType(const std::string& type);
};

class MysteryBoxesBox : public engine::Component {
 public:
  static constexpr float BoxOpenTopOffset = 40;
  static constexpr float BoxOpenTopDuration = 1.5f;
  static constexpr float BoxOpenRewardOffset = 20;
  static constexpr float BoxOpenRewardDuration = 0.5f;
  static constexpr float BoxCloseTopDuration = 0.3f;
  static constexpr float BoxCloseRewardDuration = 0.2f;
  static constexpr float BoxCloseTopExtraDelay = 0.2f;
  static constexpr float BoxUncloseOffset = 20;
  static constexpr float BoxUncloseDuration = 0.3f;
  static constexpr float BoxUncloseRewardScale = 1.2f;
  static constexpr float BoxFadeDuration = 0.3f;
  static constexpr float BoxJumpingOffset = 10;
  static constexpr float BoxJumpingDuration = 0.4f;
  static constexpr float BoxSpringDelay = 3;
  static constexpr float BoxSpringDuration = 2;
  static constexpr float BoxSpringStrength = 3;
  static constexpr const char* AnimationBoxJump = "boxJumpAnimation";
  static constexpr const char* AnimationBoxSpring = "boxSpringAnimaiton";

  // Set in the template.
  engine::Image* topImage = nullptr;
  MysteryBoxesReward* reward = nullptr;
  engine::Image* bottomImage = nullptr;
  engine::Image* backImage = nullptr;

  int boxIndex = 0;
  engine::Event<MysteryBoxesBox*> TappedEvent;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void OnTap();
  void SetPosition(float x, float y, float z, int index);
  void SetInteractable(bool interactable);
  bool interactable() const;
  // The completion (an operation of `target` by name) rides on the last tween of each.
  void Open(float delay, engine::GameObject* target, std::string completion);
  void Close(float delay, engine::GameObject* target, std::string completion);
  void Unclose();
  void FadeBox();
  void StartJumping();
  void Spring();
  void SpringUpdate();
  // A move of the box itself to a world position; a move stopped early still reports its end.
  void MoveTo(engine::Vector3 to, float duration, engine::Ease ease, float delay,
              engine::GameObject* target, std::string completion);
  void StopAllAnimations();
  void MarkAsUsed() { _isUsed = true; }
  void MarkAsUnused() { _isUsed = false; }
  bool IsUsed() const { return _isUsed; }
  engine::Vector3 start_position() const { return _startPosition; }

 private:
  engine::Vector3 _startPosition;
  float _startRotation = 0;
  engine::Button* _button = nullptr;
  engine::EventToken listening_;
  bool _isUsed = false;
  // The completion still owed by a move that has not ended.
  engine::Ref<engine::GameObject> pending_target_;
  std::string pending_completion_;
};

class MysteryBoxesSlotsContainer : public engine::Component {
 public:
  std::vector<engine::GameObject*> slots;
  // (x, y) of the slot's world position with z 1; (0, 0, 1) for an index without a slot.
  engine::Vector3 PositionForSlot(int index) const;
};

class MysteryBoxesSlot : public engine::Component {};

// Widens the slot area with the screen, every frame.
class MysteryBoxesSlotsFitter : public engine::Component {
 public:
  static constexpr float Multiplier = 600;
  engine::RectTransform* slotsContainer = nullptr;
  engine::Camera* mainCamera = nullptr;
  engine::GridLayoutGroup* grid = nullptr;
  // The aspect used without a camera (tests).
  float fallback_aspect = 16.0f / 9.0f;
  void Update() override;
};

class MysteryBoxesController : public engine::Component {
 public:
  using OpenCompleteHandler = engine::Event<>;
  using CloseCompleteHandler = engine::Event<>;
  using BoxTappedHandler = engine::Event<MysteryBoxesBox*>;
  static constexpr int CollectionItemsCount = 6;

  // Set in the scene.
  engine::Prefab boxTemplate;
  MysteryBoxesSlotsContainer* slotsContainer = nullptr;
  // The generator the shuffle and the invitation draw from; the engine's when unset.
  engine::Random* random = nullptr;

  OpenCompleteHandler OpenCompleteEvent;
  CloseCompleteHandler CloseCompleteEvent;
  BoxTappedHandler BoxTappedEvent;
  // Raised when the boxes are back on their slots after a shuffle.
  engine::Event<> ShuffleDoneEvent;

  void Awake() override;
  void OnEnable() override;

  void ShowBoxes();
  void RemoveBoxes();
  MysteryBoxesBox* SpawnBox();
  void MarkBoxesAsUnused();
  void SetBoxesInteractable(bool interactable);
  void ApplyRewardForBoxWithIndex(const std::string& prize_type, int box_index);
  MysteryBoxesReward* BoxReward(MysteryBoxesBox* box);
  void OpenBoxes();
  void CloseBoxes();
  void OnOpenComplete() { OpenCompleteEvent.Raise(); }
  void OnCloseComplete() { CloseCompleteEvent.Raise(); }
  void DoPlayShuffleAnimation();
  void Shuffle();
  void ShuffleMoveToCenter();
  engine::Vector3 AllBoxesCenter() const;
  void ShuffleMoveFromCenter();
  void OnShuffleComplete();
  void OnShuffleMoveToCenterDone();
  void OnShuffleDone();
  void SpringRandomClosedBox();
  void OnBoxTappedHandler(MysteryBoxesBox* box);

  const std::vector<MysteryBoxesBox*>& boxes() const { return _boxes; }
  bool shuffling() const { return shuffling_; }
  // The durations the shuffle's passes were started with, in order (for the timing checks).
  const std::vector<float>& pass_durations() const { return pass_durations_; }

 private:
  engine::Random& Rng();
  int box_count() const { return static_cast<int>(_boxes.size()); }

  std::vector<MysteryBoxesBox*> _boxes;
  std::vector<engine::EventToken> box_listeners_;
  engine::Vector3 _boxLocalScale{1, 1, 1};
  float _shuffleAnimationDuration = 0;
  int _shufflesRemained = 0;
  int _shuffleIterationCompleteBoxes = 0;
  int _shuffleIterationMoveToCenterStep = 0;
  int _shuffleIterationMoveFromCenterStep = 0;
  bool shuffling_ = false;
  std::vector<float> pass_durations_;
};

}  // namespace game::mystery_boxes
