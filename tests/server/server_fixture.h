// A running stand-in server on an ephemeral loopback port and a real HTTP client for it.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "game/model/json.h"
#include "game/model/user.h"
#include "server/identity/apple_identity.h"
#include "server/lib/server.h"
#include "tests/server/checked_json.h"

namespace server::testing {

inline constexpr const char* kReceiptKey = "receipt-key-for-tests";
inline constexpr const char* kToolToken = "T00L42";
// The seed of the sign-in stand-in's signing key in the tests.
inline constexpr const char* kAppleSeed =
    "4a6f7e2b9c1d3e5f60718293a4b5c6d7e8f90112233445566778899aabbccdd0";

class ServerTest : public ::testing::Test {
 protected:
  virtual ServerOptions Options() {
    ServerOptions options;
    options.seed = 7;
    options.fast_password_hashing = true;
    options.receipt_key = kReceiptKey;
    options.tool_token = kToolToken;
    options.apple_public_key = identity::ApplePublicKeyFromSeed(kAppleSeed);
    return options;
  }

  void SetUp() override {
    server_ = std::make_unique<Server>(Options());
    std::string error;
    ASSERT_TRUE(server_->Start(0, &error)) << error;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    guest_ = server_->CreateGuest();
  }

  void TearDown() override {
    client_.reset();
    if (server_) server_->Stop();
  }

  // "/api/v1/user/{id}/x" with the guest's id and "?api_token=...&buildVersion=1".
  std::string Path(std::string templ, const Server::Credentials& who) const {
    std::string id = std::to_string(who.user_id);
    for (size_t at; (at = templ.find("{id}")) != std::string::npos;) templ.replace(at, 4, id);
    templ += templ.find('?') == std::string::npos ? "?" : "&";
    return templ + "api_token=" + who.token + "&buildVersion=1";
  }
  std::string Path(std::string templ) const { return Path(std::move(templ), guest_); }

  httplib::Result Post(const std::string& path, const httplib::Params& form = {{"", ""}}) {
    return client_->Post(path.c_str(), form);
  }
  httplib::Result Get(const std::string& path) { return client_->Get(path.c_str()); }

  // The answer, read with checked access.
  static JsonAnswer Json(const std::string& text) { return JsonAnswer(text); }

  // The in-band error code of a 202 answer, or 0.
  static int InBandCode(const httplib::Result& result) {
    if (!result || result->status != 202) return 0;
    auto answer = Json(result->body);
    if (!answer.HasMember("Error")) return -1;
    return answer["Error"]["Code"].GetInt();
  }

  // An identity token as the sign-in stand-in issues it, valid for an hour.
  std::string AppleToken(const std::string& apple_user) const {
    return identity::SignAppleIdentityToken(
        kAppleSeed, apple_user, server_->options().apple_audience, server_->NowUnix() + 3600);
  }

  std::shared_ptr<game::model::User> ReadUser(const Server::Credentials& who) {
    auto result = Get(Path("/api/v1/user/{id}?fields=stockroom,closet", who));
    EXPECT_TRUE(result && result->status == 200);
    if (!result) return nullptr;
    return game::model::FromJson<game::model::User>(result->body);
  }
  std::shared_ptr<game::model::User> ReadUser() { return ReadUser(guest_); }

  std::unique_ptr<Server> server_;
  std::unique_ptr<httplib::Client> client_;
  Server::Credentials guest_;
};

}  // namespace server::testing
