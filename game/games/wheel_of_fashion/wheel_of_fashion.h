// The wheel of fashion: a scene of its own where a spin turns a wheel of 20 sectors that comes to
// rest on the sector the server chose, and the prize is granted and flies to where it went.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "game/model/side_game.h"
#include "game/model/stats.h"

namespace engine {
class Button;
class Image;
class Sprite;
class SpriteRenderer;
class TextRenderer;
}  // namespace engine

namespace game::avatar {
class DressingController;
}

namespace game::shell {
class AssetBundleKeeper;
class GameManager;
class SoundManager;
}  // namespace game::shell

namespace game::games {

// One sector's content, made from the template of its reward type.
class WheelOfFashionRewardItem : public engine::Component {
 public:
  std::string rewardType;
  engine::Ref<engine::SpriteRenderer> titleIcon;
  engine::Ref<engine::TextRenderer> bodyText;

  void SetAmountText(const std::string& amount);
  void OnSpriteGiftRequestComplete(shell::AssetBundleKeeper& keeper);
  const std::string& amount() const { return _amount; }

 private:
  std::string _amount;
};

// The sector templates by reward type.
class WheelOfFashionRewards : public engine::Component {
 public:
  struct Template {
    std::string rewardType;
    engine::Prefab prefab;
  };
  std::vector<Template> rewards;

  void Awake() override;
  // None for a type without a template.
  const engine::Prefab* Find(std::string_view reward_type) const;

 private:
  std::map<std::string, engine::Prefab, std::less<>> _rewardsDictionary;
};

// Turns the wheel and brings it to rest on the stop angle once it is known.
class WheelOfFashionSpinner : public engine::Component {
 public:
  enum class WofSpinnerState : uint8_t { Idle = 0, Rotation = 1, SlowDown = 2 };
  static constexpr float MinimumRotationTime = 3;
  static constexpr float DefaultRotationSpeed = 260;

  engine::Ref<engine::GameObject> wheel;
  engine::Ref<engine::GameObject> wheelHolder;
  // Called when the wheel is at rest on the stop angle.
  std::function<void()> on_rest;

  void StartRotation();
  void StopOnAngle(float angle) { _stopAngle = angle; }
  // After a failed spin: the wheel stays where it is turned to and no prize follows.
  void StopWhereItIs();

  WofSpinnerState state() const { return _state; }
  float stop_angle() const { return _stopAngle; }
  float rotation_time() const { return _rotationTime; }
  float rotation_speed() const { return _rotationSpeed; }

 private:
  engine::Routine Rotate();

  WofSpinnerState _state = WofSpinnerState::Idle;
  float _stopAngle = 0;
  float _rotationTime = 0;
  float _rotationSpeed = 0;
  engine::RoutineHandle _routine;
};

// The flying prize picture.
class WheelOfFashionRewardView : public engine::Component {
 public:
  engine::Ref<engine::Image> itemIcon;
  engine::Ref<engine::Image> lights;

  void HideLights();
  void AnimationComplete();
};

// Chasing lights around the wheel: 45 dots whose alphas run down in two tails.
class WheelOfFashionRunningCirclesFX : public engine::Component {
 public:
  static constexpr float Radius = 5.75f;
  static constexpr float AngleStep = 8;
  static constexpr int kCircles = 45;

  engine::Prefab circle;  // the dot template
  engine::Ref<engine::GameObject> parent;

  void Awake() override { InitializeCircles(); }
  void Update() override;
  void InitializeCircles();

  float alpha(int k) const {
    return k >= 0 && k < static_cast<int>(_alphas.size()) ? _alphas[k] : 0;
  }
  engine::GameObject* dot(int k) const;

 private:
  std::vector<engine::Ref<engine::SpriteRenderer>> _circles;
  std::vector<engine::Ref<engine::GameObject>> _circlesT;
  std::vector<float> _alphas;
  int _halfAmount = 22;
};

// The free-spin notice of the boot scene, shown after the day's free spin was collected.
class WheelOfFashionPopups : public engine::Component {
 public:
  static WheelOfFashionPopups* Instance();

  engine::Ref<engine::GameObject> popUpFreeSpinObject;
  engine::Ref<engine::Button> acceptButton;

  void Awake() override;
  void OnDestroy() override;
  void OnButtonAcceptClick();
};

// The scene controller: sectors, spin, server answer, prizes.
class WheelOfFashionInit : public engine::Component {
 public:
  static constexpr int SectorsAmount = 20;
  enum class Target : uint8_t { None = 0, Closet = 1, Stockroom = 2 };

  static WheelOfFashionInit* Instance();

  // Set in the scene.
  engine::Ref<WheelOfFashionRewards> rewardsInfo;
  engine::Ref<WheelOfFashionSpinner> spinner;
  engine::Ref<engine::GameObject> rewardsParent;
  engine::Ref<avatar::DressingController> avatarDressingController;
  engine::Prefab rewardView;
  engine::Ref<engine::GameObject> transformCanvas;
  engine::Ref<engine::GameObject> targetStockroom;
  engine::Ref<engine::GameObject> targetCloset;
  std::shared_ptr<engine::Sprite> collectionUnlockIcon;
  std::shared_ptr<engine::Sprite> moxieIcon;

  std::vector<engine::Ref<WheelOfFashionRewardItem>> placedRewards;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Spin();
  void PlaceRewards();
  void OnSpinWheelSuccess(std::shared_ptr<model::WheelOfFashion::Reward> reward,
                          std::shared_ptr<model::Stats> stats);
  void OnSpinWheelError();
  void SpinningEnded();
  static float GetAngleFromIndex(int index);
  void AnimateReward(std::shared_ptr<engine::Sprite> sprite, Target target);
  void Request(int32_t item_id, std::function<void(shell::AssetBundleKeeper&)> callback);
  void OnSpriteStockroomRequestComplete(shell::AssetBundleKeeper& keeper);
  void OnSpriteGiftRequestComplete(shell::AssetBundleKeeper& keeper);

  bool is_spinning() const { return _isSpinning; }
  // Prize flights started so far (each goes away on its own).
  int flights_started() const { return _flights; }

 private:
  void StartFlight(std::shared_ptr<engine::Sprite> sprite, Target target);

  shell::GameManager* _gameManager = nullptr;
  shell::SoundManager* _soundManager = nullptr;
  bool _isSpinning = false;
  std::shared_ptr<model::WheelOfFashion::Reward> _spinResults;
  std::shared_ptr<model::Stats> _changeStats;
  int _flights = 0;
};

// The stop angle of a winning sector counted from 1: (choice - 1) x 18 + 350, modulo 360.
float StopAngleForChoice(int32_t choice);

}  // namespace game::games
