/*
 * Drives small scene components from the engine's callbacks: the animated ones advance by the
 * frame's time, and the button ones listen for clicks between OnEnable and OnDisable. Scene
 * buttons go through ChangeScene to the scene controls held by GameManager, while the free-spin
 * notice and the closet are reached through WidgetSeams. GameManager is looked up again at each
 * use and tested for null. Answers that arrive later hold a Ref or look the manager up afresh
 * instead of keeping a pointer to the component.
 */
#include "game/shell/widgets/shared_widgets.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/input/screen.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/recycling_list.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/net/store_floor_link.h"
#include "game/shell/game_manager.h"
#include "game/shell/platform/webgl_canvas_bindings.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/widgets/widget_seams.h"

namespace game::shell {
namespace {

void PlayMenuClick() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySingle(sound->clickMenuSound);
}

void ChangeScene(model::GameScene scene) {
  // Without a manager or its scene controls the request is dropped with a warning and the current
  // scene stays.
  GameManager* manager = GameManager::Instance();
  if (!manager || !manager->sceneControlsManager()) {
    engine::LogWarning("No scene change component to change to " +
                       std::string(model::EnumName(scene)));
    return;
  }
  manager->sceneControlsManager()->FadeAndLoadScene(model::EnumName(scene), {});
}

// Looks only on the component's own object; the result may be null, so callers test it before
// touching the listeners.
engine::Button* ButtonOf(const engine::Component& component) {
  return component.game_object().GetComponent<engine::Button>();
}

float FrameTime() { return engine::Engine::Current().time().delta_time(); }

}  // namespace

// ---- DotsIndicator ---------------------------------------------------------------------------

void DotsIndicator::Start() {
  const float n = static_cast<float>(Dots.size());
  for (size_t i = 0; i < Dots.size(); ++i) {
    if (!Dots[i]) continue;
    engine::Color c = Dots[i]->color();
    // Spreads the starting alphas evenly: four dots get 1, 0.75, 0.5 and 0.25. Update lowers them
    // all by the same amount, so this spacing is what makes the fade travel along the row.
    c.a = 1.0f - static_cast<float>(i) / n;
    Dots[i]->SetColor(c);
  }
}

void DotsIndicator::Update() {
  float dt = FrameTime();
  for (const auto& dot : Dots) {
    if (!dot) continue;
    engine::Color c = dot->color();
    c.a -= dt;
    // Adding 1 instead of setting 1 keeps the overshoot, and with it the distance between dots:
    // 0.01 less a frame of 0.03 is -0.02, which becomes 0.98.
    if (c.a <= 0) c.a += 1;
    dot->SetColor(c);
  }
}

// ---- LoadingCircle ---------------------------------------------------------------------------

void LoadingCircle::Update() { transform().Rotate(RotateSpeed * FrameTime()); }

// ---- TransitionButton ------------------------------------------------------------------------

void TransitionButton::OnEnable() {
  if (engine::Button* button = ButtonOf(*this)) {
    // The token lets OnDisable take off this one listener and leave others on the button in place.
    listening_ = button->on_click().AddListener([this] { OnClick(); });
  }
}

void TransitionButton::OnDisable() {
  if (engine::Button* button = ButtonOf(*this)) button->on_click().RemoveListener(listening_);
  listening_ = {};
}

void TransitionButton::OnClick() {
  PlayMenuClick();
  // Set before the change is requested, so the floor is already 1 while the fade and the load run.
  if (TargetScene == model::GameScene::Home) net::Auth::SetStoreFloor(1);
  ChangeScene(TargetScene);
}

// ---- LookBookIconButton ----------------------------------------------------------------------

void LookBookIconButton::OnEnable() {
  if (engine::Button* button = ButtonOf(*this)) {
    button->on_click().AddListener([this] { OnClick(); });
  }
}

void LookBookIconButton::OnDisable() {
  // OnEnable keeps no token, so the button's whole listener list is emptied here.
  if (engine::Button* button = ButtonOf(*this)) button->on_click().RemoveAllListeners();
}

void LookBookIconButton::OnClick() {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  net::StoreGameObjectLink* store = net::StoreGameObjectLink::Instance();
  // Stored on the manager, which carries the id across the scene change, so it has to be written
  // before ChangeScene. With no store link the player's own id is used.
  manager->lookBookLaunchUserId =
      store && store->ShowsNeighborStore() ? net::Auth::StoreId() : net::Auth::UserId();
  ChangeScene(model::GameScene::LookBook);
}

// ---- VipClubButton ---------------------------------------------------------------------------

void VipClubButton::OnEnable() {
  GameManager* manager = GameManager::Instance();
  // The event reports only later changes, so the present status is drawn once here. Without a
  // manager the icon is the disabled one.
  Render(manager && manager->User()->IsVip);
  if (manager) {
    // The handler captures this component, so the subscription must end in OnDisable; the token is
    // kept for that.
    vip_listening_ = manager->UsersVipStatusChanged.Subscribe([this](bool is_vip) {
      engine::Log("OnVipStatusChange");
      Render(is_vip);
    });
  }
  if (engine::Button* button = ButtonOf(*this)) {
    click_listening_ = button->on_click().AddListener([this] { OnClick(); });
  }
}

void VipClubButton::OnDisable() {
  // The manager is fetched again because it may be gone by the time the button is disabled.
  if (GameManager* manager = GameManager::Instance()) {
    manager->UsersVipStatusChanged.Unsubscribe(vip_listening_);
  }
  if (engine::Button* button = ButtonOf(*this)) button->on_click().RemoveListener(click_listening_);
  vip_listening_ = {};
  click_listening_ = {};
}

void VipClubButton::Render(bool is_vip) {
  auto* image = game_object().GetComponent<engine::Image>();
  // With no image on the object or no atlas set, the icon stays as it was.
  if (!image || !iconsSpriteAtlas) return;
  image->SetSprite(iconsSpriteAtlas->GetSprite(is_vip ? "VipClubEnabled" : "VipClubDisabled"));
}

void VipClubButton::OnClick() {
  PlayMenuClick();
  if (GameManager* manager = GameManager::Instance()) manager->OpenVipClubPopup();
}

// ---- EmailSubscriptionButton -----------------------------------------------------------------

void EmailSubscriptionButton::OnEnable() {
  if (!button) return;
  // Other platforms have no page to ask, so the button is hidden and no listener is added; the
  // token then stays empty.
  if (net::Settings::RuntimePlatform() != net::Settings::WebGLPlatform) {
    button->game_object().SetActive(false);
    return;
  }
  listening_ = button->on_click().AddListener([this] { OnClick(); });
  // The page may answer after this component is destroyed. The component holds the only strong
  // pointer to the flag, so a failed lock means it is gone. Being merely disabled does not expire
  // the flag. The button is checked apart, as it can be destroyed on its own.
  std::weak_ptr<bool> alive = alive_;
  engine::Ref<engine::Button> shown = button;
  WebglCanvasBindings::WebglCallBooleanFunction("testSendingCampaignModal",
                                                [alive, shown](const WebglBooleanResult& answer) {
                                                  if (!alive.lock() || !shown) return;
                                                  shown->game_object().SetActive(answer.result);
                                                });
}

void EmailSubscriptionButton::OnDisable() {
  if (button) button->on_click().RemoveListener(listening_);
  listening_ = {};
}

void EmailSubscriptionButton::OnClick() {
  PlayMenuClick();
  engine::Ref<engine::Button> shown = button;
  // Any answer hides the button, whatever its result. The callback touches only the button, so it
  // needs no check that this component is alive.
  WebglCanvasBindings::WebglCallBooleanFunction("showSendingCampaignModal",
                                                [shown](const WebglBooleanResult&) {
                                                  if (shown) shown->game_object().SetActive(false);
                                                });
}

// ---- DailySpins ------------------------------------------------------------------------------

void DailySpins::Start() {
  GameManager* manager = GameManager::Instance();
  // The request is sent only when the user record says a free spin is waiting and a network object
  // exists.
  if (!manager || !manager->User()->FreeDailySpins || !manager->Net()) return;
  // The flag stays as the server sent it; a failure shows nothing.
  StartRoutine(manager->Net()->RequestCollectDailySpins([] {
    WidgetSeams::ShowFreeSpinNotice();
    // Adds the collected spin to the local count; the manager is looked up again because the
    // request finishes later.
    if (GameManager* current = GameManager::Instance()) current->User()->Stats->IncreaseSpins(1);
  }));
}

// ---- ClosetIconButton ------------------------------------------------------------------------

void ClosetIconButton::OnEnable() {
  if (engine::Button* button = ButtonOf(*this)) {
    button->on_click().AddListener([this] { OnClick(); });
  }
}

void ClosetIconButton::OnDisable() {
  if (engine::Button* button = ButtonOf(*this)) button->on_click().RemoveAllListeners();
}

void ClosetIconButton::OnClick() {
  GameManager* manager = GameManager::Instance();
  SceneControls* controls = manager ? manager->sceneControlsManager() : nullptr;
  // The overlay must start before the closet is asked for: WidgetSeams may run the callback at
  // once, and an overlay started after that would have nothing left to stop it.
  if (controls) controls->PlayLoadingAnimation("");
  WidgetSeams::OpenOwnCloset([] {
    GameManager* current = GameManager::Instance();
    if (current && current->sceneControlsManager()) {
      current->sceneControlsManager()->StopLoadingAnimation();
    }
  });
}

// ---- FixLoopScroll ---------------------------------------------------------------------------

void FixLoopScroll::OnEndDrag(engine::PointerEventData& data) {
  // One flag per axis: the first list found for an axis is handled and further lists of that axis
  // are skipped, so two horizontal lists and a vertical one give two calls.
  bool horizontal_done = false, vertical_done = false;
  for (engine::RecyclingList* list : game_object().GetComponents<engine::RecyclingList>()) {
    bool horizontal = list->axis == engine::RecyclingList::Axis::kHorizontal;
    bool& done = horizontal ? horizontal_done : vertical_done;
    if (done) continue;
    done = true;
    // Switched on first, so the list is already enabled when it receives the end of the drag.
    list->SetEnabled(true);
    list->OnEndDrag(data);
  }
}

// ---- DragEventsPasser ------------------------------------------------------------------------

void DragEventsPasser::Awake() {
  if (!Target) return;
  for (engine::Component* component : Target->GetComponents<engine::Component>()) {
    // Handling any one of the three drag events is enough to be chosen, and the search stops at
    // the first such component in the order GetComponents returns.
    if (dynamic_cast<engine::BeginDragHandler*>(component) ||
        dynamic_cast<engine::DragHandler*>(component) ||
        dynamic_cast<engine::EndDragHandler*>(component)) {
      handler_ = component;
      return;
    }
  }
}

void DragEventsPasser::OnBeginDrag(engine::PointerEventData& data) {
  // The chosen component may implement only some of the drag interfaces, so each event casts anew.
  // A failed cast, or no handler at all, gives null and the event is dropped.
  if (auto* handler = dynamic_cast<engine::BeginDragHandler*>(handler_.get())) {
    handler->OnBeginDrag(data);
  }
}

void DragEventsPasser::OnDrag(engine::PointerEventData& data) {
  if (auto* handler = dynamic_cast<engine::DragHandler*>(handler_.get())) handler->OnDrag(data);
}

void DragEventsPasser::OnEndDrag(engine::PointerEventData& data) {
  if (auto* handler = dynamic_cast<engine::EndDragHandler*>(handler_.get())) {
    handler->OnEndDrag(data);
  }
}

// ---- FPSDebug --------------------------------------------------------------------------------

void FPSDebug::OnEnable() {
  // The pass calls back into this component, so it must be removed in OnDisable.
  pass_ = engine::ImmediateGui::AddGuiPass([this] { Draw(); });
}

void FPSDebug::OnDisable() {
  engine::ImmediateGui::RemoveGuiPass(pass_);
  pass_ = {};
}

void FPSDebug::Update() {
  float unscaled = engine::Engine::Current().time().unscaled_delta_time();
  // Moves a tenth of the way to the newest frame time, so single spikes are damped. From 0, steady
  // 16 ms frames read 1.6, then 3.04, and climb towards 16. Unscaled time keeps the reading true
  // when game time is slowed or paused.
  delta_time_ += (unscaled - delta_time_) * 0.1f;
}

void FPSDebug::Draw() {
  float width = static_cast<float>(engine::Screen::width());
  float height = static_cast<float>(engine::Screen::height());
  char text[64];
  // The average is 0 until the first Update, hence the guard against dividing by it. An average of
  // 0.02 prints "20.0 ms (50 fps)".
  float fps = delta_time_ > 0 ? 1.0f / delta_time_ : 0.0f;
  std::snprintf(text, sizeof(text), "%.1f ms (%.0f fps)", delta_time_ * 1000.0f, fps);
  // Screen pixels from the bottom left: the strip's lower edge is 2 percent below the top.
  float strip = height * 2 / 100;
  // At a height of 1080 the strip is 21.6 pixels tall and the text size is floored to 21.
  engine::ImmediateGui::Label(engine::Rect(0, height - strip, width, strip), text,
                              engine::Color(0, 0, 0.5f, 1), std::floor(strip));
}

}  // namespace game::shell
