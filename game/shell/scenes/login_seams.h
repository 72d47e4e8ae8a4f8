// What the log-in scene uses of the run-long hooks (analytics, the social network's log-in, the
// host page, the kept launch parameters). Each logs until the component that owns it fills it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game::shell {

// What a link or the host page asked the first scene to be.
class LaunchParameters {
 public:
  virtual ~LaunchParameters() = default;
  virtual std::string StoreId() const = 0;
  virtual void ClearStoreId() = 0;
  virtual int32_t FashionShowId() const = 0;
  virtual void ClearFashionShowId() = 0;
  virtual int64_t LookBookId() const = 0;
};

// Kept in memory: what the run knows without the deep-link component.
class KeptLaunchParameters : public LaunchParameters {
 public:
  std::string StoreId() const override { return store_id; }
  void ClearStoreId() override { store_id.clear(); }
  int32_t FashionShowId() const override { return fashion_show_id; }
  void ClearFashionShowId() override { fashion_show_id = 0; }
  int64_t LookBookId() const override { return look_book_id; }

  std::string store_id;
  int32_t fashion_show_id = 0;
  int64_t look_book_id = 0;
};

struct LoginSeams {
  // The analytics log-in event and the sign-up method ("Facebook", "Guest", "Apple").
  std::function<void()> analytics_login_event;
  std::function<void(std::string_view method)> set_sign_up_method;
  // The app's activation notice to the social network.
  std::function<void()> activate_app;
  // Log-in with read permissions; `done` runs when the SDK answers, whatever the outcome.
  std::function<void(std::vector<std::string> permissions, std::function<void()> done)>
      social_log_in;
  // The ready notice to the host page of the web build.
  std::function<void()> ready_notice;
  // The kept launch parameters; none: nothing was asked.
  LaunchParameters* launch_parameters = nullptr;

  static LoginSeams& Current();
};

}  // namespace game::shell
