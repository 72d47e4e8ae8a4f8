// Endpoint templates of the operations in this folder that UrlManager does not carry.
#pragma once

#include <string_view>

namespace game::net {

struct OpsTemplates {
  // The rewarded-ad report names the player by token too, so the server can check the sender.
  static constexpr std::string_view AdmobAdsRewardWithToken =
      "/app/admobads?api_token={apiToken}&buildVersion={buildVersion}";
  // No placeholders: the read goes out without token and build version.
  static constexpr std::string_view PendingMalls = "/tool/pendingmalls";
};

}  // namespace game::net
