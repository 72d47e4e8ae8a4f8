/*
 * Chooses the API and content hosts once, when the object is built, and turns templates and paths
 * into full addresses. Instance() takes the application id from the social-network SDK, and the
 * constructor compares it with the configured ids to pick a host. The build methods then join that
 * host with a filled template. The hosts are copies, so a later change of Settings takes effect
 * only after ResetInstance().
 */
#include "game/net/url_manager.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/io/uri.h"
#include "game/net/settings.h"
#include "platform/social/social_network_sdk.h"

namespace game::net {
namespace {

std::unique_ptr<UrlManager>& InstanceSlot() {
  static std::unique_ptr<UrlManager> instance;
  return instance;
}

// The search text must not be empty, or the loop would never end; FillTemplate passes at least the
// two braces. Stepping past the inserted text keeps a replacement from being searched again.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

UrlParameters::UrlParameters(std::initializer_list<Entry> entries) {
  // Going through Set makes a key repeated in the list collapse into one entry with the last
  // value.
  for (const Entry& entry : entries) Set(entry.first, entry.second);
}

UrlParameters& UrlParameters::Set(std::string_view key, std::optional<std::string> value) {
  for (Entry& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return *this;
    }
  }
  entries_.emplace_back(std::string(key), std::move(value));
  return *this;
}

// Null means that the key was never set; a pointer to an empty optional means that it was set to
// remove its placeholder. The pointer is valid only until the next Set, which may move the
// entries.
const std::optional<std::string>* UrlParameters::Find(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

const std::string& UrlManager::DefaultApiHost() { return Settings::Config().default_api_host; }
const std::string& UrlManager::DevBAppApiHost() { return Settings::Config().dev_b_app_api_host; }
const std::string& UrlManager::DefaultCdnHost() { return Settings::Config().default_cdn_host; }
const std::string& UrlManager::DefaultAppId() { return Settings::Config().default_app_id; }
const std::string& UrlManager::DevBAppAppId() { return Settings::Config().dev_b_app_app_id; }

UrlManager& UrlManager::Instance() {
  std::unique_ptr<UrlManager>& slot = InstanceSlot();
  if (!slot) {
    // The SDK is asked only when the object is made. One that appears later changes nothing until
    // the object is reset.
    platform::SocialNetworkSdk* sdk = platform::SocialNetworkSdk::Current();
    slot = std::make_unique<UrlManager>(sdk != nullptr ? sdk->AppId() : std::string());
  }
  return *slot;
}

// References obtained from Instance() dangle after this and must be fetched again.
void UrlManager::ResetInstance() { InstanceSlot().reset(); }

UrlManager::UrlManager(std::string_view app_id) : cdn_host_(DefaultCdnHost()) {
  // An empty configured id must not match an SDK without one.
  if (!app_id.empty() && app_id == DefaultAppId()) {
    api_host_ = DefaultApiHost();
    engine::Log("prod app detected, setting api url to: " + api_host_);
  } else if (!app_id.empty() && app_id == DevBAppAppId()) {
    api_host_ = DevBAppApiHost();
    engine::Log("Dev B app detected, setting api url to: " + api_host_);
  } else {
    api_host_ = DefaultApiHost();
    engine::LogWarning("WARNING. FB App isn't set. Using default api host " + api_host_);
  }
}

void UrlManager::SetApiURL(std::string_view api_url) {
  engine::Log("Setting API URL: " + std::string(api_url));
  // Replaces the API host alone; the content host stays. The text is stored as given, so it should
  // have no trailing slash.
  api_host_ = std::string(api_url);
}

std::string UrlManager::FillTemplate(std::string_view url_template,
                                     const UrlParameters& parameters) {
  std::string text(url_template);
  // "/user/{userId}/gift/{giftId}" with userId "7" and an absent giftId becomes "/user/7/gift/". A
  // key the template lacks changes nothing.
  for (const auto& [key, value] : parameters.entries()) {
    // Encoded values hold no braces, so a value can never make a placeholder of its own.
    ReplaceAll(text, "{" + key + "}", value ? engine::PercentEncode(*value) : std::string());
  }
  return text;
}

std::string UrlManager::BuildApiUrl(std::string_view url_template,
                                    const UrlParameters& parameters) const {
  return api_host_ + "/api/" + std::string(ApiVersion) + FillTemplate(url_template, parameters);
}

std::string UrlManager::GetApiUrl(std::string_view url_template,
                                  const UrlParameters& parameters) const {
  return api_host_ + FillTemplate(url_template, parameters);
}

std::string UrlManager::BuildCdnUrl(std::optional<std::string_view> path) const {
  if (!path) return {};
  // An address that is already complete is returned as it is, without normalising.
  if (path->starts_with("http")) return std::string(*path);
  std::string address = cdn_host_;
  // "img/a.png" and "/img/a.png" both end up with exactly one slash after the host.
  if (!path->starts_with("/")) address += '/';
  address += *path;
  return engine::NormalizeUri(address).value_or(std::string());
}

std::string UrlManager::BuildAssetBundleUrl(int64_t id, model::AssetBundleType type) const {
  return BuildAssetBundleUrl(std::to_string(id), type);
}

std::string UrlManager::BuildAssetBundleUrl(std::string_view id,
                                            model::AssetBundleType type) const {
  // These starting values give an item preview and also cover a type outside the cases below.
  std::string_view folder = AssetBundleItemsDirectory;
  std::string_view kind = AssetBundlePreviewType;
  switch (type) {
    case model::AssetBundleType::Item:
      kind = AssetBundleItemType;
      break;
    case model::AssetBundleType::Store:
      kind = AssetBundleStoreType;
      break;
    case model::AssetBundleType::Preview:
      kind = AssetBundlePreviewType;
      break;
    case model::AssetBundleType::MallPreview:
      folder = AssetBundleMallsDirectory;
      kind = AssetBundleMallPreviewType;
      break;
  }
  std::string platform(Settings::RuntimePlatform().value_or(std::string_view()));
  std::string id_text(id);
  // Item 42 on android gives "/qlm/items/1.0/42/l/android/42-item" after the host; a mall preview
  // gives "/qlm/malls/1.0/42/l/android/42-mall-preview". With no platform name that path segment
  // is empty.
  return cdn_host_ + "/qlm/" + std::string(folder) + "/" + std::string(Settings::BundleVersion) +
         "/" + id_text + "/l/" + platform + "/" + id_text + "-" + std::string(kind);
}

}  // namespace game::net
