// Small components of many scenes: loading indicators, the scene, look-book and club buttons of
// the head-up display, the web build's e-mail button, the frame-time overlay and a bool event.
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/sprite_atlas.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/input/event_handlers.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/model/enums.h"

namespace game::shell {

// An event whose handlers take one boolean.
using BoolArgEvent = engine::Event<bool>;

// Dots that fade out over a second each, one n-th of a second apart.
class DotsIndicator : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Image>> Dots;  // set in the scene

  void Start() override;
  void Update() override;
};

// Turns its rectangle about the axis facing the viewer.
class LoadingCircle : public engine::Component {
 public:
  static constexpr float RotateSpeed = 200;  // degrees per second
  void Update() override;
};

// A button that changes to a scene; Home brings the player back to the first floor.
class TransitionButton : public engine::Component {
 public:
  model::GameScene TargetScene = model::GameScene::Home;  // set in the scene
  void OnEnable() override;
  void OnDisable() override;
  void OnClick();

 private:
  engine::EventToken listening_;
};

// Opens the look book of the visited neighbour, else the player's own.
class LookBookIconButton : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnClick();
};

// The club button: its icon follows the player's membership; a tap opens the club window.
class VipClubButton : public engine::Component {
 public:
  std::shared_ptr<engine::SpriteAtlas> iconsSpriteAtlas;  // set in the scene

  void OnEnable() override;
  void OnDisable() override;
  void OnClick();
  void Render(bool is_vip);

 private:
  engine::EventToken vip_listening_;
  engine::EventToken click_listening_;
};

// The web build's e-mail campaign button, shown when the page says so.
class EmailSubscriptionButton : public engine::Component {
 public:
  engine::Ref<engine::Button> button;  // set in the scene

  void OnEnable() override;
  void OnDisable() override;
  void OnClick();

 private:
  engine::EventToken listening_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Collects the player's free daily spin when its scene starts.
class DailySpins : public engine::Component {
 public:
  void Start() override;
};

// Opens the player's own closet behind the loading overlay.
class ClosetIconButton : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnClick();
};

// Ends of drags on a looping list's object: its horizontal and vertical lists are switched on and
// given the end of the drag.
class FixLoopScroll : public engine::Component, public engine::EndDragHandler {
 public:
  void OnEndDrag(engine::PointerEventData& data) override;
};

// Hands the drags its object receives to the first drag-handling component of Target.
class DragEventsPasser : public engine::Component,
                         public engine::BeginDragHandler,
                         public engine::DragHandler,
                         public engine::EndDragHandler {
 public:
  engine::Ref<engine::GameObject> Target;  // set in the scene

  void Awake() override;
  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;

 private:
  engine::Ref<engine::Component> handler_;
};

// A smoothed frame time at the top left of the screen.
class FPSDebug : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  float smoothed() const { return delta_time_; }

 private:
  void Draw();
  float delta_time_ = 0;
  engine::EventToken pass_;
};

}  // namespace game::shell
