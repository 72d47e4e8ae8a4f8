/*
 * Turns the command line into AppOptions and derives from them what the run needs: the client
 * configuration, the launch address and the folders. ParseArgs walks the arguments once and stops
 * at the first mistake, which it leaves as text in the result's error, so a caller checks ok()
 * before it uses the options. The helpers after it only read finished options and keep no state
 * here. They rely on the form ParseArgs gave the values, above all a server address without a
 * trailing slash.
 */
#include "app/app_options.h"

#include <cctype>
#include <string_view>

#include "engine/core/parse_decimal.h"
#include "platform/deep_links/deep_link_source.h"

namespace app {
namespace {

// scheme://host[:port][/]: the requests append their own paths to it.
bool IsServerAddress(std::string_view text) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (!text.starts_with(scheme)) continue;
    std::string_view rest = text.substr(scheme.size());
    while (rest.ends_with('/')) rest.remove_suffix(1);
    if (rest.empty()) return false;
    for (char c : rest) {
      bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' ||
                c == '[' || c == ']';
      if (!ok) return false;
    }
    return true;
  }
  return false;
}

}  // namespace

const char* UsageText() {
  return "usage: quillora [--headless] [--frames N] [--data-dir DIR] [--client-dir DIR]\n"
         "                [--server URL]\n"
         "                [--platform android|ios|webgl] [--launch-url URL]\n"
         "                [--screenshot-dir DIR] [--demo gfx|ui]\n";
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
    // Takes the inline value if there is one, else the next argument, and then moves i on so that
    // the loop doesn't read that argument as a flag.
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
    // A switch takes no value: "--headless=1" fails this test, matches no later branch and ends as
    // an unknown option.
    if (flag == "--headless" && !inline_value) {
      o.headless = true;
    } else if ((flag == "--help" || flag == "-h") && !inline_value) {
      o.help = true;
    } else if (flag == "--frames") {
      if (!value(v)) return result;
      auto n = engine::ParseDecimal<long long>(v);
      // Zero is accepted; the frame loop then ends before its first frame.
      if (!n || *n < 0) {
        result.error = "--frames wants a whole number of frames, got \"" + v + "\"";
        return result;
      }
      o.frames = *n;
    } else if (flag == "--data-dir") {
      if (!value(o.data_dir)) return result;
    } else if (flag == "--client-dir") {
      if (!value(o.client_dir)) return result;
    } else if (flag == "--server") {
      if (!value(v)) return result;
      if (!IsServerAddress(v)) {
        result.error =
            "--server wants an http:// or https:// address without a path, got \"" + v + "\"";
        return result;
      }
      while (v.ends_with('/')) v.pop_back();
      o.server_url = v;
    } else if (flag == "--launch-url") {
      if (!value(o.launch_url)) return result;
    } else if (flag == "--screenshot-dir") {
      if (!value(o.screenshot_dir)) return result;
    } else if (flag == "--demo") {
      if (!value(v)) return result;
      if (v != "gfx" && v != "ui") {
        result.error = "--demo must be gfx or ui, got \"" + v + "\"";
        return result;
      }
      o.demo = v;
    } else if (flag == "--scene") {
      if (!value(v)) return result;
      if (v != "DressingRoom" && v != "Debug" && v != "MysteryBox") {
        result.error = "--scene must be DressingRoom, Debug or MysteryBox, got \"" + v + "\"";
        return result;
      }
      o.scene = v;
    } else if (flag == "--platform") {
      if (!value(v)) return result;
      if (v != "android" && v != "ios" && v != "webgl") {
        result.error = "--platform must be android, ios or webgl, got \"" + v + "\"";
        return result;
      }
      o.platform = v;
    } else {
      // Quotes the argument as it was typed, since flag has already lost its "=value" part.
      result.error = "unknown option \"" + args[i] + "\"";
      return result;
    }
  }
  return result;
}

// base comes by value: the changes go into a copy, and fields not set here keep what the caller
// passed.
game::net::ClientConfig ClientConfigFor(const AppOptions& options, game::net::ClientConfig base) {
  base.platform = options.platform;
  if (!options.server_url.empty()) {
    // The stand-in answers the game, content and graph requests on one address.
    base.default_api_host = options.server_url;
    base.dev_b_app_api_host = options.server_url;
    base.default_cdn_host = options.server_url;
    base.graph_api_base = options.server_url + "/v15.0/";
  }
  return base;
}

void HandOverLaunchUrl(const AppOptions& options) { platform::SetLaunchUrl(options.launch_url); }

engine::AppFolders AppFoldersFor(const AppOptions& options,
                                 const engine::AppFolders::EnvLookup& env) {
  return engine::AppFolders::Resolve(options.data_dir, "quillora", env);
}

}  // namespace app
