/*
 * Walks the command line in pairs of flag and value, storing each accepted value straight into
 * `out`. Fields whose flag is absent keep what the caller put there, and a repeated flag
 * overwrites its earlier value. Parsing ends at the first mistake, with the values before it
 * already stored.
 */
#include "server/lib/server_arguments.h"

#include "engine/core/parse_decimal.h"

namespace server {

bool ParseServerArguments(std::span<const std::string_view> arguments, ServerArguments* out,
                          std::string* error) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string_view flag = arguments[i];
    if (flag != "--port" && flag != "--seed" && flag != "--state" && flag != "--content") {
      *error = "unknown flag " + std::string(flag);
      return false;
    }
    if (i + 1 >= arguments.size()) {
      *error = std::string(flag) + " needs a value";
      return false;
    }
    // Stepping onto the value here makes the loop's own ++i land on the next flag: "--port" at 0,
    // its value at 1, next flag at 2.
    std::string_view value = arguments[++i];
    if (flag == "--port") {
      auto port = engine::ParseDecimal<uint16_t>(value);
      if (!port) {
        *error = "--port needs a number from 0 to 65535, not '" + std::string(value) + "'";
        return false;
      }
      out->port = *port;
    } else if (flag == "--seed") {
      auto seed = engine::ParseDecimal<uint64_t>(value);
      if (!seed) {
        *error = "--seed needs a non-negative whole number, not '" + std::string(value) + "'";
        return false;
      }
      out->options.seed = *seed;
    } else if (flag == "--state") {
      out->options.state_file = std::string(value);
    } else {
      out->options.content_dir = std::string(value);
    }
  }
  return true;
}

}  // namespace server
