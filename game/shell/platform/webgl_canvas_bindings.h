// The web build's bridge to its host page: the calls out to the page, each answered here locally
// and at once as the page would, and the two answer entry points. The component also offers the
// run-long object's entry points to the page by name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/io/json/json.h"
#include "game/shell/platform/webgl_records.h"

namespace game::shell {

class WebglCanvasBindings : public engine::Component {
 public:
  using AppRequestCallback = std::function<void(const WebglFbAppAppRequestResult&)>;
  using BooleanCallback = std::function<void(const WebglBooleanResult&)>;

  // The object names the page calls.
  static constexpr std::string_view GameManagerObject = "GameManager";
  static constexpr std::string_view BindingsObject = "WebglCanvasBindings";

  // Offers the entry points of this component and of the run-long object to the page.
  void Awake() override;
  void OnDestroy() override;

  // ---- calls out -----------------------------------------------------------------------------
  static void WebglFbAppRequest(std::string message, AppRequestCallback on_result,
                                std::vector<std::string> to, std::string filter,
                                std::vector<std::string> exclude_ids, int32_t max_recipients,
                                std::string data = {}, std::string title = {});
  static void FbUiShareDialog(const FbUiShareParams& share_params, BooleanCallback on_result);
  // One of the five payment records.
  template <class PayParams>
  static void FbUiPaymentSubscriptionDialog(const PayParams& pay_params,
                                            BooleanCallback on_result) {
    _boolFunctionResult = std::move(on_result);
    FbUiDialog(engine::json::Write(pay_params));
  }
  static void OpenWebglFbShareDialog(std::string_view href);
  static void WebglCallBooleanFunction(std::string_view name, BooleanCallback on_result);
  static void WebglCallFunctionWithStringParam(std::string_view name, std::string_view parameter,
                                               BooleanCallback on_result);
  static void WebglOpenTab(std::string_view tab);

  // ---- answers of the page -------------------------------------------------------------------
  // With an app request pending: an empty text gives it the empty result, a record gives it that
  // record, and a text that cannot be read is logged and gives it the empty result.
  static void OnWebglFbAppRequest(const std::string& text);
  static void OnWebglBooleanFunction(const std::string& text);

  // Forgets both pending callbacks (a new run, or a test).
  static void ResetPendingCallbacks();

 private:
  static void FbUiDialog(const std::string& params_json);
  static void AnswerBoolean(bool result);

  // Each call out of its kind replaces the pending one; an answer leaves it in place.
  static AppRequestCallback _mfsResultAction;
  static BooleanCallback _boolFunctionResult;
};

// The developer accounts for which the page's platform callbacks are written to the log.
std::vector<int64_t>& WebglDeveloperAccounts();

}  // namespace game::shell
