/*
 * Turns command line arguments into typed options and follows those options to where the program
 * reads them: the client settings, the deep link source and the folder paths. Each test hands a
 * list of arguments to ParseArgs, checks ok() and error, then reads the options or passes them on
 * to ClientConfigFor, HandOverLaunchUrl or AppFoldersFor. Order matters for the settings: the
 * scoped config has to be alive while Settings is read.
 */
#include "app/app_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/settings.h"
#include "platform/deep_links/deep_link_source.h"

namespace app {
namespace {

// One row of the table: the arguments to parse, followed by the values the settings and the deep
// link source must then show.
struct ConfigCase {
  std::vector<std::string> args;
  std::string api_host;
  std::string dev_api_host;
  std::string cdn_host;
  std::string graph_api_base;
  std::string platform;
  std::string launch_url;
};

// What the command line changes in the settings the requests read.
TEST(AppOptionsTest, ServerPlatformAndLaunchAddressReachTheSettings) {
  // Serves both as the base config handed to ClientConfigFor and as the expected result of rows
  // without --server, so a changed default needs no edit here.
  game::net::ClientConfig built_in;
  const ConfigCase cases[] = {
      {{},
       built_in.default_api_host,
       built_in.dev_b_app_api_host,
       built_in.default_cdn_host,
       built_in.graph_api_base,
       "android",
       ""},
      {{"--server", "http://127.0.0.1:9000"},
       "http://127.0.0.1:9000",
       "http://127.0.0.1:9000",
       "http://127.0.0.1:9000",
       "http://127.0.0.1:9000/v15.0/",
       "android",
       ""},
      {{"--server=https://game.example.com/", "--platform", "ios"},
       "https://game.example.com",
       "https://game.example.com",
       "https://game.example.com",
       "https://game.example.com/v15.0/",
       "ios",
       ""},
      {{"--platform=webgl", "--launch-url", "quillora://open?storeId=5"},
       built_in.default_api_host,
       built_in.dev_b_app_api_host,
       built_in.default_cdn_host,
       built_in.graph_api_base,
       "webgl",
       "quillora://open?storeId=5"},
  };
  for (const ConfigCase& c : cases) {
    // front() on an empty vector is undefined, so the row without flags gets a label of its own.
    std::string row = c.args.empty() ? "(no flags)" : c.args.front();
    ParseResult parsed = ParseArgs(c.args);
    ASSERT_TRUE(parsed.ok()) << row << ": " << parsed.error;
    // Holds the row's config in place until the end of the loop body; the reference taken from
    // Settings below must not be used beyond that.
    game::net::ScopedClientConfig scope(ClientConfigFor(parsed.options, built_in));
    const game::net::ClientConfig& config = game::net::Settings::Config();
    EXPECT_EQ(config.default_api_host, c.api_host) << row;
    EXPECT_EQ(config.dev_b_app_api_host, c.dev_api_host) << row;
    EXPECT_EQ(config.default_cdn_host, c.cdn_host) << row;
    EXPECT_EQ(config.graph_api_base, c.graph_api_base) << row;
    HandOverLaunchUrl(parsed.options);
    EXPECT_EQ(platform::DeepLinkSource::Current().LaunchUrl(), c.launch_url) << row;
    // The platform is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(game::net::Settings::RuntimePlatform().has_value()) << row;
    EXPECT_EQ(*game::net::Settings::RuntimePlatform(), c.platform) << row;
  }
}

TEST(AppOptionsTest, ClientDirNamesTheGeneratedResources) {
  EXPECT_EQ(ParseArgs({}).options.client_dir, "");
  ParseResult parsed = ParseArgs({"--client-dir=build/content/client"});
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.options.client_dir, "build/content/client");
  // A flag that needs a value is an error when it is the last argument.
  EXPECT_FALSE(ParseArgs({"--client-dir"}).ok());
}

TEST(AppOptionsTest, DataDirHoldsEveryFolderElseTheXdgOnesAreUsed) {
  ParseResult parsed = ParseArgs({"--data-dir", "/tmp/q-run"});
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  engine::AppFolders folders = AppFoldersFor(parsed.options);
  EXPECT_EQ(folders.data, "/tmp/q-run/data");
  EXPECT_EQ(folders.cache, "/tmp/q-run/cache");
  EXPECT_EQ(folders.temporary_cache, "/tmp/q-run/tmp");

  // Stands in for the process environment, so the result doesn't depend on the machine. HOME is
  // set as well, which shows that the XDG variables win over it; nullptr means unset, as with
  // getenv.
  auto env = [](const char* name) -> const char* {
    std::string key = name;
    if (key == "XDG_DATA_HOME") return "/home/p/.data";
    if (key == "XDG_CACHE_HOME") return "/home/p/.cache";
    if (key == "HOME") return "/home/p";
    return nullptr;
  };
  engine::AppFolders xdg = AppFoldersFor(ParseArgs({}).options, env);
  EXPECT_EQ(xdg.data, "/home/p/.data/quillora");
  EXPECT_EQ(xdg.cache, "/home/p/.cache/quillora");
}

TEST(AppOptionsTest, FramesTakesAWholeNumber) {
  // The last value is the largest signed 64-bit integer, so the upper bound itself is still
  // accepted.
  for (const char* frames : {"0", "900", "9223372036854775807"}) {
    ParseResult parsed = ParseArgs({"--frames", frames});
    ASSERT_TRUE(parsed.ok()) << frames << ": " << parsed.error;
    EXPECT_EQ(parsed.options.frames, std::stoll(frames));
  }
  // Zero is a legal frame count, so an absent flag has to be told apart from it by an empty
  // optional.
  EXPECT_FALSE(ParseArgs({}).options.frames.has_value());
}

TEST(AppOptionsTest, SceneNamesADeveloperTestScene) {
  for (const char* name : {"DressingRoom", "Debug", "MysteryBox"}) {
    ParseResult parsed = ParseArgs({"--scene", name});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.options.scene, name);
  }
  EXPECT_EQ(ParseArgs({}).options.scene, "");
}

TEST(AppOptionsTest, BadValuesAreRefusedWithTheReason) {
  // The frame count takes digits only: a sign, a leading space, a trailing letter and an empty
  // string are each refused, and 99999999999999999999 is beyond the signed 64-bit range. An
  // unknown flag such as --speed is an error too, not skipped.
  const std::vector<std::string> bad[] = {
      {"--server", "127.0.0.1:8420"},       // no scheme
      {"--server", "http://host/api?x=1"},  // a path and a query
      {"--server", "http://"},              // no host
      {"--platform", "windows"},
      {"--launch-url"},
      {"--frames", "-3"},
      {"--frames", "+3"},
      {"--frames", "3x"},
      {"--frames", " 3"},
      {"--frames", ""},
      {"--frames", "99999999999999999999"},
      {"--speed", "2"},
      {"--scene", "Home"},  // only the developer test scenes
      {"--scene"},
  };
  for (const auto& args : bad) {
    ParseResult parsed = ParseArgs(args);
    EXPECT_FALSE(parsed.ok()) << args.front() << (args.size() > 1 ? " " + args[1] : "");
    // The message has to name the offending flag, which is the first argument in each row.
    EXPECT_NE(parsed.error.find(args.front()), std::string::npos) << parsed.error;
  }
}

}  // namespace
}  // namespace app
