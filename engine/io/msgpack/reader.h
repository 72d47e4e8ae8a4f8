// A MessagePack pull reader over one in-memory buffer. Every read is bounds-checked, and a
// container's element count is checked against the bytes left before anyone allocates for it.
// The first error sticks: later reads fail at once and the error keeps its offset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::msgpack {

enum class ErrorCode : uint8_t {
  kNone,
  kTruncated,     // the value runs past the end of the buffer
  kWrongType,     // an encoding the read does not accept
  kOutOfRange,    // a number outside the read's range
  kTooDeep,       // nesting beyond the reader's limit
  kInvalidByte,   // 0xc1, which no value starts with
  kTrailingData,  // bytes after the one value a body holds
  kDuplicateKey,  // reported by decoders built on the reader
  kInvalidValue,  // reported by decoders built on the reader
};

std::string_view ErrorCodeName(ErrorCode code);

enum class ValueType : uint8_t {
  kEnd,  // no bytes left
  kNil,
  kBool,
  kInt,
  kFloat32,
  kFloat64,
  kStr,
  kBin,
  kArray,
  kMap,
  kExt,
  kInvalid,
};

// Tells a reader's reads what kind of value a byte starts.
ValueType TypeOfLeadByte(uint8_t byte);

class Reader {
 public:
  static constexpr uint32_t kDefaultMaxDepth = 64;
  static constexpr uint32_t kMaxSupportedDepth = 256;

  explicit Reader(std::span<const uint8_t> data, uint32_t max_depth = kDefaultMaxDepth)
      : begin_(data.data()),
        cur_(data.data()),
        end_(data.data() + data.size()),
        max_depth_(max_depth < kMaxSupportedDepth ? max_depth : kMaxSupportedDepth) {}
  explicit Reader(std::string_view data, uint32_t max_depth = kDefaultMaxDepth)
      : Reader(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()),
               max_depth) {}

  // The reader only views the bytes: a temporary buffer would dangle.
  Reader(std::vector<uint8_t>&&, uint32_t = kDefaultMaxDepth) = delete;
  Reader(std::string&&, uint32_t = kDefaultMaxDepth) = delete;

  bool ok() const { return error_ == ErrorCode::kNone; }
  ErrorCode error() const { return error_; }
  size_t error_offset() const { return error_offset_; }
  // "wrong type at byte 12" and the like; empty while ok.
  std::string ErrorText() const;

  size_t position() const { return static_cast<size_t>(cur_ - begin_); }
  size_t remaining() const { return static_cast<size_t>(end_ - cur_); }
  bool at_end() const { return cur_ == end_; }

  // Fails the reader (decoders use it for their own rules); the first error wins.
  bool Fail(ErrorCode code) { return FailAt(code, position()); }
  bool FailAt(ErrorCode code, size_t offset);
  // Fails with kTrailingData unless every byte was read.
  bool ExpectEnd();

  ValueType PeekType() const {
    if (!ok() || cur_ == end_) return ValueType::kEnd;
    return TypeOfLeadByte(*cur_);
  }
  bool NextIsNil() const { return ok() && cur_ != end_ && *cur_ == 0xc0; }
  // Consumes a nil when one stands next.
  bool TryReadNil() {
    if (!NextIsNil()) return false;
    ++cur_;
    return true;
  }
  bool ReadNil();

  // true (0xc3) or false (0xc2) only.
  bool ReadBool(bool* value);

  // Any integer encoding; the value must lie in the target's range.
  bool ReadInt64(int64_t* value);
  bool ReadUint64(uint64_t* value);
  // The one-byte forms are read inline; the rest out of line.
  bool ReadInt32(int32_t* value) {
    if (Fast()) {
      uint8_t b = *cur_;
      if (b <= 0x7f) {
        *value = b;
        ++cur_;
        return true;
      }
      size_t left = static_cast<size_t>(end_ - cur_);
      if (b == 0xcd && left >= 3) {
        ++cur_;
        *value = U16();
        return true;
      }
      if (b == 0xcc && left >= 2) {
        ++cur_;
        *value = U8();
        return true;
      }
      if (b == 0xce && left >= 5 && cur_[1] < 0x80) {
        ++cur_;
        *value = static_cast<int32_t>(U32());
        return true;
      }
    }
    return ReadInt32Slow(value);
  }
  bool ReadUint32(uint32_t* value) {
    if (Fast() && *cur_ <= 0x7f) {
      *value = *cur_++;
      return true;
    }
    return ReadUint32Slow(value);
  }
  bool ReadUint16(uint16_t* value) {
    if (Fast() && *cur_ <= 0x7f) {
      *value = *cur_++;
      return true;
    }
    return ReadUint16Slow(value);
  }

  // float 32, float 64 (narrowed) or any integer (converted).
  bool ReadFloat32(float* value) {
    if (Fast() && *cur_ == 0xca && end_ - cur_ >= 5) {
      ++cur_;
      uint32_t raw = U32();
      std::memcpy(value, &raw, sizeof raw);
      return true;
    }
    return ReadFloat32Slow(value);
  }
  bool ReadFloat64(double* value);

  // str 8/16/32 or fixstr; the view points into the buffer.
  bool ReadStr(std::string_view* value) {
    if (Fast() && (*cur_ & 0xe0) == 0xa0) {
      size_t length = *cur_ & 0x1fu;
      if (static_cast<size_t>(end_ - cur_) > length) {
        *value = std::string_view(reinterpret_cast<const char*>(cur_ + 1), length);
        cur_ += 1 + length;
        return true;
      }
    }
    return ReadStrSlow(value);
  }
  // As ReadStr, or nil (sets *is_nil).
  bool ReadStrOrNil(std::string_view* value, bool* is_nil) {
    *is_nil = TryReadNil();
    if (*is_nil) {
      *value = {};
      return true;
    }
    return ReadStr(value);
  }
  bool ReadBin(std::span<const uint8_t>* value);
  bool ReadExt(int8_t* type, std::span<const uint8_t>* data);

  // Counts are checked against the bytes left: an array needs a byte per element, a map two
  // per entry.
  bool ReadArrayHeader(uint32_t* count) {
    if (Fast() && (*cur_ & 0xf0) == 0x90) {
      uint32_t n = *cur_ & 0x0fu;
      if (static_cast<size_t>(end_ - cur_) > n) {
        ++cur_;
        *count = n;
        return true;
      }
    }
    return ReadContainerHeader(false, count);
  }
  bool ReadMapHeader(uint32_t* count);
  bool ReadArrayHeaderOrNil(uint32_t* count, bool* is_nil) {
    *is_nil = TryReadNil();
    if (*is_nil) {
      *count = 0;
      return true;
    }
    return ReadArrayHeader(count);
  }
  bool ReadMapHeaderOrNil(uint32_t* count, bool* is_nil);

  // Skips one whole value, containers with everything in them, up to the nesting limit.
  bool Skip();

 private:
  bool Fast() const { return error_ == ErrorCode::kNone && cur_ != end_; }
  bool ReadInt32Slow(int32_t* value);
  bool ReadUint32Slow(uint32_t* value);
  bool ReadUint16Slow(uint16_t* value);
  bool ReadFloat32Slow(float* value);
  bool ReadStrSlow(std::string_view* value);
  // An integer of any encoding: `bits` is the value, `negative` says it is an int64 below 0.
  bool ReadInteger(uint64_t* bits, bool* negative);
  // Any integer encoding, range-checked against T.
  template <class T>
  bool ReadIntegerAs(T* value);
  // A float or integer encoding, converted to T.
  template <class T>
  bool ReadFloatAs(T* value);
  bool Need(size_t n) {
    if (static_cast<size_t>(end_ - cur_) >= n) return true;
    return FailAt(ErrorCode::kTruncated, position());
  }
  uint8_t U8() { return *cur_++; }
  uint16_t U16() {
    uint16_t v = static_cast<uint16_t>((uint16_t{cur_[0]} << 8) | cur_[1]);
    cur_ += 2;
    return v;
  }
  uint32_t U32() {
    uint32_t v = (uint32_t{cur_[0]} << 24) | (uint32_t{cur_[1]} << 16) | (uint32_t{cur_[2]} << 8) |
                 uint32_t{cur_[3]};
    cur_ += 4;
    return v;
  }
  uint64_t U64() {
    uint64_t hi = U32();
    uint64_t lo = U32();
    return (hi << 32) | lo;
  }
  bool ReadLength(uint8_t lead, uint8_t fix_base, uint8_t fix_mask, uint8_t code8, uint8_t code16,
                  uint8_t code32, uint32_t* length);
  bool ReadContainerHeader(bool map, uint32_t* count);
  // A length (as ReadLength) and that many bytes after it, viewed in place.
  bool ReadSized(uint8_t fix_base, uint8_t fix_mask, uint8_t code8, uint8_t code16, uint8_t code32,
                 std::span<const uint8_t>* bytes);

  const uint8_t* begin_;
  const uint8_t* cur_;
  const uint8_t* end_;
  uint32_t max_depth_;
  ErrorCode error_ = ErrorCode::kNone;
  size_t error_offset_ = 0;
};

}  // namespace engine::msgpack
