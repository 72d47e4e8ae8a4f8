/*
 * Keeps a tappable bubble in step with the current user's CoinBalance and turns a tap into a
 * server request whose answer replaces the local coins and balance. Stats changes, store mode
 * switches and tutorial events, subscribed in OnEnable and released in OnDisable, decide between
 * Show and Hide. A tap and the tutorial's collect step both end in Claim, which hides the bubble,
 * sends the request and writes the answer into the shared Stats. The flag shown_ changes only in
 * Show and Hide and gates taps.
 */
#include "game/store/coin_balance_collector.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/gfx/text.h"
#include "game/net/auth.h"
#include "game/shell/format/number_formatting.h"
#include "game/shell/game_manager.h"
#include "game/shell/sound/sound_manager.h"
#include "game/store/store_game_object.h"
#include "game/store/store_grid.h"
#include "game/store/store_openers.h"

namespace game::store {

namespace {
shell::GameManager* Manager() { return shell::GameManager::Instance(); }
// TutorialChange claims on this step, TutorialRender shows the bubble on it, and Claim's success
// callback moves the tutorial on from it to 16.
constexpr int32_t kCollectStep = 15;
}  // namespace

CoinBalanceCollector* CoinBalanceCollector::Create(engine::Transform* parent,
                                                   std::shared_ptr<engine::Sprite> bubble_sprite,
                                                   std::shared_ptr<engine::Sprite> icon_sprite) {
  engine::GameObject* object = engine::GameObject::Create("CoinBalanceCollector", parent);
  // Inactive until the references below are assigned: an OnEnable that ran earlier would find them
  // null, and Show or Hide would skip every part.
  object->SetActive(false);
  auto* bubble = object->AddComponent<engine::SpriteRenderer>();
  bubble->SetSprite(bubble_sprite);
  auto* box = object->AddComponent<engine::BoxCollider>();
  // The tap area follows the sprite's own bounds, with a depth of 1 because a sprite is flat.
  // Without a sprite the collider keeps its default shape.
  if (bubble_sprite) {
    engine::Bounds b = bubble_sprite->bounds();
    box->SetCenter(b.center);
    box->SetSize({b.size.x, b.size.y, 1});
  }
  engine::GameObject* icon_object = engine::GameObject::Create("Icon", &object->transform());
  auto* icon = icon_object->AddComponent<engine::SpriteRenderer>();
  icon->SetSprite(icon_sprite);
  icon_object->transform().SetLocalScale({0.35f, 0.35f, 1});
  icon_object->transform().SetLocalPosition({-0.45f, 0.05f, 0});
  engine::GameObject* text_object = engine::GameObject::Create("Amount", &object->transform());
  auto* text = text_object->AddComponent<engine::TextRenderer>();
  text->SetFont(engine::Font::Default());
  text->SetFontSize(48);
  text->SetCharacterSize(0.01f);
  text->SetAnchor(engine::TextAnchor::kMiddleCenter);
  text->SetColor({0.2f, 0.15f, 0.05f, 1});
  text_object->transform().SetLocalPosition({0.15f, 0.05f, 0});
  auto* collector = object->AddComponent<CoinBalanceCollector>();
  collector->bubble = bubble;
  collector->coinIcon = icon;
  collector->amountText = text;
  collector->tapArea = box;
  object->SetActive(true);
  return collector;
}

// Gives 0 when there is no manager, which callers treat as nothing to collect.
int64_t CoinBalanceCollector::Balance() const {
  shell::GameManager* manager = Manager();
  return manager ? manager->User()->Stats->CoinBalance : 0;
}

void CoinBalanceCollector::Start() {
  // Icon and amount sit one order above the bubble so that its sprite does not cover them.
  if (bubble) bubble->SetSortingOrder(sorting::CoinBalanceCollector + 10);
  if (coinIcon) coinIcon->SetSortingOrder(sorting::CoinBalanceCollector + 11);
  if (amountText) amountText->SetSortingOrder(sorting::CoinBalanceCollector + 11);
}

void CoinBalanceCollector::OnEnable() {
  // The first state is read directly, because the events below report only later changes.
  if (Balance() > 0) {
    Show();
  } else {
    Hide();
  }
  if (shell::GameManager* manager = Manager()) {
    stats_token_ = manager->User()->Stats->Change.Subscribe(
        [this](model::GameResourceType type, int64_t difference) {
          UserStatsChange(type, difference);
        });
  }
  if (StoreGameObject* store = StoreGameObject::Instance()) {
    mode_token_ = store->ChangeStoreMode.Subscribe([this](bool edit) { StoreModeChange(edit); });
  }
  // Only while the tutorial runs.
  if (shell::GameManager* manager = Manager(); manager && manager->User()->Stats->Tutorial()) {
    change_token_ =
        StoreOpeners::TutorialChange().Subscribe([this](int32_t step) { TutorialChange(step); });
    render_token_ =
        StoreOpeners::TutorialRender().Subscribe([this](int32_t step) { TutorialRender(step); });
  }
}

void CoinBalanceCollector::OnDisable() {
  if (shell::GameManager* manager = Manager())
    manager->User()->Stats->Change.Unsubscribe(stats_token_);
  if (StoreGameObject* store = StoreGameObject::Instance()) {
    store->ChangeStoreMode.Unsubscribe(mode_token_);
  }
  // Runs even when OnEnable skipped the tutorial subscriptions; the tokens are then still default
  // values.
  StoreOpeners::TutorialChange().Unsubscribe(change_token_);
  StoreOpeners::TutorialRender().Unsubscribe(render_token_);
  // Reset so that a later enable that skips a subscription does not leave an old token for the
  // next disable.
  stats_token_ = {};
  mode_token_ = {};
  change_token_ = {};
  render_token_ = {};
}

// Rereads the balance on each call, so calling it while already shown refreshes the amount. It
// does not test for zero; callers decide whether there is something to show.
void CoinBalanceCollector::Show() {
  shown_ = true;
  for (engine::Renderer* r : {static_cast<engine::Renderer*>(bubble.get()),
                              static_cast<engine::Renderer*>(coinIcon.get()),
                              static_cast<engine::Renderer*>(amountText.get())}) {
    if (r) r->SetEnabled(true);
  }
  if (tapArea) tapArea->SetEnabled(true);
  if (amountText) amountText->SetText(shell::NumberFormatting::ToAlphabetical(Balance()));
}

// Switches off the renderers and the collider, not the object. The component stays enabled, so its
// subscriptions live on and can bring the bubble back.
void CoinBalanceCollector::Hide() {
  shown_ = false;
  for (engine::Renderer* r : {static_cast<engine::Renderer*>(bubble.get()),
                              static_cast<engine::Renderer*>(coinIcon.get()),
                              static_cast<engine::Renderer*>(amountText.get())}) {
    if (r) r->SetEnabled(false);
  }
  if (tapArea) tapArea->SetEnabled(false);
  if (amountText) amountText->SetText("");
}

void CoinBalanceCollector::OnPointerClick(engine::PointerEventData&) {
  if (!shown_) return;
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
  Claim();
}

void CoinBalanceCollector::Claim() {
  // Hidden first, so a second tap cannot start a second collection.
  Hide();
  shell::GameManager* manager = Manager();
  if (!manager) return;
  auto tutorial_step = [] {
    shell::GameManager* m = Manager();
    return m && m->User()->Stats->Tutorial() && net::Auth::TutorialStep() == kCollectStep;
  };
  auto stop_overlay = [] {
    if (shell::GameManager* m = Manager(); m && m->sceneControlsManager()) {
      m->sceneControlsManager()->StopLoadingAnimation();
    }
  };
  // The answer comes later, so both callbacks fetch the manager anew instead of keeping the
  // pointer used here.
  StartRoutine(manager->Net()->RequestCollectCoinBalance(
      [tutorial_step, stop_overlay](std::shared_ptr<model::Stats> answer) {
        shell::GameManager* m = Manager();
        if (!m) return;
        if (answer) {
          // The server's totals replace the local ones; nothing is added here. With 100 coins and
          // a balance of 40, an answer of 140 and 0 is stored as it is.
          m->User()->Stats->SetCoins(answer->Coins);
          m->User()->Stats->SetCoinBalance(answer->CoinBalance);
        }
        // Tested before the step is set to 16, since the test holds only on step 15. The old steps
        // are hidden before Step16 is shown, or the new one would be hidden with them.
        if (tutorial_step()) {
          stop_overlay();
          net::Auth::SetTutorialStep(16);
          Open(StoreOpeners::Get().HideAllSteps, "Tutorial.HideAllSteps");
          StoreOpeners::Get().ShowStep("Step16");
        }
      },
      [this, tutorial_step, stop_overlay] {
        // On failure the local balance is untouched, so the bubble returns for another try. The
        // overlay is stopped only on the collect step because TutorialChange is what started it.
        if (tutorial_step()) stop_overlay();
        if (Balance() > 0) Show();
      }));
}

void CoinBalanceCollector::UserStatsChange(model::GameResourceType type, int64_t difference) {
  // Only gains count: +40 plays the sound and shows the new amount, while the drop after a
  // collection must not bring the bubble back.
  if (type != model::GameResourceType::CoinBalance || difference <= 0) return;
  if (auto* sound = shell::SoundManager::Instance()) {
    sound->PlaySingle(sound->resourceValueChangeSound);
  }
  Show();
}

void CoinBalanceCollector::StoreModeChange(bool edit) {
  if (edit) {
    Hide();
  } else if (Balance() > 0) {
    Show();
  }
}

// Claims without looking at shown_, so the tutorial can collect even while the bubble is hidden.
// The overlay started here runs until one of Claim's callbacks stops it.
void CoinBalanceCollector::TutorialChange(int32_t step) {
  if (step != kCollectStep) return;
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
  if (shell::GameManager* m = Manager(); m && m->sceneControlsManager()) {
    m->sceneControlsManager()->PlayLoadingAnimation("");
  }
  Claim();
}

// On any other step the bubble is hidden even with coins waiting.
void CoinBalanceCollector::TutorialRender(int32_t step) {
  if (step == kCollectStep && Balance() > 0) {
    Show();
  } else {
    Hide();
  }
}

}  // namespace game::store
