// Links into the game: the address the application was opened with and every later link. A link
// opens a store, opens a fashion show or sends a clearance help; while the boot scene or the
// log-in scene is active the action is held as a launch parameter for the log-in routing and the
// home scene.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/net/records.h"

namespace game::shell {

class DeepLinksManager : public engine::Component {
 public:
  static DeepLinksManager* Instance();

  // Runs when the boot scene's objects are made, before "Login" loads, so a launch link is held.
  void Awake() override;
  void OnDestroy() override;

  void OnDeepLinkActivated(std::string_view address);
  void OpenStore(std::string_view store_id);
  void OpenFashionShow(std::string_view show_id);
  void HandleClearancePostRequest(std::string_view clearance_type, std::string_view referrer_id,
                                  std::string_view item_id);
  // Posts a held clearance help; the home scene calls it each time it starts outside the
  // tutorial.
  void ProcessClearanceHelpRequestIfAny();
  void PostClearanceHelp(std::string clearance_type, std::string referrer_id, std::string item_id);
  void DismissClearanceRequest();

  // The message shown for a clearance-help answer; empty shows nothing.
  static std::string ClearanceHelpMessage(const net::JsonClearanceHelpResponse& answer);
  // True while a link's action must wait: the boot scene or the log-in scene is active.
  static bool IsHolding();

  bool HasClearanceHelpRequest() const;
  const std::string& clearance_help_type() const { return _glClearanceHelpType; }
  const std::string& clearance_help_referrer_id() const { return _glClearanceHelpReferrerId; }
  const std::string& clearance_help_item_id() const { return _glClearanceHelpItemId; }

  // Launch parameters, read (and cleared) by the log-in routing and the look-book scene; the
  // host page of the web build sets them too.
  std::string gameLaunchStoreId;
  int32_t gameLaunchFashionShowId = 0;
  int64_t gameLaunchLookBookId = 0;

 private:
  std::string _glClearanceHelpType;
  std::string _glClearanceHelpReferrerId;
  std::string _glClearanceHelpItemId;
  engine::ScopedSubscription link_subscription_;
};

}  // namespace game::shell
