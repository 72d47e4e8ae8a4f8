/*
 * Runs flag lists through ParseServerArguments and checks the verdict, the parsed values and the
 * error text. A table walks the port and seed up to and just past their limits, and a last call
 * covers the two path flags. Rows that should parse compare the numbers, while rows that should
 * fail look for a fragment of the message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/lib/server_arguments.h"

namespace server {
namespace {

TEST(ServerArgumentsTest, NumbersAreWholeAndInRange) {
  struct Case {
    std::vector<std::string_view> args;
    bool ok;
    int port;
    uint64_t seed;
    // Looked up in the message when ok is false; port and seed are fillers in those rows and are
    // not compared.
    std::string_view error_part;
  };
  const Case cases[] = {
      {{}, true, 8080, 1, ""},
      {{"--port", "0", "--seed", "42"}, true, 0, 42, ""},
      {{"--port", "65535", "--seed", "18446744073709551615"},
       true,
       65535,
       18446744073709551615u,
       ""},
      {{"--seed", "-1"}, false, 0, 0, "--seed"},  // once read as 18446744073709551615
      {{"--seed", "18446744073709551616"}, false, 0, 0, "--seed"},
      {{"--seed", "+3"}, false, 0, 0, "--seed"},
      {{"--seed", "3x"}, false, 0, 0, "--seed"},
      {{"--seed", ""}, false, 0, 0, "--seed"},
      {{"--port", "-1"}, false, 0, 0, "--port"},
      {{"--port", "65536"}, false, 0, 0, "--port"},
      {{"--port", " 80"}, false, 0, 0, "--port"},
      {{"--port"}, false, 0, 0, "needs a value"},
      {{"--colour", "red"}, false, 0, 0, "unknown flag"},
  };
  for (const Case& c : cases) {
    ServerArguments parsed;
    std::string error;
    bool ok = ParseServerArguments(c.args, &parsed, &error);
    // The last argument labels the row. Calling back() on an empty vector is undefined, so the row
    // without flags gets a fixed label.
    std::string row = c.args.empty() ? "(no flags)" : std::string(c.args.back());
    // Stops the test on a wrong verdict, because neither the values nor the message would mean
    // anything after it.
    ASSERT_EQ(ok, c.ok) << row << ": " << error;
    if (c.ok) {
      EXPECT_EQ(parsed.port, c.port) << row;
      EXPECT_EQ(parsed.options.seed, c.seed) << row;
    } else {
      EXPECT_NE(error.find(c.error_part), std::string::npos) << row << ": " << error;
    }
  }
  ServerArguments files;
  std::string error;
  const std::vector<std::string_view> paths = {"--state", "/tmp/w.json", "--content", "/tmp/c"};
  ASSERT_TRUE(ParseServerArguments(paths, &files, &error)) << error;
  EXPECT_EQ(files.options.state_file, "/tmp/w.json");
  EXPECT_EQ(files.options.content_dir, "/tmp/c");
}

}  // namespace
}  // namespace server
