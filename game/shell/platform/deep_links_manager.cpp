/*
 * Turns an address that opens the application into one action: opening a store, opening a fashion
 * show or posting a clearance help. OnDeepLinkActivated reads the query and picks the action,
 * which runs at once or, while IsHolding is true, leaves its values in member fields.
 * ProcessClearanceHelpRequestIfAny posts held clearance values later, and both outcomes of the
 * request clear them. The live component is reached through a file-level pointer that Awake sets
 * and OnDestroy resets.
 */
#include "game/shell/platform/deep_links_manager.h"

#include <cctype>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/parse_decimal.h"
#include "engine/core/scene.h"
#include "engine/io/uri.h"
#include "game/model/enums.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/settings.h"
#include "game/shell/game_manager.h"
#include "game/shell/platform/system_message_seam.h"
#include "platform/deep_links/deep_link_source.h"

namespace game::shell {
namespace {

DeepLinksManager* instance = nullptr;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter for bytes above 127: where char is signed they would be negative, and
    // std::tolower is undefined for negative values other than EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The values of a key matched without regard to case; a repeated key's values joined by commas.
class LinkQuery {
 public:
  explicit LinkQuery(std::string_view query) : fields_(engine::ParseQuery(query)) {}
  // Fields storeId=12 and STOREID=34 give "12,34" for any spelling of the key. A key that is
  // present without a value gives an empty string, while an absent key gives nullopt.
  std::optional<std::string> Get(std::string_view key) const {
    std::optional<std::string> value;
    for (const auto& [name, field_value] : fields_) {
      if (!SameIgnoringCase(name, key)) continue;
      value = value ? *value + "," + field_value : field_value;
    }
    return value;
  }
  // Treats an absent key and an empty value alike; use Get where the difference counts.
  std::string Value(std::string_view key) const { return Get(key).value_or(std::string()); }

 private:
  engine::QueryFields fields_;
};

// A link must carry at least one of these keys, even with an empty value, to get past the first
// check of OnDeepLinkActivated.
constexpr std::string_view kLinkKeys[] = {"storeId",   "fbrefcat", "qlrefcat", "showId",
                                          "clearance", "referrer", "item_id"};

}  // namespace

DeepLinksManager* DeepLinksManager::Instance() { return instance; }

void DeepLinksManager::Awake() {
  // A second component removes its own object and returns before it subscribes, so a link is not
  // handled twice.
  if (instance != nullptr && instance != this) {
    engine::Log("DeepLinksManager: Destroy");
    engine::GameObject::Destroy(&game_object());
    return;
  }
  engine::Log("DeepLinksManager: new Instance");
  instance = this;
  platform::DeepLinkSource& source = platform::DeepLinkSource::Current();
  // The callback captures `this`, so the subscription is kept in a member and shares the
  // component's lifetime.
  link_subscription_ = source.DeepLinkActivated.SubscribeScoped(
      [this](const std::string& address) { OnDeepLinkActivated(address); });
  std::string launch_url = source.LaunchUrl();
  if (!launch_url.empty()) OnDeepLinkActivated(launch_url);
}

void DeepLinksManager::OnDestroy() {
  // The comparison keeps a duplicate discarded by Awake from clearing the pointer to the component
  // that is in use.
  if (instance == this) instance = nullptr;
}

bool DeepLinksManager::IsHolding() {
  engine::Scene* active = engine::Engine::Current().scenes().active_scene();
  // No active scene counts as holding, because no scene is there to show a view.
  if (active == nullptr) return true;
  // The log-in scene holds too: identity and catalogue are not there yet, and its routing opens
  // what was held once they are.
  return active->name() == model::EnumName(model::GameScene::Persistent) ||
         active->name() == model::EnumName(model::GameScene::Login);
}

void DeepLinksManager::OnDeepLinkActivated(std::string_view address) {
  engine::Log("OnDeepLinkActivated: " + engine::RedactUrl(address));
  // The web build stops here; its host page fills the launch parameters instead.
  if (net::Settings::RuntimePlatform() == net::Settings::WebGLPlatform || address.empty()) return;
  if (net::Auth::AccessToken().empty() || net::Auth::UserId() == 0) {
    // Kept for after the log-in all the same.
    engine::LogWarning("deep links not enabled for non authorized users");
  }
  std::optional<engine::Uri> uri = engine::ParseUri(address);
  if (!uri) {
    engine::LogWarning("deep link ignored: not an absolute address");
    return;
  }
  LinkQuery query(uri->query);
  bool has_key = false;
  for (std::string_view key : kLinkKeys) has_key = has_key || query.Get(key).has_value();
  if (!has_key) return;

  // A store id takes precedence and needs no "fbrefcat": a link with storeId=5 and
  // qlrefcat=fashionshowjoin opens store 5 and nothing else.
  std::string store_id = query.Value("storeId");
  if (!store_id.empty()) {
    OpenStore(store_id);
    return;
  }
  std::string category = query.Value("qlrefcat");
  // Keys match in any case, but these values must match exactly. A category such as "wheel_moxie",
  // which the feed stories put in their links, passes this line and then matches neither branch,
  // so nothing happens.
  if (query.Value("fbrefcat") != "publish" || category.empty()) return;
  if (category == "fashionshowjoin") {
    OpenFashionShow(query.Value("showId"));
  } else if (category == "clearance_post") {
    HandleClearancePostRequest(query.Value("clearance"), query.Value("referrer"),
                               query.Value("item_id"));
  }
}

void DeepLinksManager::OpenStore(std::string_view store_id) {
  if (IsHolding()) {
    // One store is held at a time: a later link replaces an earlier one that has not been read
    // yet.
    gameLaunchStoreId = std::string(store_id);
    return;
  }
  if (GameManager* game_manager = GameManager::Instance()) game_manager->OpenStoreView(store_id);
}

void DeepLinksManager::OpenFashionShow(std::string_view show_id) {
  if (show_id.empty()) return;
  if (IsHolding()) {
    // The launch parameter is an int32_t, so the text has to parse before it can be held. Outside
    // holding the text goes to the view unchanged.
    std::optional<int32_t> id = engine::ParseDecimal<int32_t>(show_id);
    if (!id) {
      engine::LogWarning("deep link ignored: the show id is not a number");
      return;
    }
    gameLaunchFashionShowId = *id;
    return;
  }
  if (GameManager* game_manager = GameManager::Instance()) {
    game_manager->OpenFashionShowView(show_id);
  }
}

void DeepLinksManager::HandleClearancePostRequest(std::string_view clearance_type,
                                                  std::string_view referrer_id,
                                                  std::string_view item_id) {
  if (clearance_type.empty() || referrer_id.empty() || item_id.empty()) return;
  // Anyone can make a link, and these values go into an address sent with the player's token:
  // only the two types and decimal ids are taken.
  if ((clearance_type != "daily" && clearance_type != "weekly") ||
      !engine::ParseDecimal<int64_t>(referrer_id) || !engine::ParseDecimal<int32_t>(item_id)) {
    engine::LogWarning(
        "clearance link ignored: unknown clearance type or an id that is not a number");
    return;
  }
  if (IsHolding()) {
    // The three values are stored together because HasClearanceHelpRequest needs all of them
    // non-empty, which the checks above have ensured. A later link replaces the whole set.
    _glClearanceHelpType = std::string(clearance_type);
    _glClearanceHelpReferrerId = std::string(referrer_id);
    _glClearanceHelpItemId = std::string(item_id);
    return;
  }
  PostClearanceHelp(std::string(clearance_type), std::string(referrer_id), std::string(item_id));
}

bool DeepLinksManager::HasClearanceHelpRequest() const {
  return !_glClearanceHelpType.empty() && !_glClearanceHelpReferrerId.empty() &&
         !_glClearanceHelpItemId.empty();
}

void DeepLinksManager::ProcessClearanceHelpRequestIfAny() {
  if (!HasClearanceHelpRequest()) return;
  // The strings are passed by value, so the request owns copies. The fields stay filled until one
  // of its callbacks clears them.
  PostClearanceHelp(_glClearanceHelpType, _glClearanceHelpReferrerId, _glClearanceHelpItemId);
}

std::string DeepLinksManager::ClearanceHelpMessage(const net::JsonClearanceHelpResponse& answer) {
  using Codes = net::JsonClearanceHelpResponse::ErrorCodes;
  // Success is looked at first, so an error code is ignored then. A helperNumber of 3 gives "You
  // are friend #3 who has helped."
  if (answer.success) {
    return "Thank you for helping. You are friend #" + std::to_string(answer.helperNumber) +
           " who has helped.";
  }
  switch (answer.errorMessageCode) {
    case Codes::ErrorCodeYouAlreadyHelped:
      return "You have already helped them";
    case Codes::ErrorCodeItemNotFound:
      return "Oops, could not find item in clearance!";
    case Codes::ErrorCodeCantHelpYourself:
      return "You cannot help yourself get clearance items!";
    default:
      // An unlisted code falls back on the text in the answer; if that is empty, PostClearanceHelp
      // shows nothing.
      return answer.message;
  }
}

void DeepLinksManager::PostClearanceHelp(std::string clearance_type, std::string referrer_id,
                                         std::string item_id) {
  StartRoutine(net::Net::PostClearanceHelp(
      std::move(clearance_type), std::move(referrer_id), std::move(item_id),
      [this](std::shared_ptr<net::JsonClearanceHelpResponse> answer) {
        // A null answer becomes an empty message, so no window opens but the request is still
        // dismissed.
        std::string message = answer ? ClearanceHelpMessage(*answer) : std::string();
        if (!message.empty()) SystemMessageSeam::Show(message, model::SystemMessageType::Info);
        // Dismissing on success and on failure alike means that the next start of the home scene
        // does not post the same help again.
        DismissClearanceRequest();
      },
      [this] { DismissClearanceRequest(); }));
}

void DeepLinksManager::DismissClearanceRequest() {
  _glClearanceHelpType.clear();
  _glClearanceHelpReferrerId.clear();
  _glClearanceHelpItemId.clear();
}

}  // namespace game::shell
