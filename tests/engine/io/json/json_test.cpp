/*
 * Exercises the general reader, the strict reader and the writer on records that list their fields
 * in JsonMembers. The general reader matches names without case, converts scalars leniently and
 * reports a bad member to a handler while reading on. The strict reader wants exact names and
 * types and fails as a whole, with the member named in its error. Most general cases go through
 * the local ReadGeneral helper, which gathers the record, the reports and the outcome. Many texts
 * end with a good "big" member, whose value 5 shows that reading went on past the interesting one.
 */
#include "engine/io/json/json.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using engine::json::Member;

enum class Color : int32_t { Red = 1, Green = 2, Blue = -3 };

struct ColorEntry {
  int32_t value;
  std::string_view name;
};

// The unnamed argument only selects the overload for this enum type. The table is static because
// the returned span does not own it and must stay valid after the call.
std::span<const ColorEntry> EnumEntries(Color) {
  static constexpr ColorEntry kEntries[] = {{1, "Red"}, {2, "Green"}, {-3, "Blue"}};
  return kEntries;
}

struct Inner {
  int32_t a = 0;
  std::string b;
  static constexpr auto JsonMembers() {
    return std::tuple{Member("a", &Inner::a), Member("b", &Inner::b)};
  }
};

// Several defaults are chosen to be told apart from values that were read: a count still at 7 or a
// name still "default" shows that the member was left alone.
struct Sample {
  int32_t count = 7;
  int64_t big = 0;
  bool flag = false;
  float ratio = 0;
  std::string name = "default";
  Color color = Color::Red;
  std::shared_ptr<std::vector<int32_t>> ids;
  std::shared_ptr<Inner> inner;
  std::map<int32_t, int32_t> by_id;
  std::optional<int32_t> maybe;
  // Set by the "twice" property below and not listed as a member itself, so its value reveals
  // whether that setter ran.
  int32_t derived = 0;
  static constexpr auto JsonMembers() {
    using engine::json::ReadOnlyProperty;
    // The order here is also the order of the written text, which the writer test compares as one
    // string. Moving an entry breaks that test even though reading does not depend on it.
    return std::tuple{Member("count", &Sample::count),
                      Member("big", &Sample::big),
                      Member("flag", &Sample::flag),
                      Member("ratio", &Sample::ratio),
                      Member("name", &Sample::name),
                      Member("color", &Sample::color),
                      Member("ids", &Sample::ids),
                      Member("inner", &Sample::inner),
                      Member("byId", &Sample::by_id),
                      Member("maybe", &Sample::maybe),
                      ReadOnlyProperty<int32_t, Sample>(
                          "twice", [](Sample& s, int32_t v) { s.derived = 2 * v; })};
  }
};

struct GeneralRead {
  Sample sample;
  std::vector<std::string> reports;
  bool ok = false;
};

// Reads into a fresh Sample, so untouched members hold their defaults. Each report is copied into
// a string because the handler gets only a view. The inner call is qualified since this helper has
// the same name as the function it wraps.
GeneralRead ReadGeneral(std::string_view text) {
  GeneralRead result;
  engine::json::MemberErrorHandler handler = [&](std::string_view m) {
    result.reports.emplace_back(m);
  };
  result.ok = engine::json::ReadGeneral(text, result.sample, handler);
  return result;
}

TEST(JsonGeneralReader, MatchesNamesWithoutCaseAndSkipsNullsAndUnknowns) {
  auto read = ReadGeneral(
      R"({"COUNT": 3, "Name": null, "unknown": {"x": [1, 2]}, "Ids": [4, 5],
          "INNER": {"A": 9, "b": "x"}, "byid": {"10": 20}, "Color": "green", "twice": 4})");
  ASSERT_TRUE(read.ok);
  EXPECT_TRUE(read.reports.empty());
  EXPECT_EQ(read.sample.count, 3);
  // A null keeps the old value instead of clearing it, and neither the null nor the unknown member
  // counts as an error above.
  EXPECT_EQ(read.sample.name, "default");
  ASSERT_TRUE(read.sample.ids);
  EXPECT_EQ(*read.sample.ids, (std::vector<int32_t>{4, 5}));
  ASSERT_TRUE(read.sample.inner);
  EXPECT_EQ(read.sample.inner->a, 9);
  EXPECT_EQ(read.sample.by_id.at(10), 20);
  EXPECT_EQ(read.sample.color, Color::Green);
  // The setter received 4 and stored 2 * 4.
  EXPECT_EQ(read.sample.derived, 8);
}

TEST(JsonGeneralReader, FailedMemberKeepsValueIsReportedOnceAndValueNotQuoted) {
  struct Case {
    const char* text;
    const char* member;
  };
  // 4294967296 is 2^32, which would become 0 if it were cut to 32 bits, and 1e300 fits a double
  // but not a float. Both must be range errors rather than altered values. A failure inside a
  // container is named by its path, with an index for a list and the key for a map.
  const Case cases[] = {
      {R"({"count": "secret-token-123", "big": 5})", "'count'"},
      {R"({"count": 4294967296, "big": 5})", "'count'"},
      {R"({"count": 1.5, "big": 5})", "'count'"},
      {R"({"flag": "secret-token-123", "big": 5})", "'flag'"},
      {R"({"ids": [1, "secret-token-123"], "big": 5})", "'ids[1]'"},
      {R"({"inner": {"a": "secret-token-123"}, "big": 5})", "'inner.a'"},
      {R"({"byId": {"x1": 2}, "big": 5})", "'byId.x1'"},
      {R"({"color": "secret-token-123", "big": 5})", "'color'"},
      {R"({"name": [1], "big": 5})", "'name'"},
      {R"({"ratio": 1e300, "big": 5})", "'ratio'"},
      {R"({"count": 1e300, "big": 5})", "'count'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = ReadGeneral(c.text);
    ASSERT_TRUE(read.ok);
    // Holds for every row: the count is either the member that failed or absent from the text, so
    // 7 must survive.
    EXPECT_EQ(read.sample.count, 7);
    EXPECT_EQ(read.sample.big, 5);  // the rest is read
    ASSERT_EQ(read.reports.size(), 1u);
    EXPECT_NE(read.reports[0].find(c.member), std::string::npos) << read.reports[0];
    EXPECT_NE(read.reports[0].find("expected"), std::string::npos);
    // Input values may be confidential and reports may end up in logs, so a report gives the path
    // and the expected kind but not the offending text.
    EXPECT_EQ(read.reports[0].find("secret"), std::string::npos);
  }
}

TEST(JsonGeneralReader, LenientScalarForms) {
  // Numbers in strings, whole-valued fractions such as 3.0, 1 for true and a number for a name are
  // all accepted here. 1.5 for an integer is still refused, as the failure table above shows,
  // because it would lose its fraction.
  auto read = ReadGeneral(R"({"count": "12", "big": 3.0, "flag": 1, "name": 42, "ratio": "0.5",
                              "color": 2, "maybe": 6})");
  ASSERT_TRUE(read.ok);
  EXPECT_TRUE(read.reports.empty());
  EXPECT_EQ(read.sample.count, 12);
  EXPECT_EQ(read.sample.big, 3);
  EXPECT_TRUE(read.sample.flag);
  EXPECT_EQ(read.sample.name, "42");
  EXPECT_FLOAT_EQ(read.sample.ratio, 0.5f);
  EXPECT_EQ(read.sample.color, Color::Green);
  EXPECT_EQ(read.sample.maybe, 6);
}

TEST(JsonGeneralReader, AppliesMembersInTextOrder) {
  auto read = ReadGeneral(R"({"count": 1, "COUNT": 2})");
  // Both spellings match the same field, so the second assignment overwrites the first.
  EXPECT_EQ(read.sample.count, 2);
}

TEST(JsonGeneralReader, UnreadableTextIsReportedOnceWithoutQuotingIt) {
  // "[1, 2]" is valid JSON of the wrong shape, while the other texts do not parse. Both kinds end
  // the same way: false, with a single report for the whole text.
  for (const char* text : {"{\"count\": secret", "", "[1, 2]", "{} trailing"}) {
    SCOPED_TRACE(text);
    auto read = ReadGeneral(text);
    EXPECT_FALSE(read.ok);
    ASSERT_EQ(read.reports.size(), 1u);
    EXPECT_EQ(read.reports[0].find("secret"), std::string::npos);
  }
}

TEST(JsonGeneralReader, SharedContainersAreFilledInPlace) {
  Sample sample;
  auto ids = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{9});
  sample.ids = ids;
  auto inner = std::make_shared<Inner>();
  sample.inner = inner;
  ASSERT_TRUE(engine::json::ReadGeneral(R"({"ids": [1, 2], "inner": {"a": 3}})", sample, nullptr));
  // Compares pointers, not contents. Other holders of the same list or record must see the new
  // values, so the reader may not swap in a new object.
  EXPECT_EQ(sample.ids, ids);
  EXPECT_EQ(*ids, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(sample.inner, inner);
  EXPECT_EQ(inner->a, 3);
}

TEST(JsonGeneralReader, FailedContainerOrRecordKeepsItsOldValue) {
  struct Case {
    const char* text;
    const char* member;
  };
  // Several rows start with a good element and fail on a later one. Writing elements straight into
  // the target would leave [1] or {1: 2} behind, so a container has to be complete before it
  // replaces the old contents.
  const Case cases[] = {
      {R"({"ids": [1, "x"], "big": 5})", "'ids[1]'"},
      {R"({"ids": [1, [2]], "big": 5})", "'ids[1]'"},
      {R"({"ids": {"a": 1}, "big": 5})", "'ids'"},
      {R"({"byId": {"1": 2, "3": "x"}, "big": 5})", "'byId.3'"},
      {R"({"byId": {"1": 2, "k": 3}, "big": 5})", "'byId.k'"},
      {R"({"byId": [1], "big": 5})", "'byId'"},
      {R"({"inner": [1], "big": 5})", "'inner'"},
      {R"({"inner": "x", "big": 5})", "'inner'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Sample sample;
    auto ids = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{9});
    sample.ids = ids;
    sample.by_id = {{7, 8}};
    auto inner = std::make_shared<Inner>(Inner{4, "kept"});
    sample.inner = inner;
    std::vector<std::string> reports;
    engine::json::MemberErrorHandler handler = [&](std::string_view m) { reports.emplace_back(m); };
    ASSERT_TRUE(engine::json::ReadGeneral(c.text, sample, handler));
    EXPECT_EQ(sample.big, 5);
    EXPECT_EQ(sample.ids, ids);
    EXPECT_EQ(*ids, std::vector<int32_t>{9});
    EXPECT_EQ(sample.by_id, (std::map<int32_t, int32_t>{{7, 8}}));
    // A value that is not an object at all leaves the record untouched. That differs from a bad
    // field within an object, which is reported under its own path.
    EXPECT_EQ(sample.inner, inner);
    EXPECT_EQ(inner->a, 4);
    EXPECT_EQ(inner->b, "kept");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(c.member), std::string::npos) << reports[0];
  }
}

// A list of records by value: a failed element keeps the whole list as it was.
struct Roster {
  std::vector<Inner> people{Inner{1, "first"}};
  int32_t size = 0;
  static constexpr auto JsonMembers() {
    return std::tuple{Member("people", &Roster::people), Member("size", &Roster::size)};
  }
};

TEST(JsonGeneralReader, FailedRecordElementKeepsTheList) {
  Roster roster;
  int reports = 0;
  engine::json::MemberErrorHandler handler = [&](std::string_view) { ++reports; };
  // The first element is a valid record and the second is not. The list must still hold its one
  // old entry, not the new record with a = 2, and "size" after it must be read.
  ASSERT_TRUE(
      engine::json::ReadGeneral(R"({"people": [{"a": 2}, 5], "size": 2})", roster, handler));
  EXPECT_EQ(roster.size, 2);
  ASSERT_EQ(roster.people.size(), 1u);
  EXPECT_EQ(roster.people[0].b, "first");
  EXPECT_EQ(reports, 1);
}

TEST(JsonGeneralReader, LoneSurrogatesBecomeReplacementCharacters) {
  struct Case {
    const char* text;
    std::string name;
  };
  // U+FFFD in UTF-8. A surrogate without its partner has no valid UTF-8 form, so each one is
  // replaced by this character on its own.
  const std::string kReplacement = "\xEF\xBF\xBD";
  const Case cases[] = {
      {R"({"name": "Ann\ud83d", "big": 5})", "Ann" + kReplacement},
      {R"({"name": "\udc57Ann", "big": 5})", kReplacement + "Ann"},
      {R"({"name": "\uD83D\uD83D!", "big": 5})", kReplacement + kReplacement + "!"},
      {R"({"name": "\ud83d\u0041", "big": 5})", kReplacement + "A"},
      {R"({"name": "\ude00\ud83d", "big": 5})", kReplacement + kReplacement},
      {R"({"name": "\ud83d\ude00", "big": 5})", "\xF0\x9F\x98\x80"},
      {R"({"name": "\\ud83d", "big": 5})", "\\ud83d"},
      {R"({"name": "\"\ud83d", "big": 5})", "\"" + kReplacement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = ReadGeneral(c.text);
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.reports.empty());
    EXPECT_EQ(read.sample.name, c.name);
    EXPECT_EQ(read.sample.big, 5);
  }
  // Written back out, the text is valid UTF-8.
  Sample sample;
  ASSERT_TRUE(engine::json::ReadGeneral(R"({"name": "\udc57Ann"})", sample, nullptr));
  EXPECT_EQ(engine::json::ParseStrict<Sample>(engine::json::Write(sample)).name,
            kReplacement + "Ann");
}

TEST(JsonGeneralReader, NumberBeyondADoubleFailsOnlyItsMember) {
  // 400 nines is about 1e400, beyond the largest double of about 1.8e308, even though the text has
  // no exponent.
  const std::string huge_integer = std::string(400, '9');
  std::string many_huge = "1e400";
  // Makes 201 oversized numbers in one list. The list fails at its first element, so the expected
  // result is one report for 'ids[0]', not one for each number.
  for (int i = 0; i < 200; ++i) many_huge += ", 1e400";
  struct Case {
    std::string text;
    const char* member;
  };
  const Case cases[] = {
      {R"({"ratio": 1e400, "big": 5})", "'ratio'"},
      {R"({"ratio": -2.5E+999999999999, "big": 5})", "'ratio'"},
      {R"({"count": 1e400, "big": 5})", "'count'"},
      {R"({"maybe": 12e9999, "big": 5})", "'maybe'"},
      {R"({"ids": [1, 1e400], "big": 5})", "'ids[1]'"},
      {R"({"ratio": )" + huge_integer + R"(, "big": 5})", "'ratio'"},
      {R"({"ids": [)" + many_huge + R"(], "big": 5})", "'ids[0]'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = ReadGeneral(c.text);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.sample.big, 5);
    EXPECT_EQ(read.sample.ratio, 0.0f);
    EXPECT_EQ(read.sample.count, 7);
    EXPECT_FALSE(read.sample.maybe);
    ASSERT_EQ(read.reports.size(), 1u);
    EXPECT_NE(read.reports[0].find(c.member), std::string::npos) << read.reports[0];
  }
  // The strict reader names the member too.
  Sample sample;
  std::string error;
  EXPECT_FALSE(engine::json::ReadStrict(R"({"big": 5, "ratio": 1e400})", sample, &error));
  EXPECT_NE(error.find("'ratio'"), std::string::npos) << error;
}

TEST(JsonGeneralReader, ExtremeButRepresentableNumbersReadExactly) {
  struct Case {
    const char* text;
    double value;
  };
  // Digits and exponent must be judged together: 1e-22 times 1e330 is 1e308, which fits although
  // the exponent alone looks too big. Values too small for a double become zero instead of
  // failing. The sign of -0.0 is not checked, because it compares equal to 0.0.
  const Case cases[] = {
      {"1e-400", 0.0},
      {"-1e-99999999999", -0.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"0.0000000000000000000001e330", 1e308},
      {"2.2250738585072014e-308", 2.2250738585072014e-308},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1.5e38", 1.5e38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = -1;
    ASSERT_TRUE(engine::json::ReadStrict(c.text, value));
    EXPECT_EQ(value, c.value);
  }
}

TEST(JsonGeneralReader, ZeroMantissaWithAnyExponentReadsAsZero) {
  // Zero times any power of ten is zero, so even an exponent of 99999999999 must not be treated as
  // overflow.
  for (const char* number :
       {"0e40", "0.0e400", "-0e99", "0E+38", "0.000e308", "-0.0e-400", "0e0", "0e99999999999",
        "0.00000000000000000000000", "-0000000000000000.0"}) {
    SCOPED_TRACE(number);
    // The same number goes to a float and to an integer, so both conversions must accept it. Count
    // starts at 7, which makes its 0 proof of a read.
    auto read = ReadGeneral(std::string(R"({"ratio": )") + number + R"(, "count": )" + number +
                            R"(, "big": 5})");
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.reports.empty());
    EXPECT_EQ(read.sample.ratio, 0.0f);
    EXPECT_EQ(read.sample.count, 0);
    EXPECT_EQ(read.sample.big, 5);
    double value = -1;
    ASSERT_TRUE(engine::json::ReadStrict(number, value));
    EXPECT_EQ(value, 0.0);
  }
  // After a stray byte-order-mark byte, which the parser skips.
  double after_mark = -1;
  // The literal is split because a hex escape takes every hex digit that follows, and "0e53"
  // consists of hex digits.
  ASSERT_TRUE(engine::json::ReadStrict("\xef" "0e53", after_mark));
  EXPECT_EQ(after_mark, 0.0);
  // Texts that look like such numbers are left alone.
  auto read = ReadGeneral(R"({"name": "0e40 [0e40] \\u0e40", "ratio": 0e40, "big": 5})");
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.sample.name, "0e40 [0e40] \\u0e40");
  EXPECT_EQ(read.sample.big, 5);
}

TEST(JsonReaders, DeepNestingIsReadWithoutRecursion) {
  // One call frame per level would exhaust a usual thread stack at 300000 levels, so parsing and
  // skipping both need a depth that does not rest on recursion.
  constexpr size_t kDepth = 300000;
  const std::string deep = std::string(kDepth, '[') + std::string(kDepth, ']');
  // Nested inside an unknown member: skipped, and the rest is read.
  auto read = ReadGeneral(R"({"unknown": )" + deep + R"(, "big": 5})");
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.sample.big, 5);
  // As the top value: the wrong shape, refused with one report.
  auto top = ReadGeneral(deep);
  EXPECT_FALSE(top.ok);
  EXPECT_EQ(top.reports.size(), 1u);
  // Unclosed: a parse error, not a crash.
  Sample sample;
  std::string error;
  EXPECT_FALSE(engine::json::ReadStrict(std::string(kDepth, '{'), sample, &error));
  EXPECT_FALSE(engine::json::ReadStrict(std::string(kDepth, '['), sample, &error));
  EXPECT_NE(error.find("Invalid JSON"), std::string::npos);
  std::vector<int32_t> list;
  // The text is valid JSON, but its only element is a list where an integer is wanted, so the deep
  // value must be refused without descending by recursion.
  EXPECT_FALSE(engine::json::ReadStrict("[" + deep + "]", list, &error));
}

TEST(JsonStrictReader, ExactNamesAndTypes) {
  Sample sample;
  std::string error;
  ASSERT_TRUE(
      engine::json::ReadStrict(R"({"Count": 3, "count": 4, "other": "x"})", sample, &error));
  // "Count" differs in case, so the strict reader treats it like the unknown "other" and ignores
  // it. Only the exact name sets the 4.
  EXPECT_EQ(sample.count, 4);

  struct Case {
    const char* text;
    const char* member;
  };
  // Most of these values are ones the general reader would convert, such as "12" for an integer or
  // 1.0 for a whole number. Here each one fails the read.
  const Case cases[] = {
      {R"({"count": "12"})", "'count'"},
      {R"({"big": 1.0})", "'big'"},
      {R"({"flag": 1})", "'flag'"},
      {R"({"name": 5})", "'name'"},
      {R"({"inner": {"a": "secret"}})", "'inner.a'"},
      {R"({"color": "green"})", "'color'"},
      {R"({"ids": {}})", "'ids'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Sample s;
    std::string message;
    EXPECT_FALSE(engine::json::ReadStrict(c.text, s, &message));
    EXPECT_NE(message.find(c.member), std::string::npos) << message;
    EXPECT_EQ(message.find("secret"), std::string::npos);
  }
  EXPECT_THROW(engine::json::ParseStrict<Sample>("{"), engine::json::JsonError);
}

TEST(JsonWriter, DeclarationOrderAndForms) {
  Sample sample;
  sample.count = -1;
  // This is 2^53 + 1, which a double cannot hold. Writing it through a double would give
  // 9007199254740992.
  sample.big = 9007199254740993;
  // Widened to a double, 1.2f is about 1.2000000477. The expected "1.2" needs the shortest text
  // that identifies the float.
  sample.ratio = 1.2f;
  sample.name = "a\"b";
  sample.color = Color::Blue;
  sample.ids = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{1, 2});
  sample.by_id = {{3, 4}};
  // The enum is written as its number, map keys become strings, and null stands for an empty
  // pointer or optional. The read-only "twice" does not appear.
  EXPECT_EQ(engine::json::Write(sample),
            R"({"count":-1,"big":9007199254740993,"flag":false,"ratio":1.2,"name":"a\"b",)"
            R"("color":-3,"ids":[1,2],"inner":null,"byId":{"3":4},"maybe":null})");
}

TEST(JsonWriter, RoundTripsThroughTheStrictReader) {
  Sample sample;
  sample.count = 5;
  sample.inner = std::make_shared<Inner>(Inner{1, "x"});
  // Zero is a present value. It must come back as 0 and not be mistaken for an empty optional,
  // which is written as null.
  sample.maybe = 0;
  auto back = engine::json::ParseStrict<Sample>(engine::json::Write(sample));
  EXPECT_EQ(back.count, 5);
  ASSERT_TRUE(back.inner);
  EXPECT_EQ(back.inner->b, "x");
  EXPECT_EQ(back.maybe, 0);
}

}  // namespace
