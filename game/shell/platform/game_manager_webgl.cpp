// The run-long object's entry points for the web build's host page.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/parse_decimal.h"
#include "engine/core/scene.h"
#include "engine/io/uri.h"
#include "game/model/enums.h"
#include "game/net/auth.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/platform/deep_links_manager.h"
#include "game/shell/platform/login_controller_link.h"
#include "game/shell/platform/webgl_canvas_bindings.h"
#include "platform/web_page/host_page.h"

namespace game::shell {
namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 can be.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Scheme, host, port and path: what may be logged of an address from outside.
std::string WithoutQuery(const engine::Uri& uri) {
  std::string text = uri.scheme + "://" + uri.host;
  // A port of -1 means the address named none. With port 8080 and path /v1 the text ends in
  // ":8080/v1"; without a port the path follows the host directly. User info is left out along
  // with the query.
  if (uri.port != -1) text += ":" + std::to_string(uri.port);
  return text + uri.path;
}

// Compares scheme, host and port exactly and ignores the path. A configured text that does not
// parse matches nothing.
bool SameOrigin(const engine::Uri& uri, const std::string& configured) {
  std::optional<engine::Uri> host = engine::ParseUri(configured);
  return host && host->scheme == uri.scheme && host->host == uri.host && host->port == uri.port;
}

// The scene is looked up by the enum's name, so the name of GameScene::Login has to stay equal to
// the name the scene is loaded under.
bool IsLoginSceneLoaded() {
  return engine::Engine::Current().scenes().GetSceneByName(
             model::EnumName(model::GameScene::Login)) != nullptr;
}

// Returns null after a warning when the component is absent. The callers test for that and drop
// the launch parameter instead of keeping it elsewhere.
DeepLinksManager* LaunchParameters() {
  DeepLinksManager* links = DeepLinksManager::Instance();
  if (links == nullptr) engine::LogWarning("No deep-link component to keep the launch parameter");
  return links;
}

// The text is logged just for a current user id found in WebglDeveloperAccounts; for other players
// the call does nothing. The list is read at each call, so accounts added later count at once.
void LogForDeveloper(std::string_view prefix, const std::string& json) {
  const std::vector<int64_t>& accounts = WebglDeveloperAccounts();
  if (std::find(accounts.begin(), accounts.end(), net::Auth::UserId()) == accounts.end()) return;
  engine::Log(std::string(prefix) + json);
}

}  // namespace

void GameManager::SetUserId(const std::string& user_id) {
  std::optional<int64_t> id = engine::ParseDecimal<int64_t>(user_id);
  // A text that does not parse leaves the earlier user id in force, and the warning leaves the
  // text itself out.
  if (!id) {
    engine::LogWarning("SetUserId ignored a user id that is not a number");
    return;
  }
  net::Auth::SetUserId(*id);
}

void GameManager::SetAccessToken(const std::string& access_token) {
  // The token itself never reaches the log.
  engine::Log("SetAccessToken: got the access token from the page");
  // Stored before the log-in controller is asked to load, so the requests which that loading
  // starts can already use the token.
  net::Auth::SetAccessToken(access_token);
  LoginControllerLink* login = LoginControllerLink::Instance();
  // Both a registered controller and a loaded log-in scene are required. When the token arrives
  // without them it is just stored, and this method starts no loading. A second token during the
  // log-in scene calls PreloadData again.
  if (login != nullptr && IsLoginSceneLoaded()) login->PreloadData();
}

void GameManager::SetApiURL(const std::string& api_url) {
  // Every later request carries the player's token to this host: only a configured one is taken.
  std::optional<engine::Uri> uri = engine::ParseUri(api_url);
  // SameOrigin does not look at user info, a query or a fragment, so these are refused separately.
  // The path is not compared: a configured host with another path passes, and the text is then
  // stored as the page gave it, path included.
  bool configured = uri && uri->user_info.empty() && !uri->has_query && !uri->has_fragment &&
                    (SameOrigin(*uri, net::UrlManager::DefaultApiHost()) ||
                     SameOrigin(*uri, net::UrlManager::DevBAppApiHost()));
  if (!configured) {
    // An address that did parse is logged without its query, since a query can carry credentials;
    // one that did not is replaced by a fixed text.
    engine::LogWarning("SetApiURL ignored an address that is not a configured API host: " +
                       (uri ? WithoutQuery(*uri) : std::string("(not an address)")));
    return;
  }
  net::UrlManager::Instance().SetApiURL(api_url);
}

void GameManager::SetAdsAvailable(const std::string& value) {
  // Case is ignored, so "TRUE" and "True" switch the flag on. Other texts, such as "1" or an empty
  // one, leave the flag as it was.
  std::string lower = Lower(value);
  if (lower == "true") {
    WebglAdsAvailable = true;
  } else if (lower == "false") {
    WebglAdsAvailable = false;
  }
}

void GameManager::SetFPSDebugVisible(const std::string&) {
  // Shown whatever the text says.
  if (engine::GameObject* overlay = fpsDebug.get()) overlay->SetActive(true);
}

void GameManager::SetGameLaunchStoreId(const std::string& store_id) {
  engine::Log("once loaded, need to open " + store_id + " store");
  // Kept as text without a check, unlike the fashion show and look book ids below, which have to
  // be numbers.
  if (DeepLinksManager* links = LaunchParameters()) links->gameLaunchStoreId = store_id;
}

void GameManager::SetGameLaunchFashionShowId(const std::string& show_id) {
  engine::Log("once loaded, need to open " + show_id + " fashion show");
  std::optional<int32_t> id = engine::ParseDecimal<int32_t>(show_id);
  // "42" is stored as 42, while "abc" returns here and leaves an earlier launch id untouched.
  if (!id) return;
  if (DeepLinksManager* links = LaunchParameters()) links->gameLaunchFashionShowId = *id;
}

void GameManager::SetGameLaunchLookBookId(const std::string& look_book_id) {
  engine::Log("once loaded, need to open " + look_book_id + " look book entry");
  std::optional<int32_t> id = engine::ParseDecimal<int32_t>(look_book_id);
  if (!id) return;
  if (DeepLinksManager* links = LaunchParameters()) links->gameLaunchLookBookId = *id;
}

// Works through the engine-wide time scale. Resuming sets it to 1 whatever it was before the
// pause, so another scale in force at that time is not restored.
void GameManager::PauseGame() { engine::Engine::Current().time().SetTimeScale(0); }
void GameManager::ResumeGame() { engine::Engine::Current().time().SetTimeScale(1); }

void GameManager::PlatformCallbackSuccess(const std::string& json) {
  LogForDeveloper("got success for: ", json);
}

void GameManager::PlatformCallbackFailure(const std::string& json) {
  LogForDeveloper("got failure for: ", json);
}

void GameManager::CaptureAllKeyboardInput(const std::string& text) {
  engine::Log("CaptureAllKeyboardInput: " + text);
}

void GameManager::WebglShowRewardedVideo(const std::string& json) {
  engine::Log("calling WebglShowRewardedVideo method in javascript, json: " + json);
  platform::HostPage::CallPage("WebglShowRewardedVideo", json);
}

void GameManager::WebglPlatformInvite(const std::string& json) {
  engine::Log("calling WebglPlatformInvite method in javascript, json: " + json);
  platform::HostPage::CallPage("WebglPlatformInvite", json);
}

}  // namespace game::shell
