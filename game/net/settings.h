// Platform names, fixed constants and the configuration values of the build.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace game::net {

// Values of the build that a run may override with a flag (see Settings::ApplySetting). No secret
// is built in: the item tool's token is empty unless the run passes one.
struct ClientConfig {
  std::string platform = "android";           // --platform android|ios|webgl
  std::string application_version = "0.1.0";  // --build-version: "buildVersion" of every request
  std::string default_api_host = "http://127.0.0.1:8420";             // --api-host
  std::string dev_b_app_api_host = "http://127.0.0.1:8421";           // --dev-api-host
  std::string default_cdn_host = "http://127.0.0.1:8420";             // --cdn-host
  std::string default_app_id = "1048576000000001";                    // --app-id
  std::string dev_b_app_app_id = "1048576000000002";                  // --dev-app-id
  std::string graph_api_base = "http://127.0.0.1:8420/v15.0/";  // --graph-api-base
  std::string item_tool_access_token;                                 // --item-tool-token
};

class Settings {
 public:
  static constexpr std::string_view AndroidPlatform = "android";
  static constexpr std::string_view IosPlatform = "ios";
  static constexpr std::string_view WebGLPlatform = "webgl";
  static constexpr std::string_view BuildNumber = "1489849350";
  static constexpr std::string_view BundleVersion = "1.0";
  static constexpr std::string_view CatalogVersion = "1.0";
  static constexpr int32_t FashionShowVoteExpirationTime = 86400;
  static constexpr int32_t FashionShowJoinExpirationTime = 30;
  static constexpr int32_t FashionShowMaxParticipants = 8;
  static constexpr int32_t FashionShowMinParticipants = 3;
  static constexpr int32_t FashionShowRequireEnergyToJoin = 20;
  static constexpr int32_t FashionShowRequireEnergyToVote = 15;
  static constexpr int32_t FashionShowGainedExperienceAfterVote = 3;

  // "android", "ios" or "webgl"; none on a platform without a name.
  static std::optional<std::string_view> RuntimePlatform();
  static const std::string& ApplicationVersion();
  static const ClientConfig& Config();

  // Replaces the whole configuration (tests, the app's start-up). A platform name other than the
  // three is kept as none.
  static void Configure(ClientConfig config);
  // One named value ("platform", "api-host", ...); false for an unknown name or platform.
  static bool ApplySetting(std::string_view name, std::string_view value);
  // "--name value" and "--name=value" pairs of a command line; unknown flags are left for others.
  // Returns false when a known flag has a bad or missing value.
  static bool ApplyArguments(std::span<const std::string_view> arguments);
};

// Restores the configuration a test changed.
class ScopedClientConfig {
 public:
  explicit ScopedClientConfig(ClientConfig config) : previous_(Settings::Config()) {
    Settings::Configure(std::move(config));
  }
  ~ScopedClientConfig() { Settings::Configure(previous_); }
  ScopedClientConfig(const ScopedClientConfig&) = delete;
  ScopedClientConfig& operator=(const ScopedClientConfig&) = delete;

 private:
  ClientConfig previous_;
};

}  // namespace game::net
