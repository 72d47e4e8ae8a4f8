// A MessagePack writer for fixtures and the content generator. The plain calls pick the
// smallest encoding; the sized calls write exactly the encoding named, so a test can produce
// every form a reader must accept or reject.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine::msgpack {

class Writer {
 public:
  Writer() = default;
  explicit Writer(size_t reserve) { bytes_.reserve(reserve); }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }
  size_t size() const { return bytes_.size(); }
  void Clear() { bytes_.clear(); }

  // Smallest encoding.
  void WriteNil() { Byte(0xc0); }
  void WriteBool(bool value) { Byte(value ? 0xc3 : 0xc2); }
  void WriteInt(int64_t value);
  void WriteUint(uint64_t value);
  void WriteStr(std::string_view value);
  void WriteBin(std::span<const uint8_t> value);
  void WriteArrayHeader(uint32_t count);
  void WriteMapHeader(uint32_t count);
  void WriteExt(int8_t type, std::span<const uint8_t> data);

  // Exactly the named encoding.
  void WritePositiveFixint(uint8_t value) { Byte(value & 0x7f); }
  void WriteNegativeFixint(int8_t value) { Byte(static_cast<uint8_t>(value) | 0xe0); }
  void WriteUint8(uint8_t value);
  void WriteUint16(uint16_t value);
  void WriteUint32(uint32_t value);
  void WriteUint64(uint64_t value);
  void WriteInt8(int8_t value);
  void WriteInt16(int16_t value);
  void WriteInt32(int32_t value);
  void WriteInt64(int64_t value);
  void WriteFloat32(float value);
  void WriteFloat64(double value);
  void WriteFixStr(std::string_view value);  // at most 31 bytes
  void WriteStr8(std::string_view value);
  void WriteStr16(std::string_view value);
  void WriteStr32(std::string_view value);
  void WriteFixArray(uint8_t count) { Byte(0x90 | (count & 0x0f)); }
  void WriteArray16(uint16_t count);
  void WriteArray32(uint32_t count);
  void WriteFixMap(uint8_t count) { Byte(0x80 | (count & 0x0f)); }
  void WriteMap16(uint16_t count);
  void WriteMap32(uint32_t count);

  // Anything at all, wrong bytes included.
  void WriteRaw(std::span<const uint8_t> raw) {
    bytes_.insert(bytes_.end(), raw.begin(), raw.end());
  }
  void Byte(uint8_t byte) { bytes_.push_back(byte); }

 private:
  void Be16(uint16_t v);
  void Be32(uint32_t v);
  void Be64(uint64_t v);
  void Text(std::string_view value) { bytes_.insert(bytes_.end(), value.begin(), value.end()); }
  // The smallest of the 8/16/32-bit length forms whose lead bytes are given.
  void Length(size_t length, uint8_t code8, uint8_t code16, uint8_t code32);
  // Fix form (count in the lead byte's low nibble) up to 15, else the 16/32-bit form.
  void ContainerHeader(uint32_t count, uint8_t fix, uint8_t code16, uint8_t code32);

  std::vector<uint8_t> bytes_;
};

}  // namespace engine::msgpack
