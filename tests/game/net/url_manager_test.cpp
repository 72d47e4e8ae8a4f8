// Host choice, the three kinds of address, and the settings behind them.
#include "game/net/url_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/net/settings.h"
#include "tests/support/net_world.h"

namespace game::net {
namespace {

using testing::TestConfig;

// Checks how UrlManager turns an application id, the client settings and address templates into
// full addresses, and how Settings takes its values. The fixture puts a test configuration in
// place and builds one manager for the production id, which the address tests share. Most tests
// walk a table, build an address per row and compare the whole string, so a change in escaping,
// slashes or version prefix shows up at once. The shared UrlManager instance outlives a single
// test, so it is reset on both sides of each one. The last two tests need no manager and work on
// Settings directly.
class UrlManagerTest : public ::testing::Test {
 protected:
  UrlManagerTest() { UrlManager::ResetInstance(); }
  // Runs before the members are destroyed, so the shared instance is dropped while the test
  // configuration is still in place.
  ~UrlManagerTest() override { UrlManager::ResetInstance(); }

  ScopedClientConfig config_{TestConfig()};  // before the manager, which reads it
  UrlManager urls_{"111"};
};

TEST_F(UrlManagerTest, HostIsChosenByTheApplicationId) {
  struct Case {
    std::string app_id;
    std::string host;
    engine::LogLevel level;
    std::string line;
  };
  // The id decides both the host and the log level. An id that matches neither known application
  // falls back to the production host, with a warning in place of the plain line.
  const std::vector<Case> cases = {
      {"111", "http://api.test", engine::LogLevel::kLog,
       "prod app detected, setting api url to: http://api.test"},
      {"222", "http://dev-api.test", engine::LogLevel::kLog,
       "Dev B app detected, setting api url to: http://dev-api.test"},
      {"999", "http://api.test", engine::LogLevel::kWarning,
       "WARNING. FB App isn't set. Using default api host http://api.test"},
      {"", "http://api.test", engine::LogLevel::kWarning,
       "WARNING. FB App isn't set. Using default api host http://api.test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app_id);
    // Must exist before the manager is built, because the constructor itself writes the line being
    // checked.
    engine::LogCapture log;
    UrlManager urls(c.app_id);
    EXPECT_EQ(urls.GetApiURL(), c.host);
    EXPECT_EQ(urls.cdnHost(), "http://cdn.test");
    // Stops the test on a wrong count, since the next two checks index the first entry. It also
    // proves that one construction logs exactly one line.
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, c.level);
    EXPECT_EQ(log.entries()[0].message, c.line);
  }
}

TEST_F(UrlManagerTest, InstanceAsksTheSdkOnceAndFollowsSetApiUrl) {
  platform::LocalSocialNetworkSdk sdk;
  sdk.SetAppId("222");
  // The scope has to be in place before the first call to Instance, which is when the application
  // id is read.
  platform::ScopedSocialNetworkSdk scope(&sdk);
  UrlManager& instance = UrlManager::Instance();
  EXPECT_EQ(instance.GetApiURL(), "http://dev-api.test");
  // A later id must have no effect: the instance already exists and keeps the host it chose for
  // 222.
  sdk.SetAppId("111");
  EXPECT_EQ(&UrlManager::Instance(), &instance);
  EXPECT_EQ(UrlManager::Instance().GetApiURL(), "http://dev-api.test");

  engine::LogCapture log;
  instance.SetApiURL("http://other.test");
  EXPECT_TRUE(log.Contains("Setting API URL: http://other.test"));
  // Shows that the new host is used for addresses built afterwards, and that BuildApiUrl puts
  // /api/v1 between host and template.
  EXPECT_EQ(instance.BuildApiUrl("/x", {}), "http://other.test/api/v1/x");
}

TEST_F(UrlManagerTest, ServerAddressesFillPlaceholders) {
  struct Case {
    std::string name;
    std::string url_template;
    UrlParameters parameters;
    std::string expected;
  };
  // Template text passes through as written and values are percent-encoded, except letters, digits
  // and characters such as - . _ ~. For example 5/../admin becomes 5%2F..%2Fadmin: the slashes are
  // escaped, so the value stays one path segment, while the dots remain. Braces in a value are
  // escaped too, so {apiToken} given as showId turns into %7BapiToken%7D and the later apiToken
  // pair cannot fill it.
  const std::vector<Case> cases = {
      {"user 42, empty token, version 1.2",
       std::string(UrlManager::UserBuySpins),
       {{"userId", "42"}, {"apiToken", ""}, {"buildVersion", "1.2"}},
       "http://api.test/api/v1/user/42/spins?api_token=&buildVersion=1.2"},
      {"every occurrence of a placeholder",
       "/a/{id}/b/{id}",
       {{"id", "7"}},
       "http://api.test/api/v1/a/7/b/7"},
      {"an absent value removes its placeholder",
       "/user/{userId}?api_token={apiToken}",
       {{"userId", "5"}, {"apiToken", std::nullopt}},
       "http://api.test/api/v1/user/5?api_token="},
      {"a placeholder without a pair stays",
       "/user/{userId}/store/{storeId}",
       {{"userId", "5"}},
       "http://api.test/api/v1/user/5/store/{storeId}"},
      {"values the system makes come out unchanged",
       "/u/{a}/{b}/{c}",
       {{"a", "-12"}, {"b", "mobileguest-Ab_9.x~"}, {"c", "1.2"}},
       "http://api.test/api/v1/u/-12/mobileguest-Ab_9.x~/1.2"},
      {"an outside value cannot add a segment or a parameter",
       "/fashionshow/{showId}?k={k}",
       {{"showId", "5/../admin"}, {"k", "x&api_token=evil#f"}},
       "http://api.test/api/v1/fashionshow/5%2F..%2Fadmin?k=x%26api_token%3Devil%23f"},
      {"a value cannot make a placeholder for a later pair",
       "/s/{showId}?t={apiToken}",
       {{"showId", "{apiToken}"}, {"apiToken", "tok"}},
       "http://api.test/api/v1/s/%7BapiToken%7D?t=tok"},
      {"blanks and non-ASCII text are escaped",
       "/q?name={name}",
       {{"name", "a b\xC3\xA9"}},
       "http://api.test/api/v1/q?name=a%20b%C3%A9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(urls_.BuildApiUrl(c.url_template, c.parameters), c.expected);
  }
  // This template gives a v2 address, and its query name accessToken differs from the key apiToken
  // that fills it, so callers pass the same key as elsewhere.
  EXPECT_EQ(urls_.GetApiUrl(UrlManager::ItemWithAssets, {{"itemId", "3"}, {"apiToken", "T0K"}}),
            "http://api.test/api/v2/item/3?accessToken=T0K");
}

TEST_F(UrlManagerTest, ContentAddresses) {
  struct Case {
    std::optional<std::string> path;
    std::string expected;
  };
  // A relative path gets exactly one slash after the host, whether or not it brings its own. Dot
  // segments are resolved first: in a/../b/./c.png the a is cancelled by the two dots and the
  // single dot vanishes, leaving b/c.png.
  const std::vector<Case> cases = {
      {std::nullopt, ""},
      {"banners/summer sale.png", "http://cdn.test/banners/summer%20sale.png"},
      {"/catalogue/1.0/catalogue.bin", "http://cdn.test/catalogue/1.0/catalogue.bin"},
      {"a/../b/./c.png", "http://cdn.test/b/c.png"},
      {"https://elsewhere.test/A B", "https://elsewhere.test/A B"},  // returned as it came
      {"x\x01y", ""},                                                // no address can hold it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.value_or("(absent)"));
    std::optional<std::string_view> path;
    // The view borrows the text held by the case, which outlives the call.
    if (c.path) path = *c.path;
    EXPECT_EQ(urls_.BuildCdnUrl(path), c.expected);
  }
}

TEST_F(UrlManagerTest, AssetBundleAddressesByKindAndPlatform) {
  using model::AssetBundleType;
  struct Case {
    AssetBundleType type;
    std::string platform;
    std::string expected;
  };
  // Only MallPreview goes under malls; the other kinds share items. A kind outside the enum, here
  // 9, is treated as Preview. An unknown platform leaves its segment empty, which is why desktop
  // yields two slashes in a row.
  const std::vector<Case> cases = {
      {AssetBundleType::MallPreview, "android",
       "http://cdn.test/qlm/malls/1.0/15/l/android/15-mall-preview"},
      {AssetBundleType::Item, "ios", "http://cdn.test/qlm/items/1.0/15/l/ios/15-item"},
      {AssetBundleType::Store, "webgl", "http://cdn.test/qlm/items/1.0/15/l/webgl/15-store"},
      {AssetBundleType::Preview, "android",
       "http://cdn.test/qlm/items/1.0/15/l/android/15-preview"},
      {static_cast<AssetBundleType>(9), "android",
       "http://cdn.test/qlm/items/1.0/15/l/android/15-preview"},
      {AssetBundleType::Item, "desktop", "http://cdn.test/qlm/items/1.0/15/l//15-item"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ClientConfig config = TestConfig();
    config.platform = c.platform;
    // The manager was built before this configuration, yet the address follows it, so the platform
    // is read when an address is built and not when the manager is made.
    ScopedClientConfig scope(config);
    EXPECT_EQ(urls_.BuildAssetBundleUrl(int64_t{15}, c.type), c.expected);
    // The number and text forms of the id must agree for each row.
    EXPECT_EQ(urls_.BuildAssetBundleUrl(std::string_view("15"), c.type), c.expected);
  }
}

// Declared only here, so GetPngPreviewURLForAsset has to accept a caller's own asset type. Item
// 1001 with asset Id 7 gives the path ending in 1001/l/7.png, to which the content host is added.
struct PreviewAsset {
  int32_t Id = 7;
  std::string GetAssetValue(int32_t item_id) const {
    return "/qlm/items/1.0/" + std::to_string(item_id) + "/l/" + std::to_string(Id) + ".png";
  }
};

TEST_F(UrlManagerTest, PngPreviewIsTheContentHostAndTheAssetsPath) {
  EXPECT_EQ(urls_.GetPngPreviewURLForAsset(1001, PreviewAsset{}),
            "http://cdn.test/qlm/items/1.0/1001/l/7.png");
}

TEST(SettingsTest, RuntimePlatformComesFromThePlatformSetting) {
  ScopedClientConfig scope(ClientConfig{});
  EXPECT_EQ(Settings::RuntimePlatform(), Settings::AndroidPlatform);
  struct Case {
    std::vector<std::string_view> arguments;
    bool ok;
    std::optional<std::string_view> platform;
  };
  // Covers both spellings, name then value and name=value, and shows that unrelated arguments
  // around the platform do not make the call fail. A name with no value after it is refused.
  const std::vector<Case> cases = {
      {{"--platform", "ios"}, true, "ios"},
      {{"--platform=webgl"}, true, "webgl"},
      {{"--headless", "--platform", "android", "--frames", "3"}, true, "android"},
      {{"--platform", "desktop"}, false, "android"},  // refused: the last good value stays
      {{"--platform"}, false, "android"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    // Each case starts from the default platform, so android after a refused argument is the
    // untouched default and not a leftover from the row before.
    ScopedClientConfig fresh(ClientConfig{});
    EXPECT_EQ(Settings::ApplyArguments(c.arguments), c.ok);
    EXPECT_EQ(Settings::RuntimePlatform(), c.platform);
  }
  ClientConfig odd;
  // Configure takes the whole structure without the refusal that ApplyArguments makes, so the
  // unknown name is only noticed on reading, where it yields no platform.
  odd.platform = "editor";
  Settings::Configure(odd);
  EXPECT_EQ(Settings::RuntimePlatform(), std::nullopt);
}

TEST(SettingsTest, HostsAndTokenAreSettingsWithoutABuiltInSecret) {
  ScopedClientConfig scope(ClientConfig{});
  EXPECT_EQ(Settings::Config().item_tool_access_token, "");
  // Mixes the two spellings in one call to show that the parser can switch between them from one
  // argument to the next.
  std::vector<std::string_view> arguments = {
      "--api-host",      "http://h:1", "--cdn-host=http://c:2", "--item-tool-token", "AB12cd",
      "--build-version", "2.0"};
  EXPECT_TRUE(Settings::ApplyArguments(arguments));
  EXPECT_EQ(UrlManager::DefaultApiHost(), "http://h:1");
  EXPECT_EQ(UrlManager::DefaultCdnHost(), "http://c:2");
  EXPECT_EQ(Settings::Config().item_tool_access_token, "AB12cd");
  EXPECT_EQ(Settings::ApplicationVersion(), "2.0");
  // The build version argument changes ApplicationVersion only; the bundle version is separate and
  // stays at 1.0.
  EXPECT_EQ(Settings::BundleVersion, "1.0");
  EXPECT_EQ(Settings::FashionShowVoteExpirationTime, 86400);
}

}  // namespace
}  // namespace game::net
