// quillora-server's command line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "server/lib/server.h"

namespace server {

struct ServerArguments {
  int port = 8080;
  ServerOptions options;
};

// "--port N", "--seed N", "--state FILE" and "--content DIR", each flag followed by its value.
// False with the reason in `error` for an unknown flag, a missing value or a number that is not
// whole, in range and unsigned ("-1" is not a seed).
bool ParseServerArguments(std::span<const std::string_view> arguments, ServerArguments* out,
                          std::string* error);

}  // namespace server
