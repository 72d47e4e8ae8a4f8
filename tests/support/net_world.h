// A world for request tests: an engine stepped by hand, the fake transport, a run-long owner
// double, a social-network stand-in, the build's settings with test hosts and fresh stores.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/http/fake_http_transport.h"
#include "engine/http/http_client.h"
#include "engine/io/credential_store.h"
#include "engine/io/preference_store.h"
#include "engine/io/uri.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "platform/social/social_network_sdk.h"
#include "tests/support/fake_game_manager.h"
#include "tests/support/temp_folder.h"

namespace game::net::testing {

inline constexpr float kFrame = 1.0f / 32.0f;

inline ClientConfig TestConfig() {
  ClientConfig config;
  config.platform = "android";
  config.application_version = "1.2";
  config.default_api_host = "http://api.test";
  config.dev_b_app_api_host = "http://dev-api.test";
  config.default_cdn_host = "http://cdn.test";
  config.default_app_id = "111";
  config.dev_b_app_app_id = "222";
  return config;
}

using test_support::TempFolder;

// The preference and credential stores Auth reads, re-openable to stand for a restart.
class AuthStores {
 public:
  AuthStores() { Open(); }
  ~AuthStores() { Auth::UseStores(nullptr, nullptr); }

  void Open() {
    Auth::UseStores(nullptr, nullptr);
    credentials.reset();
    preferences.reset();
    preferences = std::make_unique<engine::PreferenceStore>(folder.path() / "prefs.json");
    credentials =
        std::make_unique<engine::CredentialStore>(engine::CredentialStore::InFolder(folder.path()));
    Auth::UseStores(preferences.get(), credentials.get());
  }
  // Everything on disk as text, to prove a secret is not there in the clear.
  std::string FilesText() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      std::ifstream file(entry.path(), std::ios::binary);
      text.append(std::istreambuf_iterator<char>(file), {});
    }
    return text;
  }

  TempFolder folder;
  std::unique_ptr<engine::PreferenceStore> preferences;
  std::unique_ptr<engine::CredentialStore> credentials;
};

// One pair of stores for all request tests of the run: opening them costs disk writes.
inline AuthStores& SharedAuthStores() {
  static AuthStores stores;
  return stores;
}

class NetWorld {
 public:
  NetWorld()
      : transport(std::make_shared<engine::FakeHttpTransport>()),
        client(engine_, transport),
        config_(TestConfig()),
        sdk_scope_(&sdk) {
    sdk.SetAppId("111");
    UrlManager::ResetInstance();
    AuthStores& stores = SharedAuthStores();
    Auth::UseStores(stores.preferences.get(), stores.credentials.get());
    if (Auth::UserId() != 42) Auth::SetUserId(42);
    if (Auth::AccessToken() != "tok-abc") Auth::SetAccessToken("tok-abc");
  }
  ~NetWorld() {
    UrlManager::ResetInstance();
    Auth::UseStores(nullptr, nullptr);
  }

  engine::RoutineHandle Start(engine::Routine routine) {
    return engine_.StartRoutine(std::move(routine));
  }
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_.Tick(kFrame);
  }
  // Frames until the routine has ended (at most `limit`); -1 when it is still running.
  int TickUntilDone(const engine::RoutineHandle& handle, int limit = 50) {
    for (int frame = 0; frame <= limit; ++frame) {
      if (!handle.is_running()) return frame;
      Tick();
    }
    return -1;
  }

  struct LogPost {
    std::string method;
    std::string text;
    std::string user;
  };
  // Entries posted to the remote log, in send order, split into text, method and user.
  std::vector<LogPost> RemoteLog() const {
    std::vector<LogPost> posts;
    for (const engine::RecordedHttpRequest& request : transport->sent()) {
      if (request.url.find("/app/log") == std::string::npos) continue;
      std::string message;
      for (const auto& [name, value] : request.Form()) {
        if (name == "message") message = value;
      }
      LogPost post;
      size_t at = message.rfind("(Method: ");
      size_t comma = message.rfind(", User: ");
      if (at == std::string::npos || comma == std::string::npos || comma < at) {
        post.text = message;
      } else {
        post.text = message.substr(0, at);
        post.method = message.substr(at + 9, comma - at - 9);
        post.user = message.substr(comma + 8, message.size() - comma - 9);
      }
      posts.push_back(post);
    }
    return posts;
  }

  engine::Engine engine_;
  std::shared_ptr<engine::FakeHttpTransport> transport;
  engine::HttpClient client;
  FakeGameManager game_manager;
  platform::LocalSocialNetworkSdk sdk;

 private:
  ScopedClientConfig config_;
  platform::ScopedSocialNetworkSdk sdk_scope_;
};

}  // namespace game::net::testing
