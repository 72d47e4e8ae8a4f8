// The web build's host page: it calls the game's entry points by object and entry-point name
// with one text, and the game calls the page's functions by name. No page runs here: the
// driver stands in for the page's calls, and the game answers its own calls out locally.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class HostPage {
 public:
  using EntryPoint = std::function<void(const std::string& argument)>;

  // What the game offers the page; a later registration of the same name replaces the earlier.
  static void Register(std::string_view object, std::string_view name, EntryPoint entry_point);
  static void Unregister(std::string_view object);
  static bool HasEntryPoint(std::string_view object, std::string_view name);
  // Calls an entry point by name; false, with a log line, when there is none of that name.
  static bool Call(std::string_view object, std::string_view name, const std::string& argument);

  struct CallOut {
    std::string function;
    std::string argument;
  };
  // A call to a function of the page. With no page here it is only recorded.
  static void CallPage(std::string_view function, std::string_view argument);
  static const std::vector<CallOut>& calls_out();
  static void ClearCallsOut();
};

// Stands in for the page: calls the game's entry points by name and remembers what it sent.
class HostPageDriver {
 public:
  struct Sent {
    std::string object;
    std::string name;
    std::string argument;
    bool delivered = false;
  };
  bool Send(std::string_view object, std::string_view name, const std::string& argument = {});
  const std::vector<Sent>& sent() const { return sent_; }

 private:
  std::vector<Sent> sent_;
};

}  // namespace platform
