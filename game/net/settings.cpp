/*
 * Holds the one configuration of the process and the ways to change it: whole, by a single name,
 * or from command-line flags. Flags go through the name table to ApplySetting, which writes into
 * the same object that the getters read, so a change shows at the next read. Code that copies a
 * value earlier, as UrlManager does with its hosts, keeps the old one.
 */
#include "game/net/settings.h"

#include <array>
#include <utility>

namespace game::net {
namespace {

// Being local to the function, the object is built on first use and is ready even for callers that
// run during static initialisation.
ClientConfig& MutableConfig() {
  static ClientConfig config;
  return config;
}

bool IsPlatformName(std::string_view name) {
  return name == Settings::AndroidPlatform || name == Settings::IosPlatform ||
         name == Settings::WebGLPlatform;
}

struct Field {
  std::string_view name;
  std::string ClientConfig::*member;
};

// Maps each flag name to the member it sets; a new flag needs only a row here, and the array size
// raised to match.
constexpr std::array<Field, 9> kFields{{
    {"platform", &ClientConfig::platform},
    {"build-version", &ClientConfig::application_version},
    {"api-host", &ClientConfig::default_api_host},
    {"dev-api-host", &ClientConfig::dev_b_app_api_host},
    {"cdn-host", &ClientConfig::default_cdn_host},
    {"app-id", &ClientConfig::default_app_id},
    {"dev-app-id", &ClientConfig::dev_b_app_app_id},
    {"graph-api-base", &ClientConfig::graph_api_base},
    {"item-tool-token", &ClientConfig::item_tool_access_token},
}};

const Field* FindField(std::string_view name) {
  for (const Field& field : kFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string_view> Settings::RuntimePlatform() {
  const std::string& platform = MutableConfig().platform;
  if (!IsPlatformName(platform)) return std::nullopt;
  // The view points into the configuration, so it must not be kept across a change of the
  // platform.
  return std::string_view(platform);
}

const std::string& Settings::ApplicationVersion() { return MutableConfig().application_version; }

const ClientConfig& Settings::Config() { return MutableConfig(); }

void Settings::Configure(ClientConfig config) { MutableConfig() = std::move(config); }

bool Settings::ApplySetting(std::string_view name, std::string_view value) {
  const Field* field = FindField(name);
  if (field == nullptr) return false;
  // The platform is the one value that is checked; other values are stored as they come, even
  // empty.
  if (field->member == &ClientConfig::platform && !IsPlatformName(value)) return false;
  MutableConfig().*(field->member) = std::string(value);
  return true;
}

bool Settings::ApplyArguments(std::span<const std::string_view> arguments) {
  bool ok = true;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (!argument.starts_with("--")) continue;
    argument.remove_prefix(2);
    std::string_view name = argument;
    std::optional<std::string_view> value;
    if (size_t equals = argument.find('='); equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    if (FindField(name) == nullptr) continue;
    if (!value) {
      // A known flag at the end of the line has no value: it is reported, and values applied
      // earlier stay.
      if (i + 1 >= arguments.size()) {
        ok = false;
        continue;
      }
      // The next argument is consumed whatever it looks like, so "--api-host --cdn-host" makes
      // "--cdn-host" the host.
      value = arguments[++i];
    }
    if (!ApplySetting(name, *value)) ok = false;
  }
  return ok;
}

}  // namespace game::net
