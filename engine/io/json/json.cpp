#include "engine/io/json/json.h"

#include <rapidjson/error/en.h>

#include <cmath>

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

bool ReadContext::Fail(std::string_view expected) {
  failure_ = "Could not read member '";
  failure_ += path_.empty() ? std::string_view("(root)") : std::string_view(path_);
  failure_ += "': expected ";
  failure_ += expected;
  failure_ += '.';
  return false;
}

void ReadContext::PushMember(std::string_view name) {
  if (!path_.empty()) path_ += '.';
  path_ += name;
}

void ReadContext::PushIndex(size_t index) {
  path_ += '[';
  path_ += std::to_string(index);
  path_ += ']';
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

bool ParseDecimal(std::string_view text, int64_t& out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;
  if (first == last) return false;
  auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last;
}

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

bool Parse(std::string_view text, rapidjson::Document& document, std::string& error) {
  static constexpr char kEmpty[] = "";
  document.Parse<rapidjson::kParseFullPrecisionFlag>(text.empty() ? kEmpty : text.data(),
                                                     text.size());
  if (!document.HasParseError()) return true;
  error = "Invalid JSON text at offset ";
  error += std::to_string(document.GetErrorOffset());
  error += ": ";
  error += rapidjson::GetParseError_En(document.GetParseError());
  return false;
}

}  // namespace internal

}  // namespace engine::json
