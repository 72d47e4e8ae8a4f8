/*
 * Polls the game server for the player's counters and returns the game to the log-in scene after a
 * long absence. Start launches the endless Repeat routine, and the answer to a poll comes back to
 * OnProgress, which writes the counters into the current user's Stats and passes the sold goods to
 * the store floor. Apart from that, the focus and pause notices subscribed in Awake set is_paused_
 * and run CheckAbsence, which notes the time on leaving and compares it on coming back.
 */
#include "game/net/progress/progress_checker.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input_events.h"
#include "game/model/enums.h"
#include "game/net/auth.h"
#include "game/net/game_manager_link.h"
#include "game/net/net.h"
#include "game/net/requests/game_records_link.h"
#include "game/net/store_floor_link.h"

namespace game::net {
namespace {

double MonotonicNow() { return engine::Engine::Current().time().monotonic().NowSeconds(); }

bool HomeSceneIsActive() {
  engine::Scene* active = engine::Engine::Current().scenes().active_scene();
  return active != nullptr && active->name() == model::EnumName(model::GameScene::Home);
}

}  // namespace

void ProgressChecker::Awake() {
  focus_ = engine::ApplicationEvents::FocusChanged().SubscribeScoped(
      [this](bool has_focus) { OnApplicationFocus(has_focus); });
  pause_ = engine::ApplicationEvents::PauseChanged().SubscribeScoped(
      [this](bool paused) { OnApplicationPause(paused); });
}

void ProgressChecker::Start() { StartRoutine(Repeat()); }

engine::Routine ProgressChecker::Repeat() {
  for (;;) {
    // Only starts a routine of its own, so a slow answer does not hold up the wait for the next
    // round.
    RequestProgress();
    co_await engine::WaitForSecondsRealtime(kRepeatSeconds);
  }
}

void ProgressChecker::RequestProgress() {
  GameRecordsLink* records = GameRecordsLink::Current();
  if (records == nullptr || !records->User()) return;
  if (records->User()->Stats->Experience <= 7) return;
  if (Auth::UserId() == 0) return;
  StoreGameObjectLink* store_floor = StoreGameObjectLink::Instance();
  if (store_floor != nullptr && store_floor->EditMode()) return;
  StartRoutine(
      Net::RequestUserProgress([this](model::Shared<ChangeResponse> answer) { OnProgress(answer); },
                               [] { engine::LogWarning("Failed to request process"); }));
}

void ProgressChecker::OnProgress(const model::Shared<ChangeResponse>& answer) {
  GameRecordsLink* records = GameRecordsLink::Current();
  if (records == nullptr) return;
  // An answer without counters leaves the stats as they are, but its sold items are still handled
  // below.
  if (const model::Shared<model::Stats>& counters = answer->ChangeItems) {
    const model::Shared<model::Stats>& stats = records->User()->Stats.get();
    stats->SetExperience(counters->Experience);
    stats->SetCredits(counters->Credit);
    stats->SetCoins(counters->Coins);
    stats->SetCoinBalance(counters->CoinBalance);
    stats->SetSpins(counters->Spins);
    stats->SetTokens(counters->Tokens);
    stats->SetEnergy(counters->Energy);
  }
  StoreGameObjectLink* store_floor = StoreGameObjectLink::Instance();
  if (store_floor != nullptr && HomeSceneIsActive())
    store_floor->RemoveSoldItems(answer->SoldItems);
}

void ProgressChecker::OnApplicationFocus(bool has_focus) {
  is_paused_ = !has_focus;
  CheckAbsence();
}

void ProgressChecker::OnApplicationPause(bool paused) {
  is_paused_ = paused;
  CheckAbsence();
}

// Leaving stores the time, and a second leaving notice moves it: focus lost at 100 and pause at
// 101 count from 101. Coming back after a stamp of 100 does nothing at 1000, since 900 is not
// above the limit, and changes scene at 1001.
void ProgressChecker::CheckAbsence() {
  double now = MonotonicNow();
  if (is_paused_) {
    pause_seconds_ = now;
    return;
  }
  // Without a stamp the game has not been left yet, so a first "has focus" notice ends here.
  if (!pause_seconds_ || now - *pause_seconds_ <= kAbsenceSeconds) return;
  // No log-out: the log-in scene authorises with the stored identity and loads again.
  if (GameManagerLink* game_manager = GameManagerLink::Current()) {
    game_manager->FadeAndLoadScene(model::EnumName(model::GameScene::Login));
  }
}

}  // namespace game::net
