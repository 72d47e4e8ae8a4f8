// Screens and windows the store floor and the home scene open that other parts of the client
// build: each is a named opener, registered by its owner; until then a call only logs that the
// screen is not there yet, so no caller believes it opened.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "game/model/enums.h"

namespace game::store {

struct StoreOpeners {
  using Action = std::function<void()>;
  // Windows.
  std::function<void(std::string_view, model::SystemMessageType)> ShowSystemMessage;
  std::function<void(model::GameResourceType)> OpenNotEnough;
  // Home-screen panels and screens.
  std::function<void(Action on_opened)> OpenOwnCloset;
  std::function<void(bool accept_tab)> OpenGifts;
  Action OpenSettings;
  Action OpenCalendar;
  Action OpenMalls;
  Action OpenNeighbors;
  Action OpenFashionShowLobby;
  Action OpenFashionShowJoin;
  Action OpenClearance;
  Action OpenCollections;  // the "Collection" scene (side games)
  Action OpenMysteryBoxes;  // the "MysteryBox" scene (side games)
  Action AskRatePrompt;
  Action ShowBundleOffer;
  std::function<void(int32_t item_id)> OpenItemPurchasePopup;
  // Visits: a mall's store by its catalogue id, a neighbour's store by the neighbour's user id
  // (filled here; the malls and neighbours panels call them).
  std::function<void(int64_t mall_id)> VisitMall;
  std::function<void(int64_t user_id)> VisitNeighbor;
  // The slot machine over a mall store; filled by the slot machine's owner.
  Action OpenSlotMachine;
  // The multiple friend selector: title, excluded friend ids, most selectable, close on send,
  // what runs with the chosen ids, what runs on closing.
  std::function<void(std::string title, std::vector<std::string> excluded, int32_t selectable_max,
                     bool close_on_send, std::function<void(std::vector<std::string>)> on_selected,
                     Action on_close)>
      OpenMultiFriendSelector;
  // Tutorial.
  std::function<void(int32_t step)> DoClickOnStep;
  Action HideAllSteps;
  std::function<void(std::string_view step_object)> ShowStep;

  // The tutorial's events, raised by the tutorial's owner: a step object was tapped (Change)
  // or became active (Render), with its step number.
  static engine::Event<int32_t>& TutorialChange();
  static engine::Event<int32_t>& TutorialRender();

  // The registered openers; every unset one logs.
  static StoreOpeners& Get();
  static void Reset();
};

// Calls an opener, or logs "<name>: not available yet" when it is not registered.
void Open(const StoreOpeners::Action& action, std::string_view name);

}  // namespace game::store
