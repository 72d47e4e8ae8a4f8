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
  int32_t derived = 0;
  static constexpr auto JsonMembers() {
    using engine::json::ReadOnlyProperty;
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
  EXPECT_EQ(read.sample.name, "default");
  ASSERT_TRUE(read.sample.ids);
  EXPECT_EQ(*read.sample.ids, (std::vector<int32_t>{4, 5}));
  ASSERT_TRUE(read.sample.inner);
  EXPECT_EQ(read.sample.inner->a, 9);
  EXPECT_EQ(read.sample.by_id.at(10), 20);
  EXPECT_EQ(read.sample.color, Color::Green);
  EXPECT_EQ(read.sample.derived, 8);
}

TEST(JsonGeneralReader, FailedMemberKeepsValueIsReportedOnceAndValueNotQuoted) {
  struct Case {
    const char* text;
    const char* member;
  };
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
    EXPECT_EQ(read.sample.count, 7);
    EXPECT_EQ(read.sample.big, 5);  // the rest is read
    ASSERT_EQ(read.reports.size(), 1u);
    EXPECT_NE(read.reports[0].find(c.member), std::string::npos) << read.reports[0];
    EXPECT_NE(read.reports[0].find("expected"), std::string::npos);
    EXPECT_EQ(read.reports[0].find("secret"), std::string::npos);
  }
}

TEST(JsonGeneralReader, LenientScalarForms) {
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
  EXPECT_EQ(read.sample.count, 2);
}

TEST(JsonGeneralReader, UnreadableTextIsReportedOnceWithoutQuotingIt) {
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
  EXPECT_EQ(sample.ids, ids);
  EXPECT_EQ(*ids, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(sample.inner, inner);
  EXPECT_EQ(inner->a, 3);
}

TEST(JsonStrictReader, ExactNamesAndTypes) {
  Sample sample;
  std::string error;
  ASSERT_TRUE(
      engine::json::ReadStrict(R"({"Count": 3, "count": 4, "other": "x"})", sample, &error));
  EXPECT_EQ(sample.count, 4);

  struct Case {
    const char* text;
    const char* member;
  };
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
  sample.big = 9007199254740993;
  sample.ratio = 1.2f;
  sample.name = "a\"b";
  sample.color = Color::Blue;
  sample.ids = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{1, 2});
  sample.by_id = {{3, 4}};
  EXPECT_EQ(engine::json::Write(sample),
            R"({"count":-1,"big":9007199254740993,"flag":false,"ratio":1.2,"name":"a\"b",)"
            R"("color":-3,"ids":[1,2],"inner":null,"byId":{"3":4},"maybe":null})");
}

TEST(JsonWriter, RoundTripsThroughTheStrictReader) {
  Sample sample;
  sample.count = 5;
  sample.inner = std::make_shared<Inner>(Inner{1, "x"});
  sample.maybe = 0;
  auto back = engine::json::ParseStrict<Sample>(engine::json::Write(sample));
  EXPECT_EQ(back.count, 5);
  ASSERT_TRUE(back.inner);
  EXPECT_EQ(back.inner->b, "x");
  EXPECT_EQ(back.maybe, 0);
}

}  // namespace
