#include "engine/io/json/json.h"

#include <rapidjson/error/en.h>
#include <string.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "engine/io/json/date_time.h"

namespace engine::json {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string ReadContext::Path() const {
  std::string path;
  for (size_t i = 0; i < depth_; ++i) {
    const Step& step = path_[i];
    if (!step.name) {
      path += '[';
      path += std::to_string(step.value);
      path += ']';
    } else {
      if (!path.empty()) path += '.';
      path.append(step.name, step.value);
    }
  }
  return path;
}

void ReadContext::Grow() { path_.resize(path_.size() * 2); }

bool ReadContext::Fail(std::string_view expected) {
  std::string path = Path();
  failure_ = "Could not read member '";
  failure_ += path.empty() ? std::string_view("(root)") : std::string_view(path);
  failure_ += "': expected ";
  failure_ += expected;
  failure_ += '.';
  return false;
}

void ReadContext::ReportFailure() {
  if (failure_.empty()) return;
  if (on_error_ && *on_error_) (*on_error_)(failure_);
  failure_.clear();
}

bool Codec<bool>::Read(const Value& value, bool& out, ReadContext& context) {
  if (value.IsBool()) {
    out = value.GetBool();
    return true;
  }
  if (context.general()) {
    if (value.IsInt64() && (value.GetInt64() == 0 || value.GetInt64() == 1)) {
      out = value.GetInt64() == 1;
      return true;
    }
    if (value.IsString()) {
      std::string_view text(value.GetString(), value.GetStringLength());
      if (EqualsIgnoreCase(text, "true") || EqualsIgnoreCase(text, "false")) {
        out = EqualsIgnoreCase(text, "true");
        return true;
      }
    }
  }
  return context.Fail("true or false");
}

bool Codec<std::string>::Read(const Value& value, std::string& out, ReadContext& context) {
  if (value.IsString()) {
    out.assign(value.GetString(), value.GetStringLength());
    return true;
  }
  if (context.general() && value.IsNumber()) {
    out = internal::NumberText(value);
    return true;
  }
  return context.Fail("text");
}

bool Codec<std::chrono::system_clock::time_point>::Read(const Value& value,
                                                        std::chrono::system_clock::time_point& out,
                                                        ReadContext& context) {
  if (value.IsString()) {
    auto parsed = ParseRoundTripDate({value.GetString(), value.GetStringLength()}, 0);
    if (parsed) {
      out = *parsed;
      return true;
    }
  }
  return context.Fail("a date and time in round-trip form");
}

void Codec<std::chrono::system_clock::time_point>::Write(
    JsonWriter& writer, std::chrono::system_clock::time_point value) {
  std::string text = FormatRoundTripDate(value);
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

namespace internal {

bool ParseDouble(std::string_view text, double& out) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

void WriteFloat(JsonWriter& writer, float value) {
  if (!std::isfinite(value)) {
    writer.Null();
    return;
  }
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  writer.RawValue(buffer, static_cast<size_t>(ptr - buffer), rapidjson::kNumberType);
}

void WriteDouble(JsonWriter& writer, double value) {
  if (!std::isfinite(value)) {
    writer.Null();
    return;
  }
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  writer.RawValue(buffer, static_cast<size_t>(ptr - buffer), rapidjson::kNumberType);
}

std::string NumberText(const Value& value) {
  if (value.IsInt64()) return std::to_string(value.GetInt64());
  if (value.IsUint64()) return std::to_string(value.GetUint64());
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.GetDouble());
  return std::string(buffer, ptr);
}

}  // namespace internal

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The code unit of a backslash-u escape at `at`, or -1.
int EscapedUnit(std::string_view text, size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (size_t k = at + 2; k < at + 6; ++k) {
    int digit = HexDigit(text[k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool IsHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Copies the text on the first change; the parser then reads the copy.
class Rewriter {
 public:
  explicit Rewriter(std::string_view text) : text_(text) {}
  ~Rewriter() {
    // The text may be a decrypted store.
    if (!out_.empty()) explicit_bzero(out_.data(), out_.size());
  }
  void Replace(size_t begin, size_t end, std::string_view with) {
    changed_ = true;
    Append(text_.substr(copied_, begin - copied_));
    Append(with);
    copied_ = end;
  }
  std::string_view Result() {
    if (!changed_) return text_;
    Append(text_.substr(copied_));
    copied_ = text_.size();
    return out_;
  }

 private:
  // Grows by hand so that no copy is freed unwiped.
  void Append(std::string_view part) {
    if (out_.size() + part.size() > out_.capacity()) {
      std::string larger;
      larger.reserve(std::max((out_.size() + part.size()) * 2, text_.size() + 64));
      larger.append(out_);
      if (!out_.empty()) explicit_bzero(out_.data(), out_.size());
      out_.swap(larger);
    }
    out_.append(part);
  }

  std::string_view text_;
  std::string out_;
  size_t copied_ = 0;
  bool changed_ = false;
};

// Zero digits in a row from which a mantissa of only zeros is rewritten as 0.
constexpr size_t kLongZeroRun = 16;

// One number token (already known to start with '-' or a digit); returns its end. A zero mantissa
// with an exponent becomes 0 (the full-precision conversion gets these wrong or refuses them), and
// a number beyond a double becomes its text, so only its member fails to read.
size_t RewriteNumber(std::string_view text, size_t begin, Rewriter& rewriter) {
  size_t i = begin;
  if (text[i] == '-') ++i;
  size_t int_begin = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  size_t int_end = i;
  size_t frac_begin = i, frac_end = i;
  if (i < text.size() && text[i] == '.') {
    frac_begin = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    frac_end = i;
  }
  bool has_exponent = false;
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t digits = i;
    while (i < text.size() && IsDigit(text[i])) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == digits) return i;  // malformed: the parser reports it
    has_exponent = true;
    if (negative) exponent = -exponent;
  }
  size_t end = i;
  if (int_end == int_begin) return end;  // malformed: the parser reports it
  if (!has_exponent && end - begin < 300 &&
      (int_end - int_begin) + (frac_end - frac_begin) < kLongZeroRun)
    return end;

  // Decimal order of the first significant digit.
  std::optional<int64_t> order;
  for (size_t k = int_begin; k < int_end && !order; ++k) {
    if (text[k] != '0') order = static_cast<int64_t>(int_end - k) - 1;
  }
  for (size_t k = frac_begin; k < frac_end && !order; ++k) {
    if (text[k] != '0') order = -static_cast<int64_t>(k - frac_begin) - 1;
  }
  if (!order) {
    // A long run of zero digits sends the full-precision conversion down the same faulty path.
    if (has_exponent || (int_end - int_begin) + (frac_end - frac_begin) >= kLongZeroRun) {
      std::string zero = "0";
      zero.resize(end - begin, ' ');
      rewriter.Replace(begin, end, zero);
    }
    return end;
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
  if (ec == std::errc::result_out_of_range && *order + exponent >= 0) {
    std::string quoted = "\"";
    quoted.append(text.substr(begin, end - begin));
    quoted += '"';
    rewriter.Replace(begin, end, quoted);
  }
  return end;
}

// Mends what the parser would refuse or misread in a member that the reader can otherwise use:
// unpaired UTF-16 surrogate escapes become U+FFFD (same length), and numbers as above.
std::string_view MendText(std::string_view text, Rewriter& rewriter) {
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      ++i;
      while (i < text.size() && text[i] != '"') {
        if (text[i] != '\\') {
          ++i;
          continue;
        }
        int unit = EscapedUnit(text, i);
        if (unit < 0) {
          i += 2;
        } else if (IsHighSurrogate(unit) && IsLowSurrogate(EscapedUnit(text, i + 6))) {
          i += 12;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
          rewriter.Replace(i, i + 6, "\\ufffd");
          i += 6;
        } else {
          i += 6;
        }
      }
      ++i;
    } else if (c == '-' || IsDigit(c)) {
      i = RewriteNumber(text, i, rewriter);
    } else {
      ++i;
    }
  }
  return rewriter.Result();
}

// Whether the text may hold a surrogate escape or a zero mantissa with an exponent, found with
// memchr-speed searches so that most texts skip the token walk. Numbers beyond a double are left
// to the parser, which refuses them.
// Whether the text may hold a surrogate escape (the parser takes a lone low surrogate as is).
bool MayHoldSurrogate(std::string_view text) {
  for (size_t at = text.find("\\u"); at != std::string_view::npos; at = text.find("\\u", at + 2)) {
    if (at + 3 < text.size() && (text[at + 2] == 'd' || text[at + 2] == 'D') &&
        HexDigit(text[at + 3]) >= 8) {
      return true;
    }
  }
  return false;
}

bool MayNeedMending(std::string_view text) {
  if (MayHoldSurrogate(text)) return true;
  // An exponent after a zero digit, in what starts like a number token ("#a0e4" in a text does
  // not).
  auto exponent_of_zero = [&](size_t at) {
    if (text[at - 1] != '0' && text[at - 1] != '.') return false;
    if (at + 1 >= text.size() ||
        !(IsDigit(text[at + 1]) || text[at + 1] == '+' || text[at + 1] == '-')) {
      return false;
    }
    size_t start = at;
    while (start > 0 && (IsDigit(text[start - 1]) || text[start - 1] == '.')) --start;
    if (start > 0 && text[start - 1] == '-') --start;
    if (start == 0) return true;
    // Anything but a letter before it may start a number for the parser (it even skips a stray
    // byte-order-mark byte), so only a name-like run is left out.
    unsigned char before = static_cast<unsigned char>(text[start - 1]);
    return !(std::isalpha(before) || before == '_');
  };
  if (text.find(std::string_view("0000000000000000", kLongZeroRun)) != std::string_view::npos)
    return true;
  for (char e : {'e', 'E'}) {
    for (size_t at = text.find(e, 1); at != std::string_view::npos; at = text.find(e, at + 1)) {
      if (exponent_of_zero(at)) return true;
    }
  }
  return false;
}

// Records parse events as tokens; strings and numbers stay in the parsed buffer.
class TokenHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TokenHandler> {
 public:
  explicit TokenHandler(std::vector<Token>& tokens) : tokens_(tokens) {}
  bool Null() { return Add(Token::kNull); }
  bool Bool(bool b) { return Add(b ? Token::kTrue : Token::kFalse); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    return Add(Token::kNumber, text, length);
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    return Add(Token::kString, text, length);
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    return Add(Token::kKey, text, length);
  }
  bool StartObject() { return Open(Token::kObject); }
  bool EndObject(rapidjson::SizeType count) { return Close(count); }
  bool StartArray() { return Open(Token::kArray); }
  bool EndArray(rapidjson::SizeType count) { return Close(count); }

 private:
  bool Add(Token::Kind kind, const char* text = nullptr, uint32_t length = 0) {
    tokens_.push_back(Token{kind, length, 1, text});
    return true;
  }
  bool Open(Token::Kind kind) {
    open_.push_back(tokens_.size());
    return Add(kind);
  }
  bool Close(uint32_t count) {
    size_t at = open_.back();
    open_.pop_back();
    Add(Token::kEnd);
    tokens_[at].length = count;
    tokens_[at].span = static_cast<uint32_t>(tokens_.size() - at);
    return true;
  }

  std::vector<Token>& tokens_;
  std::vector<size_t> open_;
};

// Parses `buffer` in place into tokens.
rapidjson::ParseResult ParseTokens(std::string& buffer, std::vector<Token>& tokens) {
  // Byte-order-mark bytes at the start are skipped one by one, as the document parser does.
  size_t start = 0;
  for (unsigned char mark : {0xEFu, 0xBBu, 0xBFu}) {
    if (start < buffer.size() && static_cast<unsigned char>(buffer[start]) == mark) ++start;
  }
  // Iterative: nesting depth costs heap, not stack. Numbers are kept as text and converted by the
  // codec that reads them, exactly (from_chars), so the parser need not copy their digits.
  constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                              rapidjson::kParseNumbersAsStringsFlag;
  tokens.clear();
  tokens.reserve(buffer.size() / 6 + 4);
  TokenHandler handler(tokens);
  rapidjson::InsituStringStream stream(buffer.data() + start);
  rapidjson::Reader reader;
  rapidjson::ParseResult result = reader.Parse<kFlags>(stream, handler);
  if (result.IsError()) result.Set(result.Code(), result.Offset() + start);
  return result;
}

bool ParseAsIs(std::string_view text, rapidjson::Document& document) {
  static constexpr char kEmpty[] = "";
  // Iterative: nesting depth costs heap, not stack.
  constexpr unsigned kFlags = rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag;
  document.Parse<kFlags>(text.empty() ? kEmpty : text.data(), text.size());
  return !document.HasParseError();
}

}  // namespace

bool ParseDocument(std::string_view text, rapidjson::Document& document, std::string& error) {
  bool parsed = false;
  if (MayNeedMending(text)) {
    Rewriter rewriter(text);
    parsed = ParseAsIs(MendText(text, rewriter), document);
  } else {
    parsed = ParseAsIs(text, document);
    if (!parsed && document.GetParseError() == rapidjson::kParseErrorNumberTooBig) {
      Rewriter rewriter(text);
      parsed = ParseAsIs(MendText(text, rewriter), document);
    }
  }
  if (parsed) return true;
  error = "Invalid JSON text at offset ";
  error += std::to_string(document.GetErrorOffset());
  error += ": ";
  error += rapidjson::GetParseError_En(document.GetParseError());
  return false;
}

namespace {

// Storage kept past this size is given back rather than kept for the next read.
constexpr size_t kKeptBuffer = size_t{4} << 20;

ParsedText::Storage& ThreadStorage() {
  thread_local ParsedText::Storage storage;
  return storage;
}

}  // namespace

// Each thread reuses one buffer and token list, so a read allocates neither.
ParsedText::ParsedText() {
  Storage& shared = ThreadStorage();
  if (shared.in_use) {
    own_ = std::make_unique<Storage>();
    storage_ = own_.get();
  } else {
    storage_ = &shared;
  }
  storage_->in_use = true;
}

ParsedText::~ParsedText() {
  Wipe();
  storage_->in_use = false;
  if (storage_->buffer.capacity() > kKeptBuffer) std::string().swap(storage_->buffer);
  if (storage_->tokens.capacity() * sizeof(Token) > kKeptBuffer) {
    std::vector<Token>().swap(storage_->tokens);
  }
  storage_->tokens.clear();
}

// Wiped before it is freed or reused: the text may be a decrypted store.
void ParsedText::Wipe() {
  std::string& buffer = storage_->buffer;
  if (!buffer.empty()) explicit_bzero(buffer.data(), buffer.size());
  buffer.clear();
}

bool ParseText(std::string_view text, ParsedText& parsed, std::string& error) {
  auto parse = [&](std::string_view source) {
    parsed.Wipe();
    // Grown by hand so that no copy is freed unwiped.
    std::string& buffer = parsed.storage_->buffer;
    if (buffer.capacity() < source.size()) std::string().swap(buffer);
    buffer.assign(source);
    return ParseTokens(buffer, parsed.storage_->tokens);
  };
  // Numbers reach the codecs as text and are converted exactly, so a number needs mending only
  // where the parser refuses it; surrogates are looked for first, since the parser takes a lone
  // low one as it is.
  rapidjson::ParseResult result;
  if (MayHoldSurrogate(text)) {
    Rewriter rewriter(text);
    result = parse(MendText(text, rewriter));
  } else {
    result = parse(text);
    if (result.IsError()) {
      Rewriter rewriter(text);
      std::string_view mended = MendText(text, rewriter);
      if (mended.data() != text.data()) result = parse(mended);
    }
  }
  if (!result.IsError()) return true;
  parsed.storage_->tokens.clear();
  error = "Invalid JSON text at offset ";
  error += std::to_string(result.Offset());
  error += ": ";
  error += rapidjson::GetParseError_En(result.Code());
  return false;
}

namespace internal {

void ScalarValue(const Token& token, Value& value, std::string& scratch) {
  switch (token.kind) {
    case Token::kFalse:
      value.SetBool(false);
      return;
    case Token::kTrue:
      value.SetBool(true);
      return;
    case Token::kString:
    case Token::kKey:
      value.SetString(rapidjson::StringRef(token.text, token.length));
      return;
    case Token::kNumber:
      break;
    default:
      value.SetNull();
      return;
  }
  // The parser's own kinds: an integer is signed when negative and fits 64 bits, else unsigned
  // when it fits, else a double.
  std::string_view text = token.view();
  bool negative = !text.empty() && text[0] == '-';
  bool integral = std::none_of(text.begin(), text.end(),
                               [](char c) { return c == '.' || c == 'e' || c == 'E'; });
  if (integral) {
    uint64_t magnitude = 0;
    bool fits = true;
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
      uint64_t digit = static_cast<uint64_t>(text[i] - '0');
      if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
        fits = false;
        break;
      }
      magnitude = magnitude * 10 + digit;
    }
    if (fits && !negative) {
      value.SetUint64(magnitude);
      return;
    }
    if (fits && magnitude <= uint64_t{1} << 63) {
      value.SetInt64(static_cast<int64_t>(0 - magnitude));
      return;
    }
  }
  double d = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  auto exponent =
      std::find_if(text.begin(), text.end(), [](char c) { return c == 'e' || c == 'E'; });
  if (ec == std::errc::result_out_of_range) {
    // Beyond a double it is its text, as a mended text would give; below the smallest, zero.
    bool tiny = exponent != text.end() && exponent + 1 != text.end() && exponent[1] == '-';
    if (!tiny) {
      scratch.assign(text);
      value.SetString(rapidjson::StringRef(scratch.data(), scratch.size()));
      return;
    }
    d = 0;
  }
  // A zero written with an exponent or a long run of zeros reads as 0, as a mended text does.
  if (d == 0 && (exponent != text.end() || text.size() >= kLongZeroRun)) d = 0;
  value.SetDouble(d);
}

void BuildDocument(const Token* token, rapidjson::Document& document) {
  auto generate = [token](rapidjson::Document& handler) {
    std::string scratch;
    std::vector<const Token*> open;  // the starts of the containers not yet ended
    const Token* end = token + token->span;
    for (const Token* at = token; at != end; ++at) {
      switch (at->kind) {
        case Token::kObject:
          open.push_back(at);
          handler.StartObject();
          break;
        case Token::kArray:
          open.push_back(at);
          handler.StartArray();
          break;
        case Token::kKey:
          handler.Key(at->text, at->length, true);
          break;
        case Token::kEnd: {
          const Token* start = open.back();
          open.pop_back();
          if (start->kind == Token::kObject) {
            handler.EndObject(start->length);
          } else {
            handler.EndArray(start->length);
          }
          break;
        }
        default: {
          Value value;
          ScalarValue(*at, value, scratch);
          if (value.IsString()) {
            handler.String(value.GetString(), value.GetStringLength(), true);
          } else if (value.IsBool()) {
            handler.Bool(value.GetBool());
          } else if (value.IsNull()) {
            handler.Null();
          } else if (value.IsUint64()) {
            handler.Uint64(value.GetUint64());
          } else if (value.IsInt64()) {
            handler.Int64(value.GetInt64());
          } else {
            handler.Double(value.GetDouble());
          }
        }
      }
    }
    return true;
  };
  document.Populate(generate);
}

}  // namespace internal

}  // namespace engine::json
