/*
 * Reads the facts of a WAV header without decoding the samples, and writes 16-bit WAV files.
 * Reading walks the chunks in file order, takes the rates from the format chunk and finishes at
 * the first data chunk. Numbers are put together byte by byte, lowest first, so the host's byte
 * order and alignment do not matter.
 */
#include "engine/audio/wav.h"

#include <cstring>

namespace engine {
namespace {

// The caller must have checked that four bytes exist at this offset; nothing is checked here.
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t U16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

bool Tag(std::span<const uint8_t> b, size_t at, const char* tag) {
  return std::memcmp(b.data() + at, tag, 4) == 0;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::optional<WavInfo> ReadWavInfo(std::span<const uint8_t> bytes) {
  if (bytes.size() < 12 || !Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "WAVE")) return std::nullopt;
  WavInfo info;
  uint32_t byte_rate = 0;
  bool have_format = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = U32(bytes, at + 4);
    size_t body = at + 8;
    // Subtracting avoids the overflow that body + size could have. The loop condition guarantees
    // body is at most bytes.size(), so the difference cannot wrap.
    if (size > bytes.size() - body) {
      // A truncated data chunk still plays what is there.
      if (!Tag(bytes, at, "data")) return std::nullopt;
      size = static_cast<uint32_t>(bytes.size() - body);
    }
    if (Tag(bytes, at, "fmt ")) {
      if (size < 16) return std::nullopt;
      uint16_t format = U16(bytes, body);
      info.channels = U16(bytes, body + 2);
      info.sample_rate = static_cast<int>(U32(bytes, body + 4));
      byte_rate = U32(bytes, body + 8);
      info.bits_per_sample = U16(bytes, body + 14);
      // PCM, IEEE float, or the extensible header.
      if (format != 1 && format != 3 && format != 0xFFFE) return std::nullopt;
      // A sample rate beyond the int range came out negative from the cast and is refused here
      // too. A non-zero byte_rate keeps the division below defined.
      if (info.channels <= 0 || info.sample_rate <= 0 || byte_rate == 0) return std::nullopt;
      have_format = true;
    } else if (Tag(bytes, at, "data")) {
      // The length needs byte_rate, so the format chunk has to come first.
      if (!have_format) return std::nullopt;
      info.data_bytes = size;
      // 88200 data bytes at 44100 bytes per second give 2 seconds.
      info.length_seconds = static_cast<float>(static_cast<double>(size) / byte_rate);
      return info;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 6.
    at = body + size + (size & 1u);
  }
  return std::nullopt;
}

std::vector<uint8_t> EncodeWav(std::span<const int16_t> samples, int sample_rate, int channels) {
  uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own 8-byte tag and size field, so 36 of the 44 header bytes
  // count.
  Put32(out, 36 + data_bytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(channels));
  Put32(out, static_cast<uint32_t>(sample_rate));
  // Bytes per second, then bytes per sample frame: 44100 Hz stereo gives 176400 and 4.
  Put32(out, static_cast<uint32_t>(sample_rate * channels * 2));
  Put16(out, static_cast<uint16_t>(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, data_bytes);
  for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace engine
