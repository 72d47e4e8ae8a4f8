/*
 * Checks the address helpers as pure functions from text to text, mostly through tables of input
 * and expected output. Percent encoding is the base on which form encoding, query parsing and
 * address normalising are judged. Where a pair of functions are opposites, the result is also fed
 * back, so that both directions have to agree.
 */
#include "engine/io/uri.h"

#include <optional>
#include <string>

#include "gtest/gtest.h"

namespace engine {
namespace {

// Text is encoded byte by byte, so é, two bytes in UTF-8, becomes %C3%A9. The last input has an
// explicit length of 2 because its first byte is a NUL.
TEST(PercentEncodingTest, OnlyUnreservedCharactersPassUnchanged) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"../x/y?z=1&w#f", "..%2Fx%2Fy%3Fz%3D1%26w%23f"},
      {"{userId}+%", "%7BuserId%7D%2B%25"},
      {"é", "%C3%A9"},
      {std::string("\0\n", 2), "%00%0A"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(PercentEncode(plain), encoded) << plain;
    EXPECT_EQ(PercentDecode(encoded), plain) << encoded;
  }
}

// One broken escape makes the whole result nullopt. A literal '+' turns into a space only on
// request, while %2B is a plus either way.
TEST(PercentEncodingTest, DecodingRejectsBrokenEscapesAndReadsPlusOnRequest) {
  for (const char* bad : {"%", "%4", "%zz", "a%g1"}) {
    EXPECT_EQ(PercentDecode(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(PercentDecode("a+b%2B"), "a+b+");
  EXPECT_EQ(PercentDecode("a+b%2B", /*plus_is_space=*/true), "a b+");
  EXPECT_EQ(PercentDecode("%c3%A9"), "é");
}

// No fields give an empty text, but one field with empty name and value still gives "=". Spaces
// become %20, not '+'.
TEST(FormEncodingTest, FieldsInOrderAndTheEmptyFieldRule) {
  EXPECT_EQ(FormUrlEncode({}), "");
  EXPECT_EQ(FormUrlEncode({{"", ""}}), "=");
  EXPECT_EQ(FormUrlEncode({{"b", "2"}, {"a", "x y&z=1"}, {"action", "add"}}),
            "b=2&a=x%20y%26z%3D1&action=add");
}

TEST(QueryTest, ParsesPairsInOrderAndDecodes) {
  // The query parser is lenient: the empty part in "&&" is dropped, "c" without '=' gets an empty
  // value, '+' is a space, and the broken %zz stays as written. Both "a" fields are kept;
  // GetQueryValue returns the first.
  QueryFields fields = ParseQuery("a=1&b=&c&&d=x%20y+z&e=%zz&a=2");
  QueryFields expected = {{"a", "1"},     {"b", ""},    {"c", ""},
                          {"d", "x y z"}, {"e", "%zz"}, {"a", "2"}};
  EXPECT_EQ(fields, expected);
  EXPECT_EQ(GetQueryValue("a=1&a=2", "a"), "1");
  EXPECT_EQ(GetQueryValue("a=1", "b"), std::nullopt);
  EXPECT_EQ(ParseQuery(FormUrlEncode({{"k&=", "v =&"}})), (QueryFields{{"k&=", "v =&"}}));
}

TEST(UriTest, NormalisesAbsoluteAddresses) {
  // Scheme and host become lower case, default ports vanish and dot segments are resolved. In
  // %7e%2f%41 the escapes for ~ and A are undone, but %2f stays escaped as %2F because a bare
  // slash would split the path.
  const std::pair<const char*, const char*> cases[] = {
      {"http://cdn.example.com/a b.png", "http://cdn.example.com/a%20b.png"},
      {"HTTP://Example.COM:80/a/./b/../c?q=1#f", "http://example.com/a/c?q=1#f"},
      {"https://h:443", "https://h/"},
      {"https://h:8443/x", "https://h:8443/x"},
      {"http://h/%7e%2f%41?x=%7E", "http://h/~%2FA?x=~"},
      {"http://h/100%", "http://h/100%25"},
      {"http://h/a/../../b", "http://h/b"},
      {"http://h/q?a=\"<>\"&b=c d", "http://h/q?a=%22%3C%3E%22&b=c%20d"},
      {"http://user:pw@h/", "http://user:pw@h/"},
      {"http://[::1]:8080/x", "http://[::1]:8080/x"},
      {"http://h/é", "http://h/%C3%A9"},
      {"  http://h/trimmed  ", "http://h/trimmed"},
      {"http://h/?", "http://h/?"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      // Without an authority, a path that comes to start with "//" must not become a host.
      {"http:/a/..//b", "http:/.//b"},
      {"http:/.//b", "http:/.//b"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(NormalizeUri(in), std::optional<std::string>(out)) << in;
    // Normalising a normalised address must change nothing.
    EXPECT_EQ(NormalizeUri(out), std::optional<std::string>(out)) << "again: " << out;
  }
  std::optional<Uri> uri = ParseUri("http://Host:81/p/q?x=1#frag");
  ASSERT_TRUE(uri);
  EXPECT_EQ(uri->scheme, "http");
  EXPECT_EQ(uri->host, "host");
  EXPECT_EQ(uri->port, 81);
  EXPECT_EQ(uri->path, "/p/q");
  EXPECT_EQ(uri->query, "x=1");
  EXPECT_EQ(uri->fragment, "frag");
  EXPECT_EQ(uri->PathAndQuery(), "/p/q?x=1");
}

TEST(UriTest, RejectsRelativeAndMalformedAddresses) {
  // Missing schemes or hosts, bad ports (99999 is above 65535), spaces in scheme or host, and raw
  // line breaks are refused outright rather than repaired.
  for (const char* bad :
       {"", "relative/path", "/absolute/path", "http://", "http://:80/", "http://h:99999/",
        "http://h:12a/", "http://h:-1/", "1http://h/", "ht tp://h/", "http://ho st/",
        "http://h/a\nb", "http://h/\r\nX: y", "http://[::1/", "http://h<>/"}) {
    EXPECT_EQ(ParseUri(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace engine
