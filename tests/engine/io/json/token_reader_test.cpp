// The readers bind members from parse tokens; the codecs can also read a parsed document. Both
// must give the same values, reports and outcome for every input.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/io/json/json.h"

namespace {

using engine::json::Member;
using engine::json::MemberWith;
using engine::json::ReadContext;
using engine::json::ReadMode;
using engine::json::Value;

// A codec with only a Value reader: it sees containers as documents built from the tokens.
struct EntryCount {
  static bool Read(const Value& value, int32_t& out, ReadContext& context) {
    if (value.IsArray()) {
      out = static_cast<int32_t>(value.Size());
    } else if (value.IsObject()) {
      out = static_cast<int32_t>(value.MemberCount());
      // A nested number must keep its kind.
      for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        if (it->value.IsInt64()) out += static_cast<int32_t>(it->value.GetInt64() * 100);
      }
    } else {
      return context.Fail("a list or an object");
    }
    return true;
  }
  static void Write(engine::json::JsonWriter& writer, int32_t value) { writer.Int(value); }
};

struct Leaf {
  int32_t n = 0;
  std::string s;
  static constexpr auto JsonMembers() {
    return std::tuple{Member("n", &Leaf::n), Member("s", &Leaf::s)};
  }
};

struct Tree {
  int32_t i = 1;
  int64_t l = 2;
  uint64_t u = 3;
  double d = 4;
  float f = 5;
  bool b = false;
  std::string s = "s";
  std::string S = "S";  // a case clash with `s`: the exact name wins
  std::shared_ptr<std::vector<int32_t>> list;
  std::unordered_map<std::string, std::vector<std::shared_ptr<Leaf>>> groups;
  std::map<int32_t, std::optional<double>> by_id;
  std::shared_ptr<Leaf> leaf;
  int32_t count = -1;
  static constexpr auto JsonMembers() {
    return std::tuple{Member("i", &Tree::i),
                      Member("l", &Tree::l),
                      Member("u", &Tree::u),
                      Member("d", &Tree::d),
                      Member("f", &Tree::f),
                      Member("b", &Tree::b),
                      Member("s", &Tree::s),
                      Member("S", &Tree::S),
                      Member("list", &Tree::list),
                      Member("groups", &Tree::groups),
                      Member("byId", &Tree::by_id),
                      Member("leaf", &Tree::leaf),
                      MemberWith<EntryCount>("count", &Tree::count)};
  }
};

struct Outcome {
  bool ok = false;
  std::string written;
  std::vector<std::string> reports;
};

Outcome ThroughTokens(std::string_view text, ReadMode mode) {
  Outcome outcome;
  Tree tree;
  if (mode == ReadMode::kGeneral) {
    engine::json::MemberErrorHandler handler = [&](std::string_view m) {
      outcome.reports.emplace_back(m);
    };
    outcome.ok = engine::json::ReadGeneral(text, tree, handler);
  } else {
    std::string error;
    outcome.ok = engine::json::ReadStrict(text, tree, &error);
    if (!error.empty()) outcome.reports.push_back(error);
  }
  outcome.written = engine::json::Write(tree);
  return outcome;
}

Outcome ThroughDocument(std::string_view text, ReadMode mode) {
  Outcome outcome;
  Tree tree;
  engine::json::MemberErrorHandler handler = [&](std::string_view m) {
    outcome.reports.emplace_back(m);
  };
  rapidjson::Document document;
  std::string error;
  if (!engine::json::ParseDocument(text, document, error)) {
    outcome.reports.push_back(error);
  } else {
    ReadContext context(mode, mode == ReadMode::kGeneral ? &handler : nullptr);
    outcome.ok = engine::json::Codec<Tree>::Read(document, tree, context);
    if (!outcome.ok) {
      if (mode == ReadMode::kGeneral) {
        context.ReportFailure();
      } else {
        outcome.reports.push_back(context.failure());
      }
    }
  }
  outcome.written = engine::json::Write(tree);
  return outcome;
}

TEST(JsonTokenReader, ReadsEveryInputAsTheDocumentReaderDoes) {
  const char* const texts[] = {
      // names: case, exact match, duplicates (the later wins), nulls, unknown members
      R"({"I": 7, "s": "lower", "S": "upper", "i": 8})",
      R"({"s": "a", "s": "b", "S": null, "LIST": [1], "list": [2, 3]})",
      R"({"unknown": {"deep": [[[{"x": [1, {"y": null}]}]]]}, "i": 9})",
      // nested past what the parse takes on the stack, read and not JSON
      R"({"unknown": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[{}]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]],)"
      R"( "leaf": {"n": 1}, "groups": {"g": [{"s": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}]}})",
      R"({"i": 2, "list": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1,]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
      R"({"": 1, "i": 2, "leaf": {"": {"n": "x"}, "N": 4}})",
      // a bad member inside a list inside a map: reported with its path, the rest read
      R"({"groups": {"g1": [{"n": 1}, {"n": "bad", "s": "x"}], "g2": [null, {"s": 5}]}, "i": 3})",
      R"({"groups": {"g1": [{"n": 1}, 7]}, "i": 3})",
      R"({"byId": {"1": 1.5, "2": null, "x": 3}, "i": 4})",
      R"({"byId": {"1": 1.5, "2": "2.5"}, "list": [1, "2", 3.0, 4.5]})",
      // numbers at the edges of each kind
      R"({"i": 2147483647, "l": -9223372036854775808, "u": 18446744073709551615})",
      R"({"i": -2147483649, "l": 9223372036854775808, "u": -1})",
      R"({"u": 18446744073709551616, "l": 1e2, "i": "-12", "d": 123456789012345678901234})",
      R"({"d": 1e400, "f": 1e39, "i": 5})",
      R"({"d": 9.9e308, "s": 9.9e308, "S": 1e400})",
      R"({"d": 2.2250738585072011e-308, "f": 1e-400, "l": 5})",
      R"({"d": 0.1, "f": 0.1, "s": 0.1, "S": -0.0})",
      R"({"d": -0e5, "f": 0.000000000000000000000, "s": 12, "S": -7})",
      R"({"d": 0e400, "i": 5})",
      R"({"d": 1.7976931348623157e308, "l": 123456789012345678})",
      // strings: escapes, surrogates, empty
      R"({"s": "a\"b\\c\/d\n\u00e9\ud83d\ude00", "S": ""})",
      R"({"s": "x\udc00y", "S": "\ud800"})",
      // lenient forms and wrong types
      R"({"b": 1, "i": 2.0, "s": true, "f": "0.5", "count": 3})",
      R"({"b": "TRUE", "leaf": [], "list": {}, "groups": []})",
      // a codec with only a Value reader, given containers and scalars
      R"({"count": [1, 2, [3, [4]]], "i": 1})",
      R"({"count": {"a": 1, "b": -2, "c": {"d": 1}}, "i": 1})",
      R"({"count": "3", "i": 1})",
      // the top value
      R"([1, 2])",
      R"(null)",
      R"("text")",
      R"({"i": 1} )",
      "\xEF\xBB\xBF{\"i\": 6}",
      // not JSON
      R"({"i": 1,})",
      R"({"i": 1} x)",
      R"({"i": [1, 2})",
      R"({"i": 01})",
      R"({"i": -0000000000000000.0})",
      "",
      R"({"s": "unterminated)",
  };
  for (ReadMode mode : {ReadMode::kGeneral, ReadMode::kStrict}) {
    for (const char* text : texts) {
      SCOPED_TRACE(testing::Message()
                   << (mode == ReadMode::kGeneral ? "general " : "strict ") << text);
      Outcome tokens = ThroughTokens(text, mode);
      Outcome document = ThroughDocument(text, mode);
      EXPECT_EQ(tokens.ok, document.ok);
      EXPECT_EQ(tokens.written, document.written);
      EXPECT_EQ(tokens.reports, document.reports);
    }
  }
}

TEST(JsonTokenReader, BadMemberInAListInAMapIsReportedWithItsPath) {
  Outcome read =
      ThroughTokens(R"({"groups": {"g1": [{"n": 1}, {"n": "secret", "s": "kept"}]}, "i": 3})",
                    ReadMode::kGeneral);
  ASSERT_TRUE(read.ok);
  ASSERT_EQ(read.reports.size(), 1u);
  EXPECT_NE(read.reports[0].find("'groups.g1[1].n'"), std::string::npos) << read.reports[0];
  EXPECT_EQ(read.reports[0].find("secret"), std::string::npos);
  EXPECT_NE(read.written.find(R"({"n":0,"s":"kept"})"), std::string::npos) << read.written;
  EXPECT_NE(read.written.find(R"("i":3)"), std::string::npos);
}

TEST(JsonTokenReader, TextThatIsNotJsonChangesNothingReadInPlace) {
  // The whole text is parsed before any member is applied.
  Tree tree;
  tree.leaf = std::make_shared<Leaf>();
  auto leaf = tree.leaf;
  int reports = 0;
  engine::json::MemberErrorHandler handler = [&](std::string_view) { ++reports; };
  EXPECT_FALSE(engine::json::ReadGeneral(R"({"i": 9, "leaf": {"n": 4}, "s": )", tree, handler));
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(tree.i, 1);
  EXPECT_EQ(leaf->n, 0);
  // A number the parser refuses is mended and the text read once: one report, not two.
  reports = 0;
  EXPECT_TRUE(
      engine::json::ReadGeneral(R"({"s": [1], "leaf": {"n": 4}, "d": 1e999})", tree, handler));
  EXPECT_EQ(reports, 2);  // 's' and 'd'
  EXPECT_EQ(leaf->n, 4);
}

TEST(JsonTokenReader, DeepNestingGivenToAValueCodecIsBuiltWithoutRecursion) {
  constexpr size_t kDepth = 300000;
  const std::string deep = std::string(kDepth, '[') + std::string(kDepth, ']');
  Outcome read = ThroughTokens(R"({"count": )" + deep + R"(, "i": 5})", ReadMode::kGeneral);
  ASSERT_TRUE(read.ok);
  EXPECT_TRUE(read.reports.empty());
  EXPECT_NE(read.written.find(R"("count":1)"), std::string::npos);
  EXPECT_NE(read.written.find(R"("i":5)"), std::string::npos);
}

TEST(JsonTokenReader, ReplacedContentsCanBeHandedToTheCaller) {
  Tree tree;
  tree.list = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{1, 2});
  auto list = tree.list;
  tree.groups["old"].push_back(std::make_shared<Leaf>());
  std::weak_ptr<Leaf> old_leaf = tree.groups["old"][0];
  engine::json::ReleasedValues released;
  engine::json::MemberErrorHandler handler = [](std::string_view) {};
  ASSERT_TRUE(engine::json::ReadGeneral(R"({"list": [3], "groups": {"new": []}})", tree, handler,
                                        &released));
  // Filled in place as without it; the old contents live on in `released` until it is cleared.
  EXPECT_EQ(tree.list, list);
  EXPECT_EQ(*list, std::vector<int32_t>{3});
  EXPECT_EQ(tree.groups.count("old"), 0u);
  EXPECT_EQ(released.size(), 2u);
  EXPECT_FALSE(old_leaf.expired());
  released.clear();
  EXPECT_TRUE(old_leaf.expired());
}

TEST(JsonTokenReader, NestedReadsOnOneThreadKeepTheirOwnText) {
  // A codec may read another text while the outer one is being read.
  struct Nested {
    static bool Read(const Value& value, int32_t& out, ReadContext& context) {
      if (!value.IsString()) return context.Fail("text");
      Leaf inner;
      if (!engine::json::ReadStrict(value.GetString(), inner)) return context.Fail("a leaf");
      out = inner.n;
      return true;
    }
  };
  struct Outer {
    int32_t n = 0;
    std::string after;
    static constexpr auto JsonMembers() {
      return std::tuple{MemberWith<Nested>("n", &Outer::n), Member("after", &Outer::after)};
    }
  };
  Outer outer;
  ASSERT_TRUE(engine::json::ReadStrict(R"({"n": "{\"n\": 42}", "after": "still here"})", outer));
  EXPECT_EQ(outer.n, 42);
  EXPECT_EQ(outer.after, "still here");
}

}  // namespace
