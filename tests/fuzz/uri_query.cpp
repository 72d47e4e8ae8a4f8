// Addresses and query texts: parse, normalise, percent-decode, read fields. A normalised address
// parses again and normalises to itself.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/io/uri.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLogs();
  auto text = fuzz::Text(data, size);
  (void)engine::ParseUri(text);
  if (std::optional<std::string> normal = engine::NormalizeUri(text)) {
    std::optional<std::string> again = engine::NormalizeUri(*normal);
    if (!again || *again != *normal) __builtin_trap();
  }
  engine::QueryFields fields = engine::ParseQuery(text);
  (void)engine::FormUrlEncode(fields);
  (void)engine::GetQueryValue(text, "apiToken");
  (void)engine::PercentDecode(text);
  if (std::optional<std::string> decoded = engine::PercentDecode(text, /*plus_is_space=*/true)) {
    std::optional<std::string> round = engine::PercentDecode(engine::PercentEncode(*decoded));
    if (!round || *round != *decoded) __builtin_trap();
  }
  return 0;
}
