/*
 * Holds the single shared set of store openers and fills it with starting behaviour. Get builds
 * the set from Defaults on first use, and owners then assign their own functions to the members
 * through the returned reference. Open runs an opener that takes no arguments, or logs its name
 * when it is empty. The tutorial events live outside the set, so Reset leaves their subscribers in
 * place.
 */
#include "game/store/store_openers.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "game/shell/widgets/widget_seams.h"
#include "game/shell/windows/dialogs.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/store/mall_store.h"

namespace game::store {

namespace {
void NotYet(std::string_view name) { engine::Log(std::string(name) + ": not available yet"); }

// Members not assigned here stay empty, and calling an empty std::function throws
// std::bad_function_call, so an optional Action goes through Open.
StoreOpeners Defaults() {
  StoreOpeners o;
  o.ShowSystemMessage = [](std::string_view message, model::SystemMessageType type) {
    shell::ShowSystemMessage(message, type);
  };
  o.OpenNotEnough = [](model::GameResourceType type) {
    // The manager is looked up at each call, not when the opener is made, so it may be created
    // after the openers.
    if (auto* modal = shell::ModalWindowManager::Instance()) {
      modal->OpenNotEnough(type);
    } else {
      NotYet("ModalWindowManager.OpenNotEnough");
    }
  };
  o.OpenOwnCloset = [](StoreOpeners::Action opened) {
    shell::WidgetSeams::OpenOwnCloset(std::move(opened));
  };
  o.OpenClearance = [] {
    if (auto* popups = shell::PopupsWindowManager::Instance()) {
      popups->StartRoutine(popups->OpenClearancePopup());
    } else {
      NotYet("PopupsWindowManager.OpenClearancePopup");
    }
  };
  o.OpenItemPurchasePopup = [](int32_t) { NotYet("MallStoreUI.OpenItemPurchasePopup"); };
  o.VisitMall = [](int64_t mall_id) { VisitMallStore(mall_id); };
  o.VisitNeighbor = [](int64_t user_id) { VisitNeighborStore(user_id); };
  // Through the pop-ups' manager, which logs until the selector's window is registered.
  o.OpenMultiFriendSelector = [](std::string title, std::vector<std::string> excluded,
                                 int32_t selectable_max, bool close_on_send,
                                 std::function<void(std::vector<std::string>)> on_selected,
                                 StoreOpeners::Action on_close) {
    auto* popups = shell::PopupsWindowManager::Instance();
    // Without a manager the callbacks are dropped: neither on_selected nor on_close runs.
    if (!popups) return NotYet("PopupsWindowManager.OpenMultiFriendsSelectorPopup");
    popups->StartRoutine(popups->OpenMultiFriendsSelectorPopup(
        {std::move(title), std::move(excluded), selectable_max, close_on_send,
         std::move(on_selected), std::move(on_close)}));
  };
  o.DoClickOnStep = [](int32_t) { NotYet("Tutorial.DoClickOnStep"); };
  o.ShowStep = [](std::string_view) { NotYet("Tutorial step"); };
  return o;
}
}  // namespace

StoreOpeners& StoreOpeners::Get() {
  static StoreOpeners openers = Defaults();
  return openers;
}

// Assigns into the same object, so references from Get stay valid, but every function an owner
// registered is lost and must be assigned again.
void StoreOpeners::Reset() { Get() = Defaults(); }

engine::Event<int32_t>& StoreOpeners::TutorialChange() {
  static engine::Event<int32_t> event;
  return event;
}

engine::Event<int32_t>& StoreOpeners::TutorialRender() {
  static engine::Event<int32_t> event;
  return event;
}

void Open(const StoreOpeners::Action& action, std::string_view name) {
  if (action) {
    action();
  } else {
    NotYet(name);
  }
}

}  // namespace game::store
