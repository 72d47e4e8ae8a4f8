#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine {

struct WavInfo {
  int channels = 0;
  int sample_rate = 0;
  int bits_per_sample = 0;
  uint32_t data_bytes = 0;
  float length_seconds = 0;
};

// Reads the RIFF/WAVE header (format and data chunks); nullopt when the bytes
// are not a well-formed PCM WAV file.
std::optional<WavInfo> ReadWavInfo(std::span<const uint8_t> bytes);

// A 16-bit PCM WAV file of interleaved samples (placeholder sounds, tests).
std::vector<uint8_t> EncodeWav(std::span<const int16_t> samples, int sample_rate, int channels);

}  // namespace engine
