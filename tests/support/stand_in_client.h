// Screen tests against the stand-in server in this process: start it on an ephemeral loopback port
// and point the client's game, content and graph hosts at it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/animator_controller.h"
#include "game/net/settings.h"
#include "server/lib/server.h"
#include "tests/support/net_world.h"

namespace tests {

// Call through ASSERT_NO_FATAL_FAILURE; the shipped animator controllers are read from the
// source tree, as the screens need them.
// `platform`: what Settings.RuntimePlatform reports ("android", "ios" or "webgl").
inline void StartStandInForClient(server::Server& server,
                                  std::unique_ptr<game::net::ScopedClientConfig>& config,
                                  const std::string& platform = "android") {
  engine::AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets");
  std::string error;
  ASSERT_TRUE(server.Start(0, &error)) << error;
  std::string host = "http://127.0.0.1:" + std::to_string(server.port());
  game::net::ClientConfig client = game::net::testing::TestConfig();
  client.default_api_host = host;
  client.default_cdn_host = host;
  client.graph_api_base = host + "/v15.0/";
  client.platform = platform;
  config = std::make_unique<game::net::ScopedClientConfig>(client);
}

}  // namespace tests
