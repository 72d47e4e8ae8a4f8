// Opening a web address in the system browser.
#pragma once

#include <string>
#include <vector>

namespace platform {

class Browser {
 public:
  virtual ~Browser() = default;
  virtual void OpenUrl(const std::string& url) = 0;

  // The browser of this run: the one set, else the process's local stand-in.
  static Browser& Current();
  static void SetCurrent(Browser* browser);
};

// The stand-in records every address it was asked to open (and logs it without tokens).
class LocalBrowser : public Browser {
 public:
  void OpenUrl(const std::string& url) override;
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

}  // namespace platform
