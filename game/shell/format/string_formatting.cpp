/*
 * Builds display text from words and durations, and splits a link's query into unescaped
 * name-value pairs. The functions keep no state: the time span is written in the plural first and
 * then passed through Singular once per unit, and each query piece is cut out before Unescape sees
 * it.
 */
#include "game/shell/format/string_formatting.h"

#include <cstdint>

namespace game::shell {
namespace {

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      // "%2B" is 2 * 16 + 11 = 43, a literal "+"; it goes straight to the output, so it is not
      // turned into a blank.
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// "1 Seconds" -> "1 Second" where the rule applies: at the start, or after a blank at the end.
std::string Singular(std::string text, std::string_view plural, bool also_at_end) {
  std::string_view view = text;
  // Without this test the search below would find "1 Seconds" inside "11 Seconds" and write "11
  // Second".
  bool applies =
      view.starts_with(plural) || (also_at_end && view.ends_with(" " + std::string(plural)));
  if (!applies) return text;
  std::string singular(plural.substr(0, plural.size() - 1));
  for (size_t at = text.find(plural); at != std::string::npos;
       at = text.find(plural, at + singular.size())) {
    text.replace(at, plural.size(), singular);
  }
  return text;
}

}  // namespace

std::string StringFormatting::UppercaseWords(std::string_view text) {
  std::string out(text);
  if (!out.empty()) out[0] = Upper(out[0]);
  // Written as i + 1 < size() because size() - 1 would wrap around on empty text; it also keeps a
  // blank at the very end from reaching past the text.
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] == ' ') out[i + 1] = Upper(out[i + 1]);
  }
  return out;
}

std::string StringFormatting::GetReadableTimeSpan(std::chrono::milliseconds span) {
  int64_t ms = span.count();
  std::string text;
  // Totals decide the unit, the component of that unit is written (both truncated toward 0).
  if (ms < 60'000) {
    text = std::to_string((ms / 1000) % 60) + " Seconds";
  } else if (ms < 3'600'000) {
    // 90,000 ms is 90 s in total, so it lands here and gives 1, which Singular turns into "1
    // Minute".
    text = std::to_string((ms / 60'000) % 60) + " Minutes";
  } else if (ms < 86'400'000) {
    text = std::to_string((ms / 3'600'000) % 24) + " Hours";
  } else {
    text = std::to_string(ms / 86'400'000) + " Days";
  }
  text = Singular(std::move(text), "1 Seconds", true);
  text = Singular(std::move(text), "1 Minutes", true);
  text = Singular(std::move(text), "1 Hours", true);
  return Singular(std::move(text), "1 Days", false);
}

QueryPairs StringFormatting::ParseQueryString(std::string_view query, TextEncoding) {
  QueryPairs pairs;
  if (query.empty()) return pairs;
  size_t start = 0;
  if (query[0] == '?') {
    start = 1;
    if (query.size() == 1) return pairs;
  }
  while (true) {
    size_t amp = query.find('&', start);
    size_t end = amp == std::string_view::npos ? query.size() : amp;
    std::string_view pair = query.substr(start, end - start);
    // The cut is at the first "=", so "a=b=c" gives "a" and "b=c". Cutting before unescaping keeps
    // an escaped "&" or "=" as part of the text.
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      pairs.emplace_back(std::nullopt, Unescape(pair));
    } else {
      pairs.emplace_back(Unescape(pair.substr(0, eq)), Unescape(pair.substr(eq + 1)));
    }
    // The end is tested after the pair is stored, so "a=1&" also yields a last pair with no name
    // and an empty value.
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return pairs;
}

}  // namespace game::shell
