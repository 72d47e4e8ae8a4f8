#include "app/app_options.h"

#include <charconv>

namespace app {

const char* UsageText() {
  return "usage: quillora [--headless] [--frames N] [--data-dir DIR] [--server URL]\n"
         "                [--platform android|ios|webgl] [--screenshot-dir DIR] [--demo gfx|ui]\n";
}

ParseResult ParseArgs(const std::vector<std::string>& args) {
  ParseResult result;
  AppOptions& o = result.options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    std::optional<std::string> inline_value;
    if (size_t eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
      inline_value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
    }
    auto value = [&](std::string& out) -> bool {
      if (inline_value) {
        out = *inline_value;
      } else if (i + 1 < args.size()) {
        out = args[++i];
      } else {
        result.error = flag + " needs a value";
        return false;
      }
      if (out.empty()) {
        result.error = flag + " needs a value";
        return false;
      }
      return true;
    };
    std::string v;
    if (flag == "--headless" && !inline_value) {
      o.headless = true;
    } else if ((flag == "--help" || flag == "-h") && !inline_value) {
      o.help = true;
    } else if (flag == "--frames") {
      if (!value(v)) return result;
      long long n = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || end != v.data() + v.size() || n < 0) {
        result.error = "--frames wants a whole number of frames, got \"" + v + "\"";
        return result;
      }
      o.frames = n;
    } else if (flag == "--data-dir") {
      if (!value(o.data_dir)) return result;
    } else if (flag == "--server") {
      if (!value(o.server_url)) return result;
    } else if (flag == "--screenshot-dir") {
      if (!value(o.screenshot_dir)) return result;
    } else if (flag == "--demo") {
      if (!value(v)) return result;
      if (v != "gfx" && v != "ui") {
        result.error = "--demo must be gfx or ui, got \"" + v + "\"";
        return result;
      }
      o.demo = v;
    } else if (flag == "--platform") {
      if (!value(v)) return result;
      if (v != "android" && v != "ios" && v != "webgl") {
        result.error = "--platform must be android, ios or webgl, got \"" + v + "\"";
        return result;
      }
      o.platform = v;
    } else {
      result.error = "unknown option \"" + args[i] + "\"";
      return result;
    }
  }
  return result;
}

}  // namespace app
