/*
 * Connects the game with the host page in both directions. Awake registers handlers by object and
 * method name, through which the page reaches the run-long object and the two answer methods. A
 * call out stores its callback where it takes one, hands text or JSON to the page, then answers
 * that callback locally before returning. The pending callbacks are static, one for app requests
 * and one shared by the boolean calls, so they outlive a component and a newer call takes the
 * place of an older one.
 */
#include "game/shell/platform/webgl_canvas_bindings.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "game/shell/game_manager.h"
#include "platform/web_page/host_page.h"

namespace game::shell {
namespace {

using EntryPoint = void (GameManager::*)(const std::string&);

// The run-long object's entry points by the names the page calls.
constexpr std::pair<std::string_view, EntryPoint> kGameManagerEntryPoints[] = {
    {"SetUserId", &GameManager::SetUserId},
    {"SetAccessToken", &GameManager::SetAccessToken},
    {"SetApiURL", &GameManager::SetApiURL},
    {"SetAdsAvailable", &GameManager::SetAdsAvailable},
    {"SetFPSDebugVisible", &GameManager::SetFPSDebugVisible},
    {"SetGameLaunchStoreId", &GameManager::SetGameLaunchStoreId},
    {"SetGameLaunchFashionShowId", &GameManager::SetGameLaunchFashionShowId},
    {"SetGameLaunchLookBookId", &GameManager::SetGameLaunchLookBookId},
    {"PlatformCallbackSuccess", &GameManager::PlatformCallbackSuccess},
    {"PlatformCallbackFailure", &GameManager::PlatformCallbackFailure},
    {"CaptureAllKeyboardInput", &GameManager::CaptureAllKeyboardInput},
};

// The instance is looked up at each call instead of being captured at registration, so handlers
// may be registered before the run-long object exists. Until then the call is logged and its
// argument is lost.
void CallGameManager(EntryPoint entry_point, const std::string& argument) {
  GameManager* game_manager = GameManager::Instance();
  if (game_manager == nullptr) {
    engine::LogWarning("The page called the run-long object before it exists");
    return;
  }
  (game_manager->*entry_point)(argument);
}

}  // namespace

WebglCanvasBindings::AppRequestCallback WebglCanvasBindings::_mfsResultAction;
WebglCanvasBindings::BooleanCallback WebglCanvasBindings::_boolFunctionResult;

// Returned by reference so that other code can fill it. While it is empty no user id matches, and
// the page's platform callbacks stay out of the log.
std::vector<int64_t>& WebglDeveloperAccounts() {
  static std::vector<int64_t> accounts;
  return accounts;
}

void WebglCanvasBindings::Awake() {
  using platform::HostPage;
  for (const auto& [name, entry_point] : kGameManagerEntryPoints) {
    HostPage::Register(GameManagerObject, name, [entry_point](const std::string& argument) {
      CallGameManager(entry_point, argument);
    });
  }
  // These two take no text and so do not fit the EntryPoint table. The page's argument is dropped,
  // and without a run-long object the call passes silently, with no warning.
  HostPage::Register(GameManagerObject, "PauseGame", [](const std::string&) {
    if (GameManager* game_manager = GameManager::Instance()) game_manager->PauseGame();
  });
  HostPage::Register(GameManagerObject, "ResumeGame", [](const std::string&) {
    if (GameManager* game_manager = GameManager::Instance()) game_manager->ResumeGame();
  });
  HostPage::Register(BindingsObject, "OnWebglFbAppRequest",
                     &WebglCanvasBindings::OnWebglFbAppRequest);
  HostPage::Register(BindingsObject, "OnWebglBooleanFunction",
                     &WebglCanvasBindings::OnWebglBooleanFunction);
}

void WebglCanvasBindings::OnDestroy() {
  // Awake registers under both object names, so both are withdrawn here, including the handlers
  // that forward to the run-long object.
  platform::HostPage::Unregister(GameManagerObject);
  platform::HostPage::Unregister(BindingsObject);
}

// The callbacks are static and not cleared in OnDestroy, so without this call one from an earlier
// run, with whatever it captured, stays pending.
void WebglCanvasBindings::ResetPendingCallbacks() {
  _mfsResultAction = nullptr;
  _boolFunctionResult = nullptr;
}

void WebglCanvasBindings::WebglFbAppRequest(std::string message, AppRequestCallback on_result,
                                            std::vector<std::string> to, std::string filter,
                                            std::vector<std::string> exclude_ids,
                                            int32_t max_recipients, std::string data,
                                            std::string title) {
  // Stored before the page is called, so an answer arriving during that call already finds its
  // callback.
  _mfsResultAction = std::move(on_result);
  // `to` is copied while the other texts are moved, because the local answer below still needs the
  // recipients. Moving it here would report an empty list.
  WebglFbAppAppRequestParams params{std::move(message), to,
                                    std::move(filter),  std::move(exclude_ids),
                                    max_recipients,     std::move(data),
                                    std::move(title)};
  std::string json = engine::json::Write(params);
  engine::Log("WebglFbAppRequest json: " + json);
  platform::HostPage::CallPage("WebglFbAppRequest", json);
  // The page's answer, given here: the request id "dummy" and the recipients asked for.
  AppRequestCallback callback = _mfsResultAction;
  // Runs before this method returns, so callers must have their own state ready beforehand. For
  // recipients "7" and "9" the callback gets the request "dummy" and the same two ids.
  if (callback) callback(WebglFbAppAppRequestResult{"dummy", std::move(to)});
}

void WebglCanvasBindings::FbUiShareDialog(const FbUiShareParams& share_params,
                                          BooleanCallback on_result) {
  _boolFunctionResult = std::move(on_result);
  FbUiDialog(engine::json::Write(share_params));
}

// Shared by the share and payment dialogs. The caller has to store its callback first, since
// AnswerBoolean calls whichever one is pending; the answer is true whatever the dialog shows.
void WebglCanvasBindings::FbUiDialog(const std::string& params_json) {
  engine::Log("calling fb.ui method in javascript, params: " + params_json);
  platform::HostPage::CallPage("FbUiDialog", params_json);
  AnswerBoolean(true);
}

// Takes no callback and leaves the pending ones alone, unlike FbUiShareDialog, which reports a
// result.
void WebglCanvasBindings::OpenWebglFbShareDialog(std::string_view href) {
  std::string json = engine::json::Write(WebglFbShareDialogParams{std::string(href)});
  engine::Log("WebglFbShareDialog json: " + json);
  platform::HostPage::CallPage("WebglFbShareDialog", json);
}

void WebglCanvasBindings::WebglCallBooleanFunction(std::string_view name,
                                                   BooleanCallback on_result) {
  _boolFunctionResult = std::move(on_result);
  engine::Log("WebglCallBooleanFunction with name: " + std::string(name) +
              ", sending false response");
  platform::HostPage::CallPage("WebglCallBooleanFunction", name);
  // The answer is false for every name, so a caller takes its negative branch at once.
  // WebglCallFunctionWithStringParam answers true instead.
  AnswerBoolean(false);
}

void WebglCanvasBindings::WebglCallFunctionWithStringParam(std::string_view name,
                                                           std::string_view parameter,
                                                           BooleanCallback on_result) {
  _boolFunctionResult = std::move(on_result);
  std::string json =
      engine::json::Write(WebglFunctionWithStringParam{std::string(name), std::string(parameter)});
  engine::Log("webgl call: " + std::string(name) + "(" + std::string(parameter) +
              ") with `true` result;");
  platform::HostPage::CallPage("WebglCallFunctionWithStringParam", json);
  AnswerBoolean(true);
}

void WebglCanvasBindings::WebglOpenTab(std::string_view tab) {
  engine::Log("calling WebglOpenTab method in javascript, tab: " + std::string(tab));
  platform::HostPage::CallPage("WebglOpenTab", tab);
}

// An empty callback is allowed and skipped. The pending one is not cleared, so a later answer from
// the page reaches it too.
void WebglCanvasBindings::AnswerBoolean(bool result) {
  // A copy: the callback may make another call out, which replaces the pending one.
  BooleanCallback callback = _boolFunctionResult;
  if (callback) callback(WebglBooleanResult{result});
}

void WebglCanvasBindings::OnWebglFbAppRequest(const std::string& text) {
  // Without a pending request the text is dropped before it is parsed, so even an unreadable one
  // leaves no log entry.
  if (!_mfsResultAction) return;
  WebglFbAppAppRequestResult result;
  if (!text.empty()) {
    try {
      result = engine::json::ParseStrict<WebglFbAppAppRequestResult>(text);
    } catch (const std::exception& e) {
      // Nothing escapes to the page: the caller's flow ends with no request and no recipients.
      engine::LogError(std::string("OnWebglFbAppRequest could not read the page's answer: ") +
                       e.what());
      result = WebglFbAppAppRequestResult();
    }
  }
  // A copy: the callback may start another request, which replaces the pending one.
  AppRequestCallback callback = _mfsResultAction;
  callback(result);
}

void WebglCanvasBindings::OnWebglBooleanFunction(const std::string& text) {
  if (!_boolFunctionResult) return;
  BooleanCallback callback = _boolFunctionResult;
  // The comparison is exact: "true" and "1" give true, while "True", "false" and an empty text
  // give false.
  callback(WebglBooleanResult{text == "true" || text == "1"});
}

}  // namespace game::shell
