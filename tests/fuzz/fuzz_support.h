// Shared by the fuzz targets: quiet logs, and the input as bytes or text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/log.h"

namespace fuzz {

// Every target logs what it refuses; printing that would slow the run to a crawl.
inline void QuietLogs() {
  static const bool kDone = [] {
    engine::SetLogSink([](engine::LogLevel, std::string_view) {});
    return true;
  }();
  (void)kDone;
}

inline std::span<const uint8_t> Bytes(const uint8_t* data, size_t size) { return {data, size}; }
inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
