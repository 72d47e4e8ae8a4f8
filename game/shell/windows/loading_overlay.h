// The loading overlay around one request the player waits for. The ticket hides it once: when a
// callback hides it, or at the latest when the last holder lets go of the ticket, which happens
// when the request's routine ends or dies without calling back (a log-out code, a destroyed owner).
// So no overlay outlives the request that showed it.
#pragma once

#include <memory>

namespace game::shell {

class LoadingOverlayTicket {
 public:
  // Shows the overlay with an empty text.
  static std::shared_ptr<LoadingOverlayTicket> Show();
  ~LoadingOverlayTicket() { Hide(); }
  LoadingOverlayTicket(const LoadingOverlayTicket&) = delete;
  LoadingOverlayTicket& operator=(const LoadingOverlayTicket&) = delete;

  void Hide();
  bool hidden() const { return hidden_; }

 private:
  LoadingOverlayTicket() = default;
  bool hidden_ = false;
};

}  // namespace game::shell
