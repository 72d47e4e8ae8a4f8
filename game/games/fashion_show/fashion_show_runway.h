// The runway, the scene "FashionShow": one dressed model per participant of the visited show,
// with vote and buy on other players' models and share and invite on the player's own, the vote
// total and the timer along the top, a camera that pans over the row and the scene's own lobby.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/games/common/button_listeners.h"
#include "game/model/fashion_show.h"

namespace engine {
class Animator;
class Button;
class Camera;
class GameObject;
class RectTransform;
class SceneManager;
class Text;
class Transform;
}  // namespace engine

namespace game::avatar {
class DressingController;
}
namespace game::shell {
class RemoteImage;
}

namespace game::games::fashion_show {

class FashionShowController;

namespace FashionShow {

class Model : public engine::Component {
 public:
  // Set by the template.
  avatar::DressingController* dressingController = nullptr;
  engine::Text* votes = nullptr;
  engine::Text* modelName = nullptr;
  engine::Animator* animationController = nullptr;
  engine::GameObject* actionButtons = nullptr;
  engine::Button* voteButton = nullptr;
  engine::Button* buyButton = nullptr;
  engine::Button* inviteButton = nullptr;
  engine::Button* shareButton = nullptr;
  shell::RemoteImage* previewImage = nullptr;
  // The model's labels and buttons on the screen, kept over the model as the camera pans.
  engine::RectTransform* overlay = nullptr;
  engine::Camera* camera = nullptr;
  // Runs after a counted vote.
  std::function<void()> VoteCallback;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

  void SetData(model::Shared<model::DictionaryFashionShow> show,
               model::Shared<model::DictionaryFashionShowEntry> participant,
               engine::Transform* parent);
  void OnVoteButtonClick();
  void OnBuyItemsButtonClick();
  void OnShareButtonClick();
  void OnInviteButtonClick();
  void OnFriendsSelected(std::vector<std::string> ids);

  const model::Shared<model::DictionaryFashionShowEntry>& participant() const {
    return _participant;
  }
  // The four buttons as the player, the participant and the show's time left say.
  void InitActionButtons();

 private:
  void LoadProfile();
  void AddFriendsReceivedFashionShowInvitees(std::vector<std::string> ids);

  model::Shared<model::DictionaryFashionShow> _fashionShow;
  model::Shared<model::DictionaryFashionShowEntry> _participant;
  ButtonListeners listeners_;
};

// On a model's avatar: hides the buy button whenever the avatar is shown, then lets the model it
// wraps decide its buttons again, so the model's rule holds whichever of the two wakes first.
class ModelAvatarWrapper : public engine::Component {
 public:
  engine::GameObject* buyButton = nullptr;
  Model* model = nullptr;
  void OnEnable() override;
};

// Pans the runway camera: one finger on a touch screen, else the held left mouse button,
// wherever on the runway the press began except over the screen's controls.
class MovementController : public engine::Component {
 public:
  static constexpr float PanSpeed = 0.3f;
  void Update() override;
  // Moves the camera by PanSpeed times the pointer's move along x, kept within -875 to 875.
  void PanCamera(float new_x);

 private:
  void Remember(engine::Vector2 position, int finger_id);

  float _lastPanPosition[3] = {0, 0, 0};
  int _panFingerId = -1;
  bool panning_ = false;
  bool mouse_held_ = false;
};

class Controller : public engine::Component {
 public:
  // Set by the builder.
  engine::Button* fashionShowButton = nullptr;
  engine::Transform* modelsContainer = nullptr;
  engine::Transform* overlaysContainer = nullptr;
  engine::Camera* camera = nullptr;
  FashionShowController* fsPanelController = nullptr;
  engine::GameObject* blockRaycast = nullptr;
  engine::GameObject* timerObject = nullptr;
  engine::Text* timerText = nullptr;
  engine::Text* votesText = nullptr;
  engine::Animator* votesAnimatorController = nullptr;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  void VoteCallback();
  void OnFashionShowButtonClick();

  const std::vector<Model*>& models() const { return models_; }

 private:
  engine::Routine ShowStartMessage();

  model::Shared<model::DictionaryFashionShow> _fashionShow;
  std::vector<Model*> models_;
  ButtonListeners listeners_;
};

// One model from the template under `container`, with its screen overlay under `overlays`.
Model* InstantiateModel(engine::Transform* container, engine::Transform* overlays,
                        engine::Camera* camera);

}  // namespace FashionShow

// Registers the scene "FashionShow".
void RegisterFashionShowScene(engine::SceneManager& scenes);

}  // namespace game::games::fashion_show
