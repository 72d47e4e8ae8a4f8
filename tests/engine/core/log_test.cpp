/*
 * Checks that RedactUrl empties the values of token parameters while leaving the rest of the text
 * as it was, and that LogCapture takes over the log sink for its lifetime and then hands it back.
 * The redaction cases are pairs of input and expected output; the capture test installs an outer
 * sink of its own to see what gets through.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

struct RedactCase {
  const char* in;
  const char* out;
};

class RedactUrlTest : public ::testing::TestWithParam<RedactCase> {};

TEST_P(RedactUrlTest, BlanksSecretValuesOnly) {
  EXPECT_EQ(RedactUrl(GetParam().in), GetParam().out);
}

// The key stays and only its value goes, up to the next "&", "#" or space. Keys match as whole
// names in either case, so my_api_token is kept while API_TOKEN is emptied. A key also counts at
// the very start of the text, without a "?".
INSTANTIATE_TEST_SUITE_P(
    Table, RedactUrlTest,
    ::testing::Values(RedactCase{"https://h/api/v1/user/1/coinbalance?api_token=abc&buildVersion=3",
                                 "https://h/api/v1/user/1/coinbalance?api_token=&buildVersion=3"},
                      RedactCase{"https://h/p?x=1&access_token=EAAB%2Fz",
                                 "https://h/p?x=1&access_token="},
                      RedactCase{"https://h/p?api_token=a&access_token=b&api_token=c",
                                 "https://h/p?api_token=&access_token=&api_token="},
                      RedactCase{"https://h/p?my_api_token=keep&xapi_token=keep",
                                 "https://h/p?my_api_token=keep&xapi_token=keep"},
                      RedactCase{"https://h/p?API_TOKEN=abc#frag", "https://h/p?API_TOKEN=#frag"},
                      RedactCase{"GET https://h/p?api_token=abc failed: timeout",
                                 "GET https://h/p?api_token= failed: timeout"},
                      RedactCase{"api_token=abc&x=1", "api_token=&x=1"},
                      RedactCase{"https://h/api/v2/item/7?accessToken=tool",
                                 "https://h/api/v2/item/7?accessToken="},
                      RedactCase{"https://h/p?api_token=", "https://h/p?api_token="},
                      RedactCase{"https://h/plain/path", "https://h/plain/path"},
                      RedactCase{"", ""}));

TEST(LogCapture, CollectsLevelsAndRestoresPreviousSink) {
  std::string outer_seen;
  LogSink previous = SetLogSink([&](LogLevel, std::string_view m) { outer_seen += m; });
  {
    LogCapture capture;
    Log("plain");
    LogWarning("careful");
    LogError("broken");
    EXPECT_TRUE(capture.Contains("care"));
    EXPECT_TRUE(capture.Contains(LogLevel::kError, "broken"));
    EXPECT_FALSE(capture.Contains(LogLevel::kLog, "broken"));
    // Stops the test on a wrong count, since the next check reads the second entry.
    ASSERT_EQ(capture.entries().size(), 3u);
    EXPECT_EQ(capture.entries()[1].level, LogLevel::kWarning);
  }
  Log("after");
  // Exactly "after": the three captured messages never reached the outer sink.
  EXPECT_EQ(outer_seen, "after");
  // The outer sink refers to the local outer_seen, so it must be gone before the test returns.
  SetLogSink(std::move(previous));
}

}  // namespace
}  // namespace engine
