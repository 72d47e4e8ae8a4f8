// Where the club window reads and changes the player's subscription: the game server and the
// platform store on phones, the game server and the host page's payment dialog on the web build,
// or an in-memory test record. Every operation is a routine the window starts on itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/routine/routine.h"
#include "engine/time/clocks.h"
#include "game/model/subscriptions.h"

namespace game::net {
class Net;
}

namespace game::shop {

using SubscriptionsCallback = std::function<void(std::shared_ptr<model::Subscriptions>)>;

class ISubscriptionsDataProviderInterface {
 public:
  virtual ~ISubscriptionsDataProviderInterface() = default;
  // Calls `on_done` once, with the record or an empty one.
  virtual engine::Routine GetActualSubscriptions(SubscriptionsCallback on_done) = 0;
  virtual engine::Routine CreateSubscription(std::string package) = 0;
  virtual engine::Routine ModifySubscription(std::string subscription_id,
                                             std::function<void()> on_done) = 0;
  virtual engine::Routine ChangeSubscription(std::string subscription_id, std::string package) = 0;
  virtual engine::Routine CancelSubscription(std::string subscription_id) = 0;
  virtual engine::Routine ReactivateSubscription(std::string subscription_id,
                                                 std::function<void()> on_done) = 0;
};

// The server's record; changes through the platform store. Serves Android and iOS.
class SubscriptionsDataProviderAndroid : public ISubscriptionsDataProviderInterface {
 public:
  SubscriptionsDataProviderAndroid();
  engine::Routine GetActualSubscriptions(SubscriptionsCallback on_done) override;
  engine::Routine CreateSubscription(std::string package) override;
  engine::Routine ModifySubscription(std::string subscription_id,
                                     std::function<void()> on_done) override;
  engine::Routine ChangeSubscription(std::string subscription_id, std::string package) override;
  engine::Routine CancelSubscription(std::string subscription_id) override;
  engine::Routine ReactivateSubscription(std::string subscription_id,
                                         std::function<void()> on_done) override;

 private:
  std::shared_ptr<net::Net> net_;
  std::shared_ptr<model::Subscriptions> _subscriptions;
};

class WebglSubscriptionsDataProvider : public ISubscriptionsDataProviderInterface {
 public:
  static constexpr const char* ProductPath = "/facebook/subscriptions/subscription_og.php?type=";

  WebglSubscriptionsDataProvider();
  engine::Routine GetActualSubscriptions(SubscriptionsCallback on_done) override;
  engine::Routine CreateSubscription(std::string package) override;
  engine::Routine ModifySubscription(std::string subscription_id,
                                     std::function<void()> on_done) override;
  engine::Routine ChangeSubscription(std::string subscription_id, std::string package) override;
  engine::Routine CancelSubscription(std::string subscription_id) override;
  engine::Routine ReactivateSubscription(std::string subscription_id,
                                         std::function<void()> on_done) override;

  // The web-canvas product page of a package.
  static std::string Product(const std::string& package);

 private:
  std::shared_ptr<net::Net> net_;
};

// Test data: the dates are a month after the clock's now, so the record is current.
class SubscriptionsDataProviderMock : public ISubscriptionsDataProviderInterface {
 public:
  static constexpr const char* ProductURL =
      "http://127.0.0.1:8420/facebook/subscriptions/subscription_og.php?type=";

  // `clock` must outlive the provider; the engine's wall clock when none.
  explicit SubscriptionsDataProviderMock(const engine::WallClock* clock = nullptr);
  engine::Routine GetActualSubscriptions(SubscriptionsCallback on_done) override;
  engine::Routine CreateSubscription(std::string package) override;
  engine::Routine ModifySubscription(std::string subscription_id,
                                     std::function<void()> on_done) override;
  engine::Routine ChangeSubscription(std::string subscription_id, std::string package) override;
  engine::Routine CancelSubscription(std::string subscription_id) override;
  engine::Routine ReactivateSubscription(std::string subscription_id,
                                         std::function<void()> on_done) override;

  const std::shared_ptr<model::Subscriptions>& record() const { return _subscriptions; }

 private:
  std::shared_ptr<model::FacebookSubscription> WebRecord(const std::string& package) const;
  std::shared_ptr<model::Subscriptions> _subscriptions;
  const engine::WallClock* clock_;
};

}  // namespace game::shop
