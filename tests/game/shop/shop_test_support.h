// A boot scene with the run-long object, the purchase service over the store stand-in and a
// scripted server verdict.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "game/shop/in_app_purchase_service.h"
#include "platform/purchases/purchase_store.h"
#include "tests/support/shell_world.h"

namespace game::shop::testing {

// Builds a shell world whose purchase service runs over a local store and answers each report from
// a script instead of a server. Construction wires the hooks and counters; Initialize must then be
// called and return true before a purchase is made. Tests read the recorded reports and counters
// afterwards.
class PurchaseWorld : public shell::testing::ShellWorld {
 public:
  explicit PurchaseWorld(platform::LocalPurchaseStoreConfig config = Config("android"))
      : store(std::move(config)), scope(&store) {
    engine::GameObject* object = engine::GameObject::Create("InAppPurchaseService");
    service = object->AddComponent<InAppPurchaseService>();
    service->report = [this](const std::string& txn, const std::string& product,
                             const std::string& receipt) {
      reports.push_back({txn, product, receipt});
      // Verdicts are used in order and an empty queue accepts: with a single false queued, the
      // first report is refused and the second accepted.
      bool verdict = verdicts.empty() ? true : verdicts.front();
      if (!verdicts.empty()) verdicts.pop_front();
      return verdict;
    };
    service->refresh_user = [this] { ++refreshes; };
    service->ProductPurchased.Subscribe([this] { ++purchased; });
    service->PurchaseFailed.Subscribe([this] { ++failed; });
  }
  static platform::LocalPurchaseStoreConfig Config(const char* platform) {
    platform::LocalPurchaseStoreConfig config;
    config.platform = platform;
    config.receipt_key = "test-key";
    return config;
  }
  // Start-up needs ticks, so four are run; the result says whether they were enough.
  bool Initialize() {
    Tick(4);
    return service->IsPurchasingInitialized();
  }

  struct Report {
    std::string transaction;
    std::string product;
    std::string receipt;
  };
  // Must stay above scope, which is built from its address.
  platform::LocalPurchaseStore store;
  platform::ScopedPurchaseStore scope;
  InAppPurchaseService* service = nullptr;
  std::vector<Report> reports;
  std::deque<bool> verdicts;
  int refreshes = 0;
  int purchased = 0;
  int failed = 0;
};

}  // namespace game::shop::testing
