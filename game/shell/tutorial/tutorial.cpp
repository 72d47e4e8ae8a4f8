/*
 * Runs the first-run tour as a chain of step objects. A tap on a step's button goes through
 * TutorialLink to DoClickOnStep, which raises Change, records the number, hides the steps, then
 * does the step's work and in many cases shows the next one; other cases leave that to the closet,
 * the order panel or a newly loaded scene. Update meanwhile parks a visible step whose screen is
 * gone until that screen returns. AddTutorial builds the objects from kHints.
 */
#include "game/shell/tutorial/tutorial.h"

#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/closet/closet_controller.h"
#include "game/model/stats.h"
#include "game/model/user.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/shell/game_manager.h"
#include "game/shell/scene_controls.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/tutorial_link.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"

namespace game::shell {

namespace {

Tutorial*& InstanceSlot() {
  static Tutorial* instance = nullptr;
  return instance;
}

// An empty action is logged under `name` instead of called, as invoking an empty std::function
// throws.
void Run(const std::function<void()>& action, std::string_view name) {
  if (action) {
    action();
  } else {
    engine::Log(std::string(name) + ": not available yet");
  }
}

SceneControls* Controls(GameManager* manager) {
  return manager ? manager->sceneControlsManager() : nullptr;
}

std::string_view ActiveSceneName() {
  engine::Engine* engine = engine::Engine::CurrentOrNull();
  engine::Scene* scene = engine ? engine->scenes().active_scene() : nullptr;
  return scene ? std::string_view(scene->name()) : std::string_view();
}

bool TutorialRunning(GameManager* manager) {
  // Nothing of it over the log-in, where the last player's records may still be held.
  if (!manager || !manager->User() || ActiveSceneName() == "Login") return false;
  return manager->User()->Stats->Tutorial();
}

bool ClosetOpen() {
  closet::ClosetController* closet = closet::ClosetController::Instance();
  return closet && closet->is_open();
}

// What each step object says, and the caption of its button (none: the player acts on the
// screen, or the step moves on by itself).
struct StepHint {
  // Gives the object its name: 13 becomes "Step13", the name the screens pass to ShowStep. The
  // numbers have gaps and are not indexes.
  int32_t number;
  const char* hint;
  // Null also means no blocker and a hint that lets the pointer through to the screen beneath.
  const char* button;
  ui::Anchor anchor;
};

// AddTutorial uses a row's position as its index into AllSteps: the row for 4 is third, so it
// fills AllSteps()[2], which is Step4. A row moved here must move there too, and a new one also
// needs a field and a larger array.
constexpr StepHint kHints[] = {
    {1, "Welcome to your store! Let's get you dressed first.", "Open closet", ui::Anchor::kCenter},
    {2, "Tap Character to choose your look.", "Character", ui::Anchor::kBottom},
    {4, "Try this on!", "Put it on", ui::Anchor::kBottom},
    {6, "Now take it off again.", "Undress", ui::Anchor::kBottom},
    {7, "Let's look at the clothes.", "Clothes", ui::Anchor::kBottom},
    {9, "Pick something to wear.", "Put it on", ui::Anchor::kBottom},
    {10, "Looking good! Save your outfit.", "Save", ui::Anchor::kBottom},
    {13, "Your store earns coins while you are away.", "Next", ui::Anchor::kCenter},
    {14, "Coins pile up over the counter.", nullptr, ui::Anchor::kTop},
    {15, "Tap to collect your coins!", "Collect", ui::Anchor::kTop},
    {16, "Collections bring you new goods. Let's order some.", "Collections", ui::Anchor::kCenter},
    {17, "Open this collection.", "Open", ui::Anchor::kBottom},
    {18, "These are the goods it holds.", "Next", ui::Anchor::kBottom},
    {19, "Order more at once for a better price.", "Choose x3", ui::Anchor::kBottom},
    {20, "Order them with instant delivery.", "Order", ui::Anchor::kBottom},
    {21, "Your goods are on their way. Back to the store!", "Home", ui::Anchor::kCenter},
    {22, "Let's put your goods on show. Open edit mode.", "Edit store", ui::Anchor::kCenter},
    {23, "Your new goods wait in the stockroom.", "Stockroom", ui::Anchor::kTop},
    {25, "Drag a good up onto a shelf.", nullptr, ui::Anchor::kTop},
    {26, "Well done! Close the list.", "Done", ui::Anchor::kTop},
    {27, "Now the furniture.", "Furniture", ui::Anchor::kTop},
    {29, "Drag a piece of furniture onto the floor.", nullptr, ui::Anchor::kTop},
    {31, "Your store is ready!", nullptr, ui::Anchor::kCenter},
    {32, "That's the tour! Log in again to start playing.", "Finish", ui::Anchor::kCenter},
};

}  // namespace

TutorialActions& TutorialActions::Get() {
  static TutorialActions actions;
  return actions;
}

// Numbers outside the listed cases fall to the Home rule. So 13 is up only in "Home" with the
// closet shut; shown over an open closet, it is parked by Update until the closet closes.
bool TutorialScreenIsUp(int32_t step) {
  switch (step) {
    case 2:
    case 4:
    case 6:
    case 7:
    case 9:
    case 10:
      return ClosetOpen();
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return ActiveSceneName() == "Collection";
    default:
      return ActiveSceneName() == "Home" && !ClosetOpen();
  }
}

Tutorial* Tutorial::Instance() { return InstanceSlot(); }

// Returns pointers to the fields, not copies, so callers can fill or switch the steps through
// them. The order has to match kHints.
std::array<engine::Ref<engine::GameObject>*, 24> Tutorial::AllSteps() {
  return {&Step1,  &Step2,  &Step4,  &Step6,  &Step7,  &Step9,  &Step10, &Step13,
          &Step14, &Step15, &Step16, &Step17, &Step18, &Step19, &Step20, &Step21,
          &Step22, &Step23, &Step25, &Step26, &Step27, &Step29, &Step31, &Step32};
}

void Tutorial::Awake() {
  InstanceSlot() = this;
  manager_ = GameManager::Instance();
  sound_ = SoundManager::Instance();
  closet_ = closet::ClosetController::Instance();
  // The handlers capture this, so they must not outlive the component; OnDestroy takes them out
  // again.
  TutorialLink::Register({[this](int32_t step) { DoClickOnStep(step); }, [this] { HideAllSteps(); },
                          [this](std::string_view name) { ShowStep(name); }});
}

void Tutorial::Start() { HideAllSteps(); }

void Tutorial::OnDestroy() {
  // If another Tutorial has taken the slot since, its instance and its handlers must stay, so only
  // the current owner clears them.
  if (InstanceSlot() == this) {
    InstanceSlot() = nullptr;
    TutorialLink::Unregister();
  }
}

void Tutorial::HideAllSteps() {
  // Forgets parked steps as well; otherwise Update would bring an old one back beside the step
  // shown next.
  waiting_.clear();
  for (engine::Ref<engine::GameObject>* step : AllSteps()) {
    if (*step) (*step)->SetActive(false);
  }
}

engine::GameObject* Tutorial::StepObject(std::string_view name) const {
  auto* self = const_cast<Tutorial*>(this);
  for (engine::Ref<engine::GameObject>* step : self->AllSteps()) {
    if (*step && (*step)->name() == name) return step->get();
  }
  return nullptr;
}

// Leaves the other steps as they are, unlike a tap, which hides them first.
void Tutorial::ShowStep(std::string_view name) {
  if (engine::GameObject* step = StepObject(name)) {
    step->SetActive(true);
  } else {
    engine::Log("Tutorial: no step object " + std::string(name));
  }
}

void Tutorial::Show(engine::Ref<engine::GameObject>& step) {
  if (step) step->SetActive(true);
}

void Tutorial::PlayMenuClick() {
  if (sound_) sound_->PlaySingle(sound_->clickMenuSound);
}

void Tutorial::PlayClick() {
  if (sound_) sound_->PlayClickSound();
}

// Listeners of both Change events run before the number is recorded, and the step is acted on
// last. A number without a case, such as 3, is still recorded and leaves no step on screen.
void Tutorial::DoClickOnStep(int32_t step) {
  if (!Change.empty()) Change.RaiseGuarded("Tutorial.Change", step);
  if (!TutorialLink::Change().empty()) TutorialLink::Change().RaiseGuarded("Tutorial.Change", step);
  net::Auth::SetTutorialStep(step);
  // The tutorial waits for the store's coins to be collected.
  if (step == 15) return;
  // Has to come before the switch, whose cases show the next step; run later it would hide that
  // one too. Step 15 has already returned, with its hint still up.
  HideAllSteps();
  TutorialActions& actions = TutorialActions::Get();
  switch (step) {
    case 1: {
      PlayMenuClick();
      SceneControls* controls = Controls(manager_);
      // Checked before the loading animation starts, since it is the closet's callback that stops
      // it again.
      if (!closet_) {
        engine::Log("Tutorial: no closet");
        return;
      }
      if (controls) controls->PlayLoadingAnimation("");
      // Step2 waits for the callback because it counts as on its screen only with the closet open;
      // shown earlier, it would be parked by Update.
      closet_->OpenOwnCloset([this] {
        if (SceneControls* c = Controls(manager_)) c->StopLoadingAnimation();
        Show(Step2);
      });
      return;
    }
    case 2:
      if (closet_) closet_->OnCharacterTypeButtonClick();
      Show(Step4);
      return;
    case 4:
      if (closet_) closet_->OnFirstItemClick();
      Show(Step6);
      return;
    case 6:
      if (closet_) closet_->OnUndressButtonClick();
      Show(Step7);
      return;
    case 7:
      if (closet_) closet_->OnClothesTypeButtonClick();
      Show(Step9);
      return;
    case 9:
      if (closet_) closet_->OnFirstItemClick();
      Show(Step10);
      return;
    case 10:
      // The closet shows Step13 once the outfit is saved.
      if (closet_) closet_->OnActionButtonClick();
      return;
    case 13:
      PlayClick();
      Show(Step14);
      return;
    case 14:
      Show(Step15);
      return;
    case 16:
      // Only starts the scene change. Steps 17 to 21 count as up in "Collection", so Step17 is not
      // shown from here.
      PlayMenuClick();
      if (SceneControls* controls = Controls(manager_))
        controls->FadeAndLoadScene("Collection", {});
      return;
    case 17:
      PlayClick();
      Show(Step18);
      Run(actions.show_first_collection_order, "Collections.Controller.ShowOrder");
      return;
    case 18:
      PlayClick();
      Show(Step19);
      return;
    case 19:
      PlayClick();
      Show(Step20);
      Run(actions.tap_third_multiplier, "Multiplier.OnClick");
      return;
    case 20:
      if (sound_) sound_->PlaySingle(sound_->orderItemSound);
      // The order panel shows Step21 once the order is placed.
      Run(actions.make_instant_order, "Order.MakeOrder");
      return;
    case 21:
      PlayMenuClick();
      if (SceneControls* controls = Controls(manager_)) controls->FadeAndLoadScene("Home", {});
      return;
    case 22:
      Show(Step23);
      // Wrapped because set_edit_mode takes an argument and Run passes none. Testing it first
      // hands Run an empty function when it is unset, so that Run logs it and does not call a
      // wrapper around nothing.
      Run(actions.set_edit_mode ? [&actions] { actions.set_edit_mode(true); }
                                : std::function<void()>(),
          "StoreGameObject.SetEditMode");
      // The finish request goes out already at step 22, while steps 23 to 32 are still to come.
      StartRoutine(net::Net::RequestUserFinishTutorial(nullptr));
      return;
    case 23:
      // Step25 carries no button, so nothing in its own object moves it on; the number 25 has to
      // come from a call to DoClickOnStep.
      Show(Step25);
      Run(actions.on_stockroom_click, "StoreGameObject.OnStockroomClick");
      return;
    case 25:
      Show(Step26);
      return;
    case 26:
      Show(Step27);
      Run(actions.on_back_click, "StoreGameObject.OnBackClick");
      return;
    case 27:
      Show(Step29);
      Run(actions.on_furniture_click, "StoreGameObject.OnFurnitureClick");
      return;
    case 29:
      Show(Step31);
      return;
    case 31:
      Show(Step32);
      return;
    case 32:
      PlayClick();
      if (manager_) manager_->LogOut();
      return;
    default:
      return;
  }
}

void Tutorial::Update() {
  if (!TutorialRunning(manager_)) {
    // Another player, or the tutorial is over: nothing of it stays on screen.
    for (engine::Ref<engine::GameObject>* step : AllSteps()) {
      if (*step && (*step)->active_self()) (*step)->SetActive(false);
    }
    waiting_.clear();
    return;
  }
  // A step whose screen is gone (a scene change, a screen that failed to open) steps aside, so
  // no blocker is left over another screen, and comes back with its screen.
  for (engine::Ref<engine::GameObject>* step : AllSteps()) {
    if (!*step) continue;
    TutorialStep* component = (*step)->GetComponent<TutorialStep>();
    const int32_t number = component ? component->Number : 0;
    const bool up = TutorialScreenIsUp(number);
    // Example: Step18 is showing when the scene changes to "Home", so it is hidden and 18 goes
    // into waiting_. Once "Collection" is active again, erase(18) returns 1 and the step comes
    // back. A step hidden by HideAllSteps is not in the set, so erase returns 0 and it stays
    // hidden.
    if ((*step)->active_self() && !up) {
      (*step)->SetActive(false);
      waiting_.insert(number);
    } else if (!(*step)->active_self() && up && waiting_.erase(number)) {
      (*step)->SetActive(true);
    }
  }
}

// ---- step objects ---------------------------------------------------------------------------

void TutorialStep::Awake() { sound_ = SoundManager::Instance(); }

// Runs at each activation, including those by Update, so the click listener added here is taken
// off in OnDisable; otherwise a step shown twice would act twice on one tap.
void TutorialStep::OnEnable() {
  Tutorial* tutorial = Tutorial::Instance();
  // Never reset, so the Render events mark this object's first showing only, not its return after
  // being parked.
  if (!rendered_) {
    rendered_ = true;
    if (tutorial && !tutorial->Render.empty())
      tutorial->Render.RaiseGuarded("Tutorial.Render", Number);
    if (!TutorialLink::Render().empty())
      TutorialLink::Render().RaiseGuarded("Tutorial.Render", Number);
  }
  // Steps 14 and 31 move on by themselves each time they are shown (a step shown again after a
  // restart must not wait for ever). They run from the tutorial, which stays active, and not
  // inside this activation, which they end.
  if (tutorial && Number == 14) {
    tutorial->Invoke(
        "Step14", [] { TutorialLink::DoClickOnStep(14); }, 3.0f);
  }
  if (tutorial && Number == 31) {
    SoundManager* sound = sound_;
    tutorial->Invoke(
        "Step31",
        [sound] {
          // Edit mode goes off before the step advances; DoClickOnStep(31) then hides this step
          // and shows Step32.
          Run(TutorialActions::Get().set_edit_mode
                  ? [] { TutorialActions::Get().set_edit_mode(false); }
                  : std::function<void()>(),
              "StoreGameObject.SetEditMode");
          if (sound) sound->PlaySingle(sound->levelUpSound);
          TutorialLink::DoClickOnStep(31);
        },
        0.0f);
  }
  if (Iteractable) {
    if (auto* button = Iteractable->GetComponent<engine::Button>()) {
      // The listener keeps a copy of the number and goes through TutorialLink, so a tap reaches
      // whichever tutorial is registered at that time.
      const int32_t number = Number;
      listened_ = button;
      listener_ = button->on_click().AddListener([number] { TutorialLink::DoClickOnStep(number); });
    }
  }
}

void TutorialStep::OnDisable() {
  if (listened_ && listener_) listened_->on_click().RemoveListener(listener_);
  listened_ = nullptr;
  listener_ = {};
}

// ---- the boot scene's part ------------------------------------------------------------------

Tutorial* AddTutorial() {
  // The component sits on an object of its own, apart from the canvas, so hiding steps never
  // deactivates the object that runs Update and the delayed calls.
  engine::GameObject* root = engine::GameObject::Create("Tutorial");
  auto* tutorial = root->AddComponent<Tutorial>();
  // Over the pop-ups and the store's windows, under dialogs and the loading overlay.
  engine::Canvas* canvas = ui::ScreenCanvas("TutorialCanvas", 680);
  engine::Transform* top = &canvas->transform();
  for (const StepHint& each : kHints) {
    const std::string name = "Step" + std::to_string(each.number);
    engine::RectTransform* node = ui::FullNode(top, name);
    engine::GameObject& object = node->game_object();
    // Off before the component is added, so that Number and Iteractable are set by the time the
    // step is first shown and OnEnable reads them.
    object.SetActive(false);
    auto* step = object.AddComponent<TutorialStep>();
    step->Number = each.number;
    if (each.button) {
      // Only the step's button goes on: the rest of the screen waits behind a light veil.
      ui::FullPanel(&node->transform(), "Blocker", engine::Color{0, 0, 0, 0.3f});
    }
    const engine::Vector2 offset = each.anchor == ui::Anchor::kTop      ? engine::Vector2{0, -110}
                                   : each.anchor == ui::Anchor::kBottom ? engine::Vector2{0, 40}
                                                                        : engine::Vector2{0, 0};
    // With a button, the 170 units hold the text from 12 to 84 below the top and the button from
    // 92 to 156, leaving 14 under it; without one, 96 leaves 12 below the text.
    engine::Image* hint = ui::Panel(&node->transform(), "Hint", ui::Theme::Panel(), each.anchor,
                                    offset, {760, each.button ? 170.f : 96.f});
    // A hint without a button must not catch the drags that steps 25 and 29 ask for.
    hint->SetRaycastTarget(each.button != nullptr);
    ui::Label(&hint->transform(), "Text", each.hint,
              {ui::Theme::kBodySize, ui::Theme::Ink(), engine::TextAnchor::kMiddleCenter},
              ui::Anchor::kTop, {0, -12}, {720, 72});
    if (each.button) {
      ui::ButtonStyle style = ui::PrimaryButton();
      style.click_sound = false;  // each step sounds as its row says
      engine::Button* button = ui::CaptionedButton(&hint->transform(), "Button", each.button, style,
                                                   ui::Anchor::kBottom, {0, 14}, {300, 64});
      step->Iteractable = &button->game_object();
    }
    *tutorial->AllSteps()[size_t(&each - kHints)] = &object;
  }
  return tutorial;
}

}  // namespace game::shell
