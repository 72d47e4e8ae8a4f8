/*
 * Decodes MessagePack from a byte buffer through a cursor that only moves forward. A typed read
 * looks at the lead byte, checks that the bytes it needs are present, then moves past them and
 * stores the value. The first failure is kept with its offset and makes the later reads return
 * false, so a caller can run a series of reads and check once at the end. Strings, binary and
 * extension data come back as views into the input, which must outlive them. Containers are read
 * as a header followed by their elements, or stepped over whole by Skip.
 */
#include "engine/io/msgpack/reader.h"

#include <type_traits>

namespace engine::msgpack {

std::string_view ErrorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::kNone:
      return "no error";
    case ErrorCode::kTruncated:
      return "truncated value";
    case ErrorCode::kWrongType:
      return "wrong type";
    case ErrorCode::kOutOfRange:
      return "number out of range";
    case ErrorCode::kTooDeep:
      return "nesting too deep";
    case ErrorCode::kInvalidByte:
      return "invalid byte";
    case ErrorCode::kTrailingData:
      return "data after the value";
    case ErrorCode::kDuplicateKey:
      return "duplicate key";
    case ErrorCode::kInvalidValue:
      return "invalid value";
  }
  return "unknown error";
}

// Classifies a value by its lead byte alone, without checking that the rest of it is present.
ValueType TypeOfLeadByte(uint8_t b) {
  if (b <= 0x7f || b >= 0xe0) return ValueType::kInt;
  // The order of these tests matters: the first line leaves 0x80 to 0xdf, so each test needs only
  // an upper bound. 0x93 is past 0x8f but not 0x9f, hence an array.
  if (b <= 0x8f) return ValueType::kMap;
  if (b <= 0x9f) return ValueType::kArray;
  if (b <= 0xbf) return ValueType::kStr;
  switch (b) {
    case 0xc0:
      return ValueType::kNil;
    case 0xc2:
    case 0xc3:
      return ValueType::kBool;
    case 0xc4:
    case 0xc5:
    case 0xc6:
      return ValueType::kBin;
    case 0xc7:
    case 0xc8:
    case 0xc9:
    case 0xd4:
    case 0xd5:
    case 0xd6:
    case 0xd7:
    case 0xd8:
      return ValueType::kExt;
    case 0xca:
      return ValueType::kFloat32;
    case 0xcb:
      return ValueType::kFloat64;
    case 0xcc:
    case 0xcd:
    case 0xce:
    case 0xcf:
    case 0xd0:
    case 0xd1:
    case 0xd2:
    case 0xd3:
      return ValueType::kInt;
    case 0xd9:
    case 0xda:
    case 0xdb:
      return ValueType::kStr;
    case 0xdc:
    case 0xdd:
      return ValueType::kArray;
    case 0xde:
    case 0xdf:
      return ValueType::kMap;
    default:
      return ValueType::kInvalid;  // 0xc1
  }
}

// Gives for example "wrong type at byte 12", or an empty string while no read has failed.
std::string Reader::ErrorText() const {
  if (ok()) return {};
  std::string text(ErrorCodeName(error_));
  text += " at byte ";
  text += std::to_string(error_offset_);
  return text;
}

// Keeps only the first error, as later ones may just follow from it. Returns false so that callers
// can fail and return in one statement.
bool Reader::FailAt(ErrorCode code, size_t offset) {
  if (error_ == ErrorCode::kNone) {
    error_ = code;
    error_offset_ = offset;
  }
  return false;
}

// To be called after the last value: the reads themselves do not mind bytes that follow, so this
// is what catches them.
bool Reader::ExpectEnd() {
  if (!ok()) return false;
  if (cur_ != end_) return Fail(ErrorCode::kTrailingData);
  return true;
}

bool Reader::ReadNil() {
  if (!ok()) return false;
  if (!Need(1)) return false;
  // On a mismatch the cursor stays on the lead byte.
  if (*cur_ != 0xc0) return Fail(ErrorCode::kWrongType);
  ++cur_;
  return true;
}

bool Reader::ReadBool(bool* value) {
  if (!ok() || !Need(1)) return false;
  uint8_t b = *cur_;
  if (b != 0xc2 && b != 0xc3) return Fail(ErrorCode::kWrongType);
  ++cur_;
  *value = b == 0xc3;
  return true;
}

// Returns the value as 64 raw bits plus a sign, since no single 64-bit type holds both -1 and 2^64
// - 1. Callers narrow it and check the range.
bool Reader::ReadInteger(uint64_t* bits, bool* negative) {
  if (!ok() || !Need(1)) return false;
  uint8_t b = *cur_;
  if (b <= 0x7f) {
    ++cur_;
    *bits = b;
    *negative = false;
    return true;
  }
  // The lead byte is itself the number in two's complement: 0xff is -1 and 0xe0 is -32. Widening
  // through int8_t fills the upper bits with the sign.
  if (b >= 0xe0) {
    ++cur_;
    *bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(b)));
    *negative = true;
    return true;
  }
  size_t start = position();
  int64_t s = 0;
  switch (b) {
    case 0xcc:
      // The count passed to Need includes the lead byte, so it must be checked before the cursor
      // moves.
      if (!Need(2)) return false;
      ++cur_;
      *bits = U8();
      *negative = false;
      return true;
    case 0xcd:
      if (!Need(3)) return false;
      ++cur_;
      *bits = U16();
      *negative = false;
      return true;
    case 0xce:
      if (!Need(5)) return false;
      ++cur_;
      *bits = U32();
      *negative = false;
      return true;
    case 0xcf:
      if (!Need(9)) return false;
      ++cur_;
      *bits = U64();
      *negative = false;
      return true;
    // The signed formats are sign-extended through the type of their own width: payload 0x80
    // becomes -128, not 128. They may also hold a value that is not negative, such as d0 05, which
    // is then reported as plain 5 and can be read as unsigned.
    case 0xd0:
      if (!Need(2)) return false;
      ++cur_;
      s = static_cast<int8_t>(U8());
      break;
    case 0xd1:
      if (!Need(3)) return false;
      ++cur_;
      s = static_cast<int16_t>(U16());
      break;
    case 0xd2:
      if (!Need(5)) return false;
      ++cur_;
      s = static_cast<int32_t>(U32());
      break;
    case 0xd3:
      if (!Need(9)) return false;
      ++cur_;
      s = static_cast<int64_t>(U64());
      break;
    default:
      return FailAt(ErrorCode::kWrongType, start);
  }
  *bits = static_cast<uint64_t>(s);
  *negative = s < 0;
  return true;
}

// Accepts an integer in whatever width it was encoded, as long as the value fits T: cd 00 05 reads
// as 5 into any of the types below. The offset is saved first because ReadInteger moves the
// cursor, and a range error should point at the lead byte.
template <class T>
bool Reader::ReadIntegerAs(T* value) {
  size_t start = position();
  uint64_t bits;
  bool negative;
  if (!ReadInteger(&bits, &negative)) return false;
  if (negative) {
    if constexpr (std::is_unsigned_v<T>) {
      return FailAt(ErrorCode::kOutOfRange, start);
    } else {
      int64_t s = static_cast<int64_t>(bits);
      // An int64_t needs no lower check, as the bits came from one.
      if constexpr (sizeof(T) < sizeof(int64_t)) {
        if (s < std::numeric_limits<T>::min()) return FailAt(ErrorCode::kOutOfRange, start);
      }
      *value = static_cast<T>(s);
      return true;
    }
  }
  // Each uint64_t value fits itself. For the other types the maximum is compared unsigned, so
  // 70000 fails for uint16_t and 2^63 fails for int64_t.
  if constexpr (!std::is_same_v<T, uint64_t>) {
    if (bits > static_cast<uint64_t>(std::numeric_limits<T>::max())) {
      return FailAt(ErrorCode::kOutOfRange, start);
    }
  }
  *value = static_cast<T>(bits);
  return true;
}

bool Reader::ReadInt64(int64_t* value) { return ReadIntegerAs(value); }
bool Reader::ReadUint64(uint64_t* value) { return ReadIntegerAs(value); }
bool Reader::ReadInt32Slow(int32_t* value) { return ReadIntegerAs(value); }
bool Reader::ReadUint32Slow(uint32_t* value) { return ReadIntegerAs(value); }
bool Reader::ReadUint16Slow(uint16_t* value) { return ReadIntegerAs(value); }

// Takes either float width and also integers, since a writer may store 1.0 as 1. The conversion
// can round: 16777217 read into a float becomes 16777216.
template <class T>
bool Reader::ReadFloatAs(T* value) {
  if (!ok() || !Need(1)) return false;
  uint8_t b = *cur_;
  if (b == 0xca) {
    if (!Need(5)) return false;
    ++cur_;
    uint32_t raw = U32();
    float f;
    // Copies the bit pattern rather than converting the number: 0x3f800000 becomes 1.0.
    std::memcpy(&f, &raw, sizeof f);
    *value = static_cast<T>(f);
    return true;
  }
  if (b == 0xcb) {
    if (!Need(9)) return false;
    ++cur_;
    uint64_t raw = U64();
    double d;
    std::memcpy(&d, &raw, sizeof d);
    *value = static_cast<T>(d);
    return true;
  }
  // The sign picks the conversion; the bits of -1 taken as unsigned would give about 1.8e19.
  uint64_t bits;
  bool negative;
  if (!ReadInteger(&bits, &negative)) return false;
  *value = negative ? static_cast<T>(static_cast<int64_t>(bits)) : static_cast<T>(bits);
  return true;
}

bool Reader::ReadFloat64(double* value) { return ReadFloatAs(value); }
bool Reader::ReadFloat32Slow(float* value) { return ReadFloatAs(value); }

// Shared by the types that carry a length or count. On success the cursor is just past the length.
// The caller must have checked that the lead byte exists; a fix_mask of 0 means there is no short
// form, and a code8 of 0 no 8-bit form.
bool Reader::ReadLength(uint8_t lead, uint8_t fix_base, uint8_t fix_mask, uint8_t code8,
                        uint8_t code16, uint8_t code32, uint32_t* length) {
  // The bits outside the mask identify the type and those inside are the length: 0xa5 with base
  // 0xa0 and mask 0x1f is a string of 5 bytes. Without the fix_mask test, lead byte 0x00 would
  // match the zero base that ReadBin passes.
  if ((lead & static_cast<uint8_t>(~fix_mask)) == fix_base && fix_mask != 0) {
    ++cur_;
    *length = lead & fix_mask;
    return true;
  }
  if (lead == code8 && code8 != 0) {
    if (!Need(2)) return false;
    ++cur_;
    *length = U8();
    return true;
  }
  if (lead == code16) {
    if (!Need(3)) return false;
    ++cur_;
    *length = U16();
    return true;
  }
  if (lead == code32) {
    if (!Need(5)) return false;
    ++cur_;
    *length = U32();
    return true;
  }
  return Fail(ErrorCode::kWrongType);
}

// Yields a view of the payload without copying it.
bool Reader::ReadSized(uint8_t fix_base, uint8_t fix_mask, uint8_t code8, uint8_t code16,
                       uint8_t code32, std::span<const uint8_t>* bytes) {
  if (!ok() || !Need(1)) return false;
  size_t start = position();
  uint32_t length;
  if (!ReadLength(*cur_, fix_base, fix_mask, code8, code16, code32, &length)) return false;
  // The length comes from the input, so it is compared with what is left before the span is built.
  // The error points at the lead byte, though the cursor is already past the length.
  if (remaining() < length) return FailAt(ErrorCode::kTruncated, start);
  *bytes = std::span<const uint8_t>(cur_, length);
  cur_ += length;
  return true;
}

bool Reader::ReadStrSlow(std::string_view* value) {
  std::span<const uint8_t> bytes;
  if (!ReadSized(0xa0, 0x1f, 0xd9, 0xda, 0xdb, &bytes)) return false;
  *value = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return true;
}

bool Reader::ReadBin(std::span<const uint8_t>* value) {
  // Binary has no short form, hence the zero base and mask. A string is refused as the wrong type.
  return ReadSized(0, 0, 0xc4, 0xc5, 0xc6, value);
}

bool Reader::ReadExt(int8_t* type, std::span<const uint8_t>* data) {
  if (!ok() || !Need(1)) return false;
  size_t start = position();
  uint8_t b = *cur_;
  uint32_t length = 0;
  switch (b) {
    case 0xd4:
    case 0xd5:
    case 0xd6:
    case 0xd7:
    case 0xd8:
      ++cur_;
      // The five fixed sizes are powers of two: 0xd4 gives 1, 0xd6 gives 4 and 0xd8 gives 16.
      length = 1u << (b - 0xd4);
      break;
    case 0xc7:
    case 0xc8:
    case 0xc9:
      // The length comes before the type byte, so this leaves the cursor on the type, as the fixed
      // sizes above do.
      if (!ReadLength(b, 0, 0, 0xc7, 0xc8, 0xc9, &length)) return false;
      break;
    default:
      return Fail(ErrorCode::kWrongType);
  }
  // The extra byte is the type. Widening before the addition keeps a length of 0xffffffff from
  // wrapping to 0 where size_t is 64 bits.
  if (remaining() < size_t{length} + 1) return FailAt(ErrorCode::kTruncated, start);
  *type = static_cast<int8_t>(U8());
  *data = std::span<const uint8_t>(cur_, length);
  cur_ += length;
  return true;
}

// Reads only the header. The caller must then read or skip count values, or twice that for a map,
// before going on to whatever follows the container.
bool Reader::ReadContainerHeader(bool map, uint32_t* count) {
  if (!ok() || !Need(1)) return false;
  size_t start = position();
  bool read = map ? ReadLength(*cur_, 0x80, 0x0f, 0, 0xde, 0xdf, count)
                  : ReadLength(*cur_, 0x90, 0x0f, 0, 0xdc, 0xdd, count);
  if (!read) return false;
  // Every element takes at least one byte, so a count beyond what is left is a lie.
  uint64_t needed = map ? uint64_t{*count} * 2 : uint64_t{*count};
  // A map of 3 needs at least 6 more bytes. The doubling is done in 64 bits, as a 32-bit count of
  // 2^31 would wrap to 0. Passing this check bounds the count by the input size.
  if (needed > remaining()) return FailAt(ErrorCode::kTruncated, start);
  return true;
}

bool Reader::ReadMapHeader(uint32_t* count) { return ReadContainerHeader(true, count); }

// Lets nil stand for an empty map; is_nil tells the two apart.
bool Reader::ReadMapHeaderOrNil(uint32_t* count, bool* is_nil) {
  if (TryReadNil()) {
    *is_nil = true;
    *count = 0;
    return true;
  }
  *is_nil = false;
  return ReadMapHeader(count);
}

// Steps over one complete value, nested ones included. It uses an explicit stack instead of
// recursion, so deep input cannot exhaust the call stack. The array has a fixed size, so
// max_depth_ must not exceed kMaxSupportedDepth.
bool Reader::Skip() {
  if (!ok()) return false;
  // Values still to skip at each open container level; the current level's count is `pending`.
  std::array<uint64_t, kMaxSupportedDepth> outer;
  uint32_t depth = 0;
  uint64_t pending = 1;
  for (;;) {
    // One value can finish several levels at once, hence a loop. For 91 91 01, an array in an
    // array around 1, the last byte leaves both levels at 0 and two pops reach the end.
    while (pending == 0) {
      if (depth == 0) return true;
      pending = outer[--depth];
    }
    --pending;
    if (cur_ == end_) return Fail(ErrorCode::kTruncated);
    size_t start = position();
    uint8_t b = *cur_;
    size_t skip = 0;  // bytes after the lead byte
    uint64_t children = 0;
    bool container = false;
    if (b <= 0x7f || b >= 0xe0 || b == 0xc0 || b == 0xc2 || b == 0xc3) {
      skip = 0;
    } else if (b <= 0x8f) {
      container = true;
      // Keys and values are counted separately: 0x82 has two pairs, so four values follow.
      children = uint64_t{b & 0x0fu} * 2;
    } else if (b <= 0x9f) {
      container = true;
      children = b & 0x0fu;
    } else if (b <= 0xbf) {
      skip = b & 0x1fu;
    } else {
      switch (b) {
        case 0xcc:
        case 0xd0:
          skip = 1;
          break;
        case 0xcd:
        case 0xd1:
          skip = 2;
          break;
        case 0xca:
        case 0xce:
        case 0xd2:
          skip = 4;
          break;
        case 0xcb:
        case 0xcf:
        case 0xd3:
          skip = 8;
          break;
        case 0xd4:
        case 0xd5:
        case 0xd6:
        case 0xd7:
        case 0xd8:
          // The type byte plus the data: 0xd6 skips 1 + 4 = 5.
          skip = 1 + (size_t{1} << (b - 0xd4));
          break;
        case 0xc4:
        case 0xd9:
          // The length bytes must be present before they are looked at. Here the cursor stays on
          // the lead byte, so skip also covers the length field: d9 05 skips 6.
          if (!Need(2)) return false;
          skip = 1 + size_t{cur_[1]};
          break;
        case 0xc5:
        case 0xda:
          if (!Need(3)) return false;
          skip = 2 + ((size_t{cur_[1]} << 8) | cur_[2]);
          break;
        case 0xc6:
        case 0xdb:
          if (!Need(5)) return false;
          skip = 4 + ((size_t{cur_[1]} << 24) | (size_t{cur_[2]} << 16) | (size_t{cur_[3]} << 8) |
                      cur_[4]);
          break;
        case 0xc7:
          if (!Need(2)) return false;
          // One length byte and one type byte come before the data.
          skip = 2 + size_t{cur_[1]};
          break;
        case 0xc8:
          if (!Need(3)) return false;
          skip = 3 + ((size_t{cur_[1]} << 8) | cur_[2]);
          break;
        case 0xc9:
          if (!Need(5)) return false;
          skip = 5 + ((size_t{cur_[1]} << 24) | (size_t{cur_[2]} << 16) | (size_t{cur_[3]} << 8) |
                      cur_[4]);
          break;
        case 0xdc:
          if (!Need(3)) return false;
          container = true;
          // Covers only the count field; the elements are walked by the loop.
          skip = 2;
          children = (uint64_t{cur_[1]} << 8) | cur_[2];
          break;
        case 0xdd:
          if (!Need(5)) return false;
          container = true;
          skip = 4;
          children = (uint64_t{cur_[1]} << 24) | (uint64_t{cur_[2]} << 16) |
                     (uint64_t{cur_[3]} << 8) | cur_[4];
          break;
        case 0xde:
          if (!Need(3)) return false;
          container = true;
          skip = 2;
          children = ((uint64_t{cur_[1]} << 8) | cur_[2]) * 2;
          break;
        case 0xdf:
          if (!Need(5)) return false;
          container = true;
          skip = 4;
          children = ((uint64_t{cur_[1]} << 24) | (uint64_t{cur_[2]} << 16) |
                      (uint64_t{cur_[3]} << 8) | cur_[4]) *
                     2;
          break;
        default:
          return Fail(ErrorCode::kInvalidByte);
      }
    }
    // The lead byte is known to be there, so the subtraction cannot go below zero.
    if (remaining() - 1 < skip) return FailAt(ErrorCode::kTruncated, start);
    cur_ += 1 + skip;
    if (container && children != 0) {
      // Each child takes at least one byte, so an impossible count fails here rather than after
      // walking the rest.
      if (children > remaining()) return FailAt(ErrorCode::kTruncated, start);
      if (depth >= max_depth_) return FailAt(ErrorCode::kTooDeep, start);
      // Saves how many values the outer level still has, to be picked up when this container is
      // done.
      outer[depth++] = pending;
      pending = children;
    } else if (container && depth >= max_depth_) {
      return FailAt(ErrorCode::kTooDeep, start);
    }
  }
}

}  // namespace engine::msgpack
