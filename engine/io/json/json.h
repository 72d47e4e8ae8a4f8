// JSON readers and writer over RapidJSON, driven by one member list per record.
//
// A record type lists its members once, in declaration order:
//
//   struct Point {
//     int32_t x = 0;
//     int32_t y = 0;
//     static constexpr auto JsonMembers() {
//       return std::tuple{engine::json::Member("x", &Point::x), engine::json::Member("y",
//       &Point::y)};
//     }
//   };
//
// and the three users of that list are:
// - the general reader: names matched without regard to case (an exact match wins), null values and
//   unknown members skipped, a member that cannot be decoded keeps its value and is reported to the
//   caller's handler (the report names the member and the expected type, never the value);
// - the strict reader: exact names, unknown members skipped, any wrong type fails the whole decode;
// - the writer: members in declaration order, compact.
// JSON members are applied in text order, so of two members that set the same value the later wins.
#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/parse_decimal.h"

namespace engine::json {

using Value = rapidjson::Value;
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Receives one message per member that the general reader skipped.
using MemberErrorHandler = std::function<void(std::string_view message)>;

// Thrown by ParseStrict for a text it cannot read.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ReadMode { kGeneral, kStrict };

// Contents a read in place replaced, for the caller to free when it suits it.
using ReleasedValues = std::vector<std::shared_ptr<void>>;

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// State of one decode: the mode, the path to the member being read and the last failure. The path
// is kept as steps and written out only when a value fails.
class ReadContext {
 public:
  ReadContext(ReadMode mode, const MemberErrorHandler* on_error, ReleasedValues* released = nullptr)
      : mode_(mode), on_error_(on_error), released_(released), path_(16) {}

  ReadMode mode() const { return mode_; }
  bool general() const { return mode_ == ReadMode::kGeneral; }
  // Where replaced lists and maps go instead of being freed during the read; may be null.
  ReleasedValues* released() const { return released_; }

  // Records why the value at the current path failed; returns false for convenience.
  bool Fail(std::string_view expected);
  const std::string& failure() const { return failure_; }

  // `name` must outlive its step (names come from the text being read).
  void PushMember(std::string_view name) { Push({name.data() ? name.data() : "", name.size()}); }
  void PushIndex(size_t index) { Push({nullptr, index}); }
  // Re-aims the step at `at` (pushed by the caller) at another member or element, so a container
  // pushes one step for all its entries.
  void SetMember(size_t at, std::string_view name) {
    path_[at] = {name.data() ? name.data() : "", name.size()};
  }
  void SetIndex(size_t at, size_t index) { path_[at] = {nullptr, index}; }
  void Pop(size_t previous_length) { depth_ = previous_length; }
  size_t path_length() const { return depth_; }
  std::string Path() const;

  // General mode: hands the recorded failure to the handler and clears it.
  void ReportFailure();

 private:
  struct Step {
    const char* name;  // null for a list index
    size_t value;      // the name's length, or the index
  };
  void Push(Step step) {
    if (depth_ == path_.size()) [[unlikely]]
      Grow();
    path_[depth_++] = step;
  }
  void Grow();
  ReadMode mode_;
  const MemberErrorHandler* on_error_;
  ReleasedValues* released_;
  std::vector<Step> path_;  // the first depth_ steps are in use
  size_t depth_ = 0;
  std::string failure_;
};

// ---- parsed text ------------------------------------------------------------------------------

// One parse event of a text parsed ahead of reading: a scalar, a member name, or the start or end
// of a container. Strings and numbers point into the parsed copy of the text.
struct Token {
  enum Kind : uint8_t { kNull, kFalse, kTrue, kNumber, kString, kKey, kObject, kArray, kEnd };
  Kind kind = kNull;
  uint32_t length = 0;  // of the text; a container's entry count
  uint32_t span = 1;    // tokens of this value up to and with its end
  const char* text = nullptr;
  std::string_view view() const { return {text, length}; }
  bool scalar() const { return kind < kKey; }
};

// A text parsed into tokens (without recursion), ready for the codecs. Wipes its copy of the text
// when done, since the text may be a decrypted store.
class ParsedText {
 public:
  ParsedText();
  ~ParsedText();
  ParsedText(const ParsedText&) = delete;
  ParsedText& operator=(const ParsedText&) = delete;
  const Token* root() const { return storage_->tokens.data(); }
  size_t size() const { return storage_->tokens.size(); }

  struct Storage {
    std::string buffer;
    std::vector<Token> tokens;
    bool in_use = false;
  };

 private:
  friend bool ParseText(std::string_view text, ParsedText& parsed, std::string& error);
  void Wipe();
  Storage* storage_;
  std::unique_ptr<Storage> own_;  // when the thread's storage is taken by an outer read
};

// Codec<T>: static bool Read(const Value&, T&, ReadContext&) and static void Write(JsonWriter&,
// const T&). Read leaves the target unchanged when it returns false, except that a record read in
// place keeps the members it could read. A codec may also have ReadNode(Node, T&, ReadContext&)
// for the parsed tokens (records, containers and the common scalars do); the others get a Value
// made from the tokens.
template <class T>
struct Codec;

template <class T>
concept Record = requires {
  T::JsonMembers();
};

// A named enumeration exposes its names through EnumEntries(E), found by argument-dependent lookup:
// a range of entries with `value` and `name`.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  { EnumEntries(e).begin()->name } -> std::convertible_to<std::string_view>;
};

template <class M>
concept MapLike = !Record<M> && requires(M m, typename M::key_type k, typename M::mapped_type v) {
  m.insert_or_assign(std::move(k), std::move(v));
  m.begin()->first;
  m.begin()->second;
};

// ---- values being read ------------------------------------------------------------------------

// The codecs of records and containers read either a DOM value or a parsed text through one of
// these two views; other codecs read a rapidjson::Value (for a parsed text, one made for them).
struct DomNode;
struct TokenNode;

namespace internal {
template <class CodecT, class T>
bool ReadToken(const Token* token, T& out, ReadContext& context);
// A scalar token as a rapidjson::Value (its text referenced, not copied; `scratch` may hold it).
void ScalarValue(const Token& token, Value& value, std::string& scratch);
// A container token and its contents as a document, for codecs that only read values.
void BuildDocument(const Token* token, rapidjson::Document& document);

// Reads a token through the codec's Value reader.
template <class CodecT, class T>
bool ReadAsValue(const Token* token, T& out, ReadContext& context) {
  if (token->scalar()) {
    Value value;
    std::string scratch;
    ScalarValue(*token, value, scratch);
    return CodecT::Read(value, out, context);
  }
  rapidjson::Document document;
  BuildDocument(token, document);
  return CodecT::Read(document, out, context);
}

// The value of a decimal text of at most 18 digits (so that it fits) after an optional '-'; false
// for any other.
inline bool ShortDecimal(std::string_view text, int64_t& out) {
  const char* at = text.data();
  const char* end = at + text.size();
  bool negative = at != end && *at == '-';
  if (negative) ++at;
  if (at == end || end - at > 18) return false;
  int64_t v = 0;
  for (; at != end; ++at) {
    unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
    if (digit > 9) return false;
    v = v * 10 + digit;
  }
  out = negative ? -v : v;
  return true;
}

// The value of an integer token of at most 18 digits; false for any other.
inline bool ShortInteger(const Token& token, int64_t& out) {
  return token.kind == Token::kNumber && ShortDecimal(token.view(), out);
}
}  // namespace internal

struct DomNode {
  const Value* value;
  bool IsNull() const { return value->IsNull(); }
  bool IsObject() const { return value->IsObject(); }
  bool IsArray() const { return value->IsArray(); }
  size_t Size() const { return value->IsArray() ? value->Size() : value->MemberCount(); }
  // f(index, element) for each element, stopping at the first false.
  template <class F>
  bool Elements(F&& f) const {
    for (rapidjson::SizeType i = 0; i < value->Size(); ++i) {
      if (!f(size_t{i}, DomNode{&(*value)[i]})) return false;
    }
    return true;
  }
  // f(name, value) for each member in text order, stopping at the first false.
  template <class F>
  bool Members(F&& f) const {
    for (auto it = value->MemberBegin(); it != value->MemberEnd(); ++it) {
      if (!f(std::string_view(it->name.GetString(), it->name.GetStringLength()),
             DomNode{&it->value})) {
        return false;
      }
    }
    return true;
  }
  template <class CodecT, class T>
  bool Read(T& out, ReadContext& context) const {
    return CodecT::Read(*value, out, context);
  }
};

struct TokenNode {
  const Token* token;
  bool IsNull() const { return token->kind == Token::kNull; }
  bool IsObject() const { return token->kind == Token::kObject; }
  bool IsArray() const { return token->kind == Token::kArray; }
  size_t Size() const { return token->length; }
  template <class F>
  bool Elements(F&& f) const {
    size_t i = 0;
    for (const Token* at = token + 1; at->kind != Token::kEnd; at += at->span) {
      if (!f(i++, TokenNode{at})) return false;
    }
    return true;
  }
  template <class F>
  bool Members(F&& f) const {
    for (const Token* at = token + 1; at->kind != Token::kEnd;) {
      const Token* value = at + 1;
      if (!f(at->view(), TokenNode{value})) return false;
      at = value + value->span;
    }
    return true;
  }
  template <class CodecT, class T>
  bool Read(T& out, ReadContext& context) const {
    return internal::ReadToken<CodecT>(token, out, context);
  }
};

template <class C, class T>
concept ReadsNodes = requires(T& out, ReadContext& context) {
  C::ReadNode(TokenNode{nullptr}, out, context);
};

// ---- member descriptors -----------------------------------------------------------------------

template <class C, class M, class CodecT = Codec<M>>
struct Field {
  std::string_view name;
  M C::*member;
  static constexpr bool kWritten = true;
  template <class Node>
  bool Read(C& object, Node value, ReadContext& context) const {
    return value.template Read<CodecT>(object.*member, context);
  }
  void Write(JsonWriter& writer, const C& object) const { CodecT::Write(writer, object.*member); }
};

// A member reached through functions: `set(C&, M)` on read, `get(const C&) -> M` on write. Without
// a getter the member is only read (a derived value an answer may carry).
template <class C, class M, class Get, class Set>
struct PropertyField {
  std::string_view name;
  Get get;
  Set set;
  static constexpr bool kWritten = !std::is_same_v<Get, std::nullptr_t>;
  template <class Node>
  bool Read(C& object, Node value, ReadContext& context) const {
    M decoded{};
    if (!value.template Read<Codec<M>>(decoded, context)) return false;
    set(object, std::move(decoded));
    return true;
  }
  void Write(JsonWriter& writer, const C& object) const {
    if constexpr (kWritten) Codec<M>::Write(writer, get(object));
  }
};

template <class C, class M>
constexpr Field<C, M> Member(std::string_view name, M C::*member) {
  return {name, member};
}

// A member decoded by a codec other than its type's own.
template <class CodecT, class C, class M>
constexpr Field<C, M, CodecT> MemberWith(std::string_view name, M C::*member) {
  return {name, member};
}

template <class M, class C, class Get, class Set>
constexpr PropertyField<C, M, Get, Set> Property(std::string_view name, Get get, Set set) {
  return {name, get, set};
}

template <class M, class C, class Set>
constexpr PropertyField<C, M, std::nullptr_t, Set> ReadOnlyProperty(std::string_view name,
                                                                    Set set) {
  return {name, nullptr, set};
}

// ---- scalars ----------------------------------------------------------------------------------

namespace internal {

bool ParseDouble(std::string_view text, double& out);
void WriteFloat(JsonWriter& writer, float value);
void WriteDouble(JsonWriter& writer, double value);
std::string NumberText(const Value& value);

template <class T>
constexpr std::string_view IntegerName() {
  if constexpr (std::is_same_v<T, int8_t>) return "a signed 8-bit integer";
  if constexpr (std::is_same_v<T, uint8_t>) return "an unsigned 8-bit integer";
  if constexpr (std::is_same_v<T, int16_t>) return "a signed 16-bit integer";
  if constexpr (std::is_same_v<T, uint16_t>) return "an unsigned 16-bit integer";
  if constexpr (std::is_same_v<T, int32_t>) return "a signed 32-bit integer";
  if constexpr (std::is_same_v<T, uint32_t>) return "an unsigned 32-bit integer";
  if constexpr (std::is_same_v<T, int64_t>) return "a signed 64-bit integer";
  if constexpr (std::is_same_v<T, uint64_t>) return "an unsigned 64-bit integer";
  return "an integer";
}

template <class T>
bool InRange(int64_t v) {
  if constexpr (std::is_signed_v<T>) {
    return v >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
           v <= static_cast<int64_t>(std::numeric_limits<T>::max());
  } else {
    return v >= 0 && static_cast<uint64_t>(v) <= std::numeric_limits<T>::max();
  }
}

// An integer from a JSON number; the general reader also takes an integral float and decimal text.
template <class T>
bool ReadInteger(const Value& value, T& out, ReadContext& context, bool accept_text) {
  if (value.IsInt64()) {
    int64_t v = value.GetInt64();
    if (!InRange<T>(v)) return context.Fail(IntegerName<T>());
    out = static_cast<T>(v);
    return true;
  }
  if (value.IsUint64()) {
    if constexpr (std::is_same_v<T, uint64_t>) {
      out = value.GetUint64();
      return true;
    }
    return context.Fail(IntegerName<T>());
  }
  if (value.IsDouble() && context.general()) {
    double d = value.GetDouble();
    if (d > -9.2e18 && d < 9.2e18 && d == static_cast<double>(static_cast<int64_t>(d))) {
      int64_t v = static_cast<int64_t>(d);
      if (InRange<T>(v)) {
        out = static_cast<T>(v);
        return true;
      }
    }
    return context.Fail(IntegerName<T>());
  }
  if (value.IsString() && accept_text) {
    std::optional<int64_t> v =
        engine::ParseDecimal<int64_t>({value.GetString(), value.GetStringLength()});
    if (v && InRange<T>(*v)) {
      out = static_cast<T>(*v);
      return true;
    }
  }
  return context.Fail(IntegerName<T>());
}

}  // namespace internal

template <>
struct Codec<bool> {
  static bool Read(const Value& value, bool& out, ReadContext& context);
  static void Write(JsonWriter& writer, bool value) { writer.Bool(value); }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Codec<T> {
  static bool Read(const Value& value, T& out, ReadContext& context) {
    return internal::ReadInteger(value, out, context, context.general());
  }
  static bool ReadNode(TokenNode value, T& out, ReadContext& context) {
    int64_t v = 0;
    if (!internal::ShortInteger(*value.token, v)) {
      return internal::ReadAsValue<Codec>(value.token, out, context);
    }
    if (!internal::InRange<T>(v)) return context.Fail(internal::IntegerName<T>());
    out = static_cast<T>(v);
    return true;
  }
  static void Write(JsonWriter& writer, T value) {
    if constexpr (std::is_signed_v<T>) {
      writer.Int64(static_cast<int64_t>(value));
    } else {
      writer.Uint64(static_cast<uint64_t>(value));
    }
  }
};

// An integer that may arrive as a number or as decimal text in either reader.
template <class T>
struct NumberOrDecimalText {
  static bool Read(const Value& value, T& out, ReadContext& context) {
    return internal::ReadInteger(value, out, context, true);
  }
  static void Write(JsonWriter& writer, T value) { Codec<T>::Write(writer, value); }
};

template <class T>
requires std::is_floating_point_v<T>
struct Codec<T> {
  static bool Read(const Value& value, T& out, ReadContext& context) {
    double d = 0;
    if (value.IsNumber()) {
      d = value.GetDouble();
    } else if (!(value.IsString() && context.general() &&
                 internal::ParseDouble({value.GetString(), value.GetStringLength()}, d))) {
      return context.Fail("a number");
    }
    if (!(d >= -static_cast<double>(std::numeric_limits<T>::max()) &&
          d <= static_cast<double>(std::numeric_limits<T>::max()))) {
      return context.Fail("a number in range");
    }
    out = static_cast<T>(d);
    return true;
  }
  static void Write(JsonWriter& writer, T value) {
    if constexpr (std::is_same_v<T, float>) {
      internal::WriteFloat(writer, value);
    } else {
      internal::WriteDouble(writer, static_cast<double>(value));
    }
  }
};

template <>
struct Codec<std::string> {
  static bool Read(const Value& value, std::string& out, ReadContext& context);
  static bool ReadNode(TokenNode value, std::string& out, ReadContext& context) {
    if (value.token->kind != Token::kString) {
      return internal::ReadAsValue<Codec>(value.token, out, context);
    }
    out.assign(value.token->text, value.token->length);
    return true;
  }
  static void Write(JsonWriter& writer, const std::string& value) {
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
  }
};

// Named enumerations read their number or their name (the general reader ignores case) and are
// written as numbers; other enumerations are numbers only.
template <class E>
requires std::is_enum_v<E>
struct Codec<E> {
  using Underlying = std::underlying_type_t<E>;
  static bool Read(const Value& value, E& out, ReadContext& context) {
    if constexpr (NamedEnum<E>) {
      if (value.IsString()) {
        std::string_view text(value.GetString(), value.GetStringLength());
        for (const auto& entry : EnumEntries(E{})) {
          if (context.general() ? EqualsIgnoreCase(entry.name, text) : entry.name == text) {
            out = static_cast<E>(entry.value);
            return true;
          }
        }
      }
    }
    Underlying number{};
    if (!internal::ReadInteger(value, number, context, context.general())) {
      return context.Fail(NamedEnum<E> ? "a name or number of the enumeration"
                                       : "a number of the enumeration");
    }
    out = static_cast<E>(number);
    return true;
  }
  static void Write(JsonWriter& writer, E value) {
    Codec<Underlying>::Write(writer, static_cast<Underlying>(value));
  }
};

// UTC time points in the round-trip form ("2024-03-01T10:00:00.0000000Z"); a text without zone is
// taken as UTC here (callers that need local time parse the text themselves).
template <>
struct Codec<std::chrono::system_clock::time_point> {
  static bool Read(const Value& value, std::chrono::system_clock::time_point& out,
                   ReadContext& context);
  static void Write(JsonWriter& writer, std::chrono::system_clock::time_point value);
};

// ---- containers -------------------------------------------------------------------------------

namespace internal {

// Stores a decoded container over the old one, whose contents go to the read's released values
// when it keeps them.
template <class T>
void Replace(T& out, T&& decoded, ReadContext& context) {
  if constexpr (requires { out.empty(); } && !std::is_same_v<T, std::string>) {
    if (context.released() && !out.empty()) {
      context.released()->push_back(std::make_shared<T>(std::move(out)));
    }
  }
  out = std::move(decoded);
}

}  // namespace internal

template <class T>
struct IsSharedRecord : std::false_type {};
template <class T>
struct IsSharedRecord<std::shared_ptr<T>> : std::bool_constant<Record<T>> {};

template <class T>
struct Codec<std::vector<T>> {
  static bool Read(const Value& value, std::vector<T>& out, ReadContext& context) {
    return ReadNode(DomNode{&value}, out, context);
  }
  template <class Node>
  static bool ReadNode(Node value, std::vector<T>& out, ReadContext& context) {
    if (!value.IsArray()) return context.Fail("a list");
    std::vector<T> decoded;
    decoded.reserve(value.Size());
    size_t mark = context.path_length();
    context.PushIndex(0);
    bool ok = value.Elements([&](size_t i, Node item) {
      context.SetIndex(mark, i);
      T element{};
      bool read = true;
      if constexpr (IsSharedRecord<T>::value) {
        // A null entry of a list of records reads as an empty record, so lists hold no holes.
        if (item.IsNull()) {
          element = std::make_shared<typename T::element_type>();
        } else {
          read = item.template Read<Codec<T>>(element, context);
        }
      } else {
        read = item.template Read<Codec<T>>(element, context);
      }
      if (!read) return false;  // the path still names the element
      decoded.push_back(std::move(element));
      return true;
    });
    if (!ok) return false;
    context.Pop(mark);
    internal::Replace(out, std::move(decoded), context);
    return true;
  }
  static void Write(JsonWriter& writer, const std::vector<T>& value) {
    writer.StartArray();
    for (const T& element : value) Codec<T>::Write(writer, element);
    writer.EndArray();
  }
};

// Shared values: a record is filled in place (created when absent); a container or scalar is
// decoded aside and then stored into the existing object, so other holders see the new contents.
// A null element of a list or map stays absent.
template <class T>
struct Codec<std::shared_ptr<T>> {
  static bool Read(const Value& value, std::shared_ptr<T>& out, ReadContext& context) {
    return ReadNode(DomNode{&value}, out, context);
  }
  template <class Node>
  static bool ReadNode(Node value, std::shared_ptr<T>& out, ReadContext& context) {
    if (value.IsNull()) {
      out = nullptr;
      return true;
    }
    if constexpr (Record<T>) {
      if (!value.IsObject()) return context.Fail("an object");
      if (!out) out = std::make_shared<T>();
      return value.template Read<Codec<T>>(*out, context);
    } else {
      T decoded{};
      if (!value.template Read<Codec<T>>(decoded, context)) return false;
      if (out) {
        internal::Replace(*out, std::move(decoded), context);
      } else {
        out = std::make_shared<T>(std::move(decoded));
      }
      return true;
    }
  }
  static void Write(JsonWriter& writer, const std::shared_ptr<T>& value) {
    if (value) {
      Codec<T>::Write(writer, *value);
    } else {
      writer.Null();
    }
  }
};

template <class T>
struct Codec<std::optional<T>> {
  static bool Read(const Value& value, std::optional<T>& out, ReadContext& context) {
    return ReadNode(DomNode{&value}, out, context);
  }
  template <class Node>
  static bool ReadNode(Node value, std::optional<T>& out, ReadContext& context) {
    if (value.IsNull()) {
      out.reset();
      return true;
    }
    T decoded{};
    if (!value.template Read<Codec<T>>(decoded, context)) return false;
    out = std::move(decoded);
    return true;
  }
  static void Write(JsonWriter& writer, const std::optional<T>& value) {
    if (value) {
      Codec<T>::Write(writer, *value);
    } else {
      writer.Null();
    }
  }
};

// Maps are JSON objects; number keys are member names written in decimal.
template <class M>
requires MapLike<M>
struct Codec<M> {
  using Key = typename M::key_type;
  using Mapped = typename M::mapped_type;
  static bool Read(const Value& value, M& out, ReadContext& context) {
    return ReadNode(DomNode{&value}, out, context);
  }
  template <class Node>
  static bool ReadNode(Node value, M& out, ReadContext& context) {
    if (!value.IsObject()) return context.Fail("an object of entries");
    M decoded;
    if constexpr (requires { decoded.reserve(size_t{}); }) decoded.reserve(value.Size());
    size_t mark = context.path_length();
    context.PushMember({});
    bool ok = value.Members([&](std::string_view name, Node item) {
      context.SetMember(mark, name);
      Key key{};
      if constexpr (std::is_same_v<Key, std::string>) {
        key = std::string(name);
      } else {
        int64_t number = 0;
        if (!internal::ShortDecimal(name, number)) {
          std::optional<int64_t> parsed = engine::ParseDecimal<int64_t>(name);
          if (!parsed) return context.Fail("decimal keys");
          number = *parsed;
        }
        if (!internal::InRange<Key>(number)) return context.Fail("decimal keys");
        key = static_cast<Key>(number);
      }
      Mapped mapped{};
      if (!item.template Read<Codec<Mapped>>(mapped, context)) return false;
      decoded.insert_or_assign(std::move(key), std::move(mapped));
      return true;
    });
    if (!ok) return false;
    context.Pop(mark);
    internal::Replace(out, std::move(decoded), context);
    return true;
  }
  static void Write(JsonWriter& writer, const M& value) {
    writer.StartObject();
    for (const auto& [key, mapped] : value) {
      if constexpr (std::is_same_v<Key, std::string>) {
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
      } else {
        std::string text = std::to_string(key);
        writer.Key(text.data(), static_cast<rapidjson::SizeType>(text.size()));
      }
      Codec<Mapped>::Write(writer, mapped);
    }
    writer.EndObject();
  }
};

// ---- records ----------------------------------------------------------------------------------

// A record's codec. Its functions are defined out of the class, so not inline: a record whose
// header declares them with QUILLORA_JSON_RECORD_CODEC(extern template, T) (the game's
// QUILLORA_JSON_EXTERN does) is compiled once, in the file that instantiates them, and not again in
// every file whose records hold it.
template <class T>
struct RecordCodec {
  static bool Read(const Value& value, T& out, ReadContext& context);
  template <class Node>
  static bool ReadNode(Node value, T& out, ReadContext& context);
  static void Write(JsonWriter& writer, const T& value);

 private:
  // Finds the member for a JSON name (exact first; the general reader then ignores case) and reads
  // it. An unknown name is skipped.
  template <class Node, class... Members>
  static bool ReadMember(T& out, std::string_view name, Node value, ReadContext& context,
                         const Members&... members) {
    bool handled = false;
    bool ok = true;
    auto try_member = [&](const auto& member, bool ignore_case) {
      if (handled) return;
      bool match = ignore_case ? EqualsIgnoreCase(member.name, name) : member.name == name;
      if (!match) return;
      handled = true;
      ok = member.Read(out, value, context);
    };
    (try_member(members, false), ...);
    if (context.general()) (try_member(members, true), ...);
    return ok;
  }
};

template <class T>
requires Record<T>
struct Codec<T> : RecordCodec<T> {
};

template <class T>
bool RecordCodec<T>::Read(const Value& value, T& out, ReadContext& context) {
  return ReadNode(DomNode{&value}, out, context);
}

template <class T>
template <class Node>
bool RecordCodec<T>::ReadNode(Node value, T& out, ReadContext& context) {
  if (!value.IsObject()) return context.Fail("an object");
  static constexpr auto kMembers = T::JsonMembers();
  size_t mark = context.path_length();
  context.PushMember({});
  bool ok = value.Members([&](std::string_view name, Node item) {
    if (item.IsNull()) return true;
    context.SetMember(mark, name);
    bool read = std::apply(
        [&](const auto&... member) { return ReadMember(out, name, item, context, member...); },
        kMembers);
    if (!read) {
      if (!context.general()) return false;  // the path still names the member
      context.ReportFailure();
      context.Pop(mark + 1);
    }
    return true;
  });
  if (ok) context.Pop(mark);
  return ok;
}

template <class T>
void RecordCodec<T>::Write(JsonWriter& writer, const T& value) {
  static constexpr auto kMembers = T::JsonMembers();
  writer.StartObject();
  std::apply(
      [&](const auto&... member) {
        (
            [&] {
              if constexpr (std::remove_cvref_t<decltype(member)>::kWritten) {
                writer.Key(member.name.data(),
                           static_cast<rapidjson::SizeType>(member.name.size()));
                member.Write(writer, value);
              }
            }(),
            ...);
      },
      kMembers);
  writer.EndObject();
}

// A record's codec, declared (kind `extern template`) in its header and defined (kind `template`)
// in one file; outside any namespace.
#define QUILLORA_JSON_RECORD_CODEC(kind, T)                                    \
  kind bool engine::json::RecordCodec<T>::Read(const engine::json::Value&, T&, \
                                               engine::json::ReadContext&);    \
  kind bool engine::json::RecordCodec<T>::ReadNode<engine::json::TokenNode>(   \
      engine::json::TokenNode, T&, engine::json::ReadContext&);                \
  kind bool engine::json::RecordCodec<T>::ReadNode<engine::json::DomNode>(     \
      engine::json::DomNode, T&, engine::json::ReadContext&);                  \
  kind void engine::json::RecordCodec<T>::Write(engine::json::JsonWriter&, const T&)

// ---- entry points -----------------------------------------------------------------------------

// The readers below parse into tokens (ParseText); this parses into a document for codecs that are
// given one. Parses the text without recursion (any nesting depth is safe); on failure returns
// false and sets
// `error` to a message without the text. Unpaired UTF-16 surrogate escapes read as U+FFFD, a zero
// mantissa with any exponent as 0, and a number beyond a double as its text, so that only the
// member holding it fails to read.
bool ParseDocument(std::string_view text, rapidjson::Document& document, std::string& error);

// Parses the text into tokens, with the same rules and messages as ParseDocument.
bool ParseText(std::string_view text, ParsedText& parsed, std::string& error);

namespace internal {

template <class CodecT, class T>
bool ReadToken(const Token* token, T& out, ReadContext& context) {
  if constexpr (ReadsNodes<CodecT, T>) {
    return CodecT::ReadNode(TokenNode{token}, out, context);
  } else {
    return ReadAsValue<CodecT>(token, out, context);
  }
}

}  // namespace internal

// General reader. Returns false (after one report) when the text is not JSON or its top value does
// not have the target's shape; member failures are reported one by one and do not fail the read.
// The whole text is parsed before anything is read, so a text that is not JSON changes nothing.
// With `released`, the lists and maps a read in place replaces are handed there, not freed.
template <class T>
bool ReadGeneral(std::string_view text, T& out, const MemberErrorHandler& on_error,
                 ReleasedValues* released = nullptr) {
  ParsedText parsed;
  std::string error;
  if (!ParseText(text, parsed, error)) {
    if (on_error) on_error(error);
    return false;
  }
  ReadContext context(ReadMode::kGeneral, &on_error, released);
  if (!internal::ReadToken<Codec<T>>(parsed.root(), out, context)) {
    context.ReportFailure();
    return false;
  }
  return true;
}

// Strict reader. Returns false with a message (no value quoted) on the first failure; `out` may
// then be partly filled, so read into a fresh value.
template <class T>
bool ReadStrict(std::string_view text, T& out, std::string* error = nullptr) {
  ParsedText parsed;
  std::string parse_error;
  if (!ParseText(text, parsed, parse_error)) {
    if (error) *error = parse_error;
    return false;
  }
  ReadContext context(ReadMode::kStrict, nullptr);
  if (!internal::ReadToken<Codec<T>>(parsed.root(), out, context)) {
    if (error) *error = context.failure();
    return false;
  }
  return true;
}

// Strict reader that throws JsonError.
template <class T>
T ParseStrict(std::string_view text) {
  T out{};
  std::string error;
  if (!ReadStrict(text, out, &error)) throw JsonError(error);
  return out;
}

template <class T>
std::string Write(const T& value) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  Codec<T>::Write(writer, value);
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace engine::json
