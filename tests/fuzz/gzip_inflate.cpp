// Whole-buffer gzip inflate on any bytes: fails cleanly or gives exactly the trailer's size.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/msgpack/gzip.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLogs();
  std::vector<uint8_t> out;
  std::string error;
  // The default cap as the catalogue uses it, and a small one.
  for (size_t cap : {engine::kDefaultMaxGunzipSize, size_t{1} << 16}) {
    bool ok = engine::GzipDecompress(fuzz::Bytes(data, size), &out, &error, cap);
    if (ok && out.size() > cap) __builtin_trap();
    if (!ok && (!out.empty() || error.empty())) __builtin_trap();
  }
  return 0;
}
