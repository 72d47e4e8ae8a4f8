// The device's share sheet as the game sees it, and a local stand-in that records what it was
// asked to share.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ShareRequest {
  std::filesystem::path file;
  std::string subject;
  std::string text;
};

class ShareSheet {
 public:
  // `result` ("Completed", "Dismissed", an error text) and the application the player chose.
  using ResultCallback = std::function<void(const std::string& result, const std::string& app)>;
  virtual ~ShareSheet() = default;
  virtual void Share(ShareRequest request, ResultCallback on_result) = 0;

  // The installed sheet; nullptr when the device has none.
  static ShareSheet* Get();
  static void Set(ShareSheet* sheet);
};

class LocalShareSheet : public ShareSheet {
 public:
  void Share(ShareRequest request, ResultCallback on_result) override;
  const std::vector<ShareRequest>& shares() const { return shares_; }
  // What the stand-in answers with.
  std::string result = "Completed";
  std::string app = "local";

 private:
  std::vector<ShareRequest> shares_;
};

class ScopedShareSheet {
 public:
  explicit ScopedShareSheet(ShareSheet* sheet) : previous_(ShareSheet::Get()) {
    ShareSheet::Set(sheet);
  }
  ~ScopedShareSheet() { ShareSheet::Set(previous_); }
  ScopedShareSheet(const ScopedShareSheet&) = delete;
  ScopedShareSheet& operator=(const ScopedShareSheet&) = delete;

 private:
  ShareSheet* previous_;
};

}  // namespace platform
