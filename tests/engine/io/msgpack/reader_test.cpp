/*
 * Runs Reader over hand-written byte sequences, Writer output and documents packed by msgpack-cxx,
 * and checks the value, the end position and the exact error code. A Reader walks a byte buffer
 * from front to back: a successful read moves past one value, while a failed one records an error
 * code and an offset that later calls keep. That is why the tests build a fresh Reader for nearly
 * every expected failure. The two comparisons with msgpack-cxx guard against Reader and Writer
 * sharing the same mistake. The last test turns to Writer alone and compares its bytes with those
 * of the library.
 */
#include "engine/io/msgpack/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <msgpack.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/io/msgpack/writer.h"

namespace engine::msgpack {
namespace {

using Bytes = std::vector<uint8_t>;

// One encoded integer with the result wanted from each of three reads. The columns are int64_t
// because it holds the whole range of int32, uint32 and uint16, so one comparison serves them all.
struct IntCase {
  const char* name;
  Bytes bytes;
  // Expected outcome per read: nullopt = out of range.
  std::optional<int64_t> as_int32;
  std::optional<int64_t> as_uint32;
  std::optional<int64_t> as_uint16;
};

// Reads bytes as int32 for kind 0, uint32 for kind 1 and uint16 for any other kind, then widens
// the result. The Reader is new on each call, so neither the position nor an error carries over
// from one kind to the next.
std::optional<int64_t> ReadAs(const Bytes& bytes, int kind, ErrorCode* error) {
  Reader r(bytes);
  bool ok = false;
  int64_t v = 0;
  if (kind == 0) {
    int32_t x;
    ok = r.ReadInt32(&x);
    v = x;
  } else if (kind == 1) {
    uint32_t x;
    ok = r.ReadUint32(&x);
    v = x;
  } else {
    uint16_t x;
    ok = r.ReadUint16(&x);
    v = x;
  }
  *error = r.error();
  // A failed read ends here, so the at_end() check applies to successes only: there the whole
  // encoding, header and payload, has to be consumed.
  if (!ok) return std::nullopt;
  EXPECT_TRUE(r.at_end());
  return v;
}

// What decides is the value and not the width of its encoding. The nine-byte uint64 form of 5
// reads as all three types, while 0x00011170, which is 70000, fits int32 and uint32 but exceeds
// the uint16 maximum of 65535. The row below int32 holds -2147483649, one less than INT32_MIN.
TEST(MsgpackReaderTest, IntegerEncodingsAndRanges) {
  const std::vector<IntCase> cases = {
      {"positive fixint", {0x07}, 7, 7, 7},
      {"negative fixint", {0xff}, -1, std::nullopt, std::nullopt},
      {"uint8", {0xcc, 0xfa}, 250, 250, 250},
      {"uint16", {0xcd, 0x01, 0xf8}, 504, 504, 504},
      {"uint32 above int32",
       {0xce, 0x80, 0x00, 0x00, 0x00},
       std::nullopt,
       2147483648,
       std::nullopt},
      {"uint32 max", {0xce, 0xff, 0xff, 0xff, 0xff}, std::nullopt, 4294967295, std::nullopt},
      {"uint64 small", {0xcf, 0, 0, 0, 0, 0, 0, 0, 5}, 5, 5, 5},
      {"uint64 huge", {0xcf, 0xff, 0, 0, 0, 0, 0, 0, 0}, std::nullopt, std::nullopt, std::nullopt},
      {"int8 negative", {0xd0, 0x80}, -128, std::nullopt, std::nullopt},
      {"int8 positive", {0xd0, 0x05}, 5, 5, 5},
      {"int16 70000 does not fit", {0xd1, 0x7f, 0xff}, 32767, 32767, 32767},
      {"uint32 70000", {0xce, 0x00, 0x01, 0x11, 0x70}, 70000, 70000, std::nullopt},
      {"int32 min", {0xd2, 0x80, 0, 0, 0}, INT32_MIN, std::nullopt, std::nullopt},
      {"int64 below int32",
       {0xd3, 0xff, 0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff},
       std::nullopt,
       std::nullopt,
       std::nullopt},
      {"int64 positive", {0xd3, 0, 0, 0, 0, 0, 0, 0x01, 0x00}, 256, 256, 256},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The order has to match the kind numbers in ReadAs, as kind indexes this array.
    const std::optional<int64_t>* wanted[] = {&c.as_int32, &c.as_uint32, &c.as_uint16};
    for (int kind = 0; kind < 3; ++kind) {
      ErrorCode error;
      std::optional<int64_t> got = ReadAs(c.bytes, kind, &error);
      EXPECT_EQ(got, *wanted[kind]) << "kind " << kind;
      if (!got) {
        EXPECT_EQ(error, ErrorCode::kOutOfRange) << "kind " << kind;
      }
    }
  }
}

// In order: nil, false, true, a one-letter string, a one-byte bin, an empty array, an empty map
// and a one-byte ext. The error offset of 0 points at the first byte of the refused value.
TEST(MsgpackReaderTest, NumbersRejectOtherEncodingsWithoutConsuming) {
  const std::vector<Bytes> not_numbers = {
      {0xc0}, {0xc2}, {0xc3}, {0xa1, 'x'}, {0xc4, 0x01, 0x00}, {0x90}, {0x80}, {0xd4, 0x01, 0x00}};
  for (const Bytes& bytes : not_numbers) {
    Reader r(bytes);
    int32_t v;
    // The braces turn the byte into an int, as a uint8_t would be streamed as a character.
    EXPECT_FALSE(r.ReadInt32(&v)) << int{bytes[0]};
    EXPECT_EQ(r.error(), ErrorCode::kWrongType);
    EXPECT_EQ(r.error_offset(), 0u);
    float f;
    // A second Reader is needed because the failed integer read has already left its error in the
    // first.
    Reader r2(bytes);
    EXPECT_FALSE(r2.ReadFloat32(&f));
    EXPECT_EQ(r2.error(), ErrorCode::kWrongType);
  }
}

// ReadFloat32 takes float32, float64 and integers. Each expected value has an exact float form, so
// the test can compare with EXPECT_EQ and needs no tolerance.
TEST(MsgpackReaderTest, FloatsAcceptFloatAndIntegerEncodings) {
  struct Case {
    Bytes bytes;
    float expected;
  } cases[] = {
      {{0xca, 0x3f, 0xc0, 0x00, 0x00}, 1.5f},
      {{0xcb, 0x40, 0x04, 0x00, 0, 0, 0, 0, 0}, 2.5f},  // narrowed
      {{0x02}, 2.0f},
      {{0xd0, 0xfe}, -2.0f},
      {{0xcd, 0x01, 0x00}, 256.0f},
  };
  for (const Case& c : cases) {
    Reader r(c.bytes);
    // -1 is not among the expected values, so a read that reported success without storing
    // anything would be noticed.
    float f = -1;
    ASSERT_TRUE(r.ReadFloat32(&f)) << r.ErrorText();
    EXPECT_EQ(f, c.expected);
    EXPECT_TRUE(r.at_end());
  }
}

// The integers 1 and 0 and nil are refused rather than converted. Reading true before false also
// shows that the second read really overwrites b.
TEST(MsgpackReaderTest, BoolAcceptsOnlyTrueAndFalse) {
  bool b = false;
  const Bytes true_byte = {0xc3};
  const Bytes false_byte = {0xc2};
  Reader t(true_byte);
  EXPECT_TRUE(t.ReadBool(&b));
  EXPECT_TRUE(b);
  Reader f(false_byte);
  EXPECT_TRUE(f.ReadBool(&b));
  EXPECT_FALSE(b);
  for (const Bytes& bytes : {Bytes{0x01}, Bytes{0x00}, Bytes{0xc0}}) {
    Reader r(bytes);
    EXPECT_FALSE(r.ReadBool(&b));
    EXPECT_EQ(r.error(), ErrorCode::kWrongType);
  }
}

// The same text is written with four different headers, and ReadStr has to hide the difference.
// The bin value comes last because its failure stays in the Reader and would spoil any read after
// it.
TEST(MsgpackReaderTest, StringsInEveryEncodingAndNil) {
  Writer w;
  w.WriteFixStr("abc");
  w.WriteStr8("abc");
  w.WriteStr16("abc");
  w.WriteStr32("abc");
  w.WriteNil();
  w.WriteBin(Bytes{'a'});
  Reader r(w.bytes());
  for (int i = 0; i < 4; ++i) {
    std::string_view s;
    ASSERT_TRUE(r.ReadStr(&s));
    EXPECT_EQ(s, "abc");
  }
  std::string_view s = "x";
  bool is_nil = false;
  ASSERT_TRUE(r.ReadStrOrNil(&s, &is_nil));
  EXPECT_TRUE(is_nil);
  // bin is not text.
  EXPECT_FALSE(r.ReadStrOrNil(&s, &is_nil));
  EXPECT_EQ(r.error(), ErrorCode::kWrongType);
}

// The claimed length has to be compared with the bytes that remain. The map16 row claims 2 entries
// with 3 bytes left: the count alone would pass, but each entry needs at least a key byte and a
// value byte, so 4 is the minimum.
TEST(MsgpackReaderTest, LengthsBeyondTheBufferFailBeforeAnyAllocation) {
  // Headers claiming about four billion elements or bytes, with almost nothing behind them.
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"array32", {0xdd, 0xff, 0xff, 0xff, 0xff, 0x00}},
      {"map32", {0xdf, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00}},
      {"str32", {0xdb, 0xff, 0xff, 0xff, 0xff, 'a'}},
      {"bin32", {0xc6, 0xff, 0xff, 0xff, 0xff, 'a'}},
      {"ext32", {0xc9, 0xff, 0xff, 0xff, 0xff, 0x01}},
      {"map16 needs two bytes per entry", {0xde, 0x00, 0x02, 0x01, 0x02, 0x03}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t n;
    std::string_view s;
    std::span<const uint8_t> bin;
    int8_t type;
    Reader r(c.bytes);
    // The first byte selects the matching typed read; the ext32 row, 0xc9, lands in default.
    switch (c.bytes[0]) {
      case 0xdd:
        EXPECT_FALSE(r.ReadArrayHeader(&n));
        break;
      case 0xdf:
      case 0xde:
        EXPECT_FALSE(r.ReadMapHeader(&n));
        break;
      case 0xdb:
        EXPECT_FALSE(r.ReadStr(&s));
        break;
      case 0xc6:
        EXPECT_FALSE(r.ReadBin(&bin));
        break;
      default:
        EXPECT_FALSE(r.ReadExt(&type, &bin));
    }
    EXPECT_EQ(r.error(), ErrorCode::kTruncated);
    // Skip() takes its own path through the header, so it has to find the same truncation from a
    // fresh start.
    Reader skipper(c.bytes);
    EXPECT_FALSE(skipper.Skip());
    EXPECT_EQ(skipper.error(), ErrorCode::kTruncated);
  }
}

// One value of every kind, nested.
Bytes EveryKind() {
  Writer w;
  // The count has to equal the number of values written directly into this array: 18 scalars,
  // strings, blobs and exts plus the two maps below. When a value is added, raise it too, or
  // Skip() will stop before the end.
  w.WriteArrayHeader(20);
  w.WriteNil();
  w.WriteBool(true);
  w.WritePositiveFixint(5);
  w.WriteNegativeFixint(-3);
  w.WriteUint8(200);
  w.WriteUint16(60000);
  w.WriteUint32(4000000000u);
  w.WriteUint64(1ull << 40);
  w.WriteInt8(-100);
  w.WriteInt16(-30000);
  w.WriteInt32(-2000000000);
  w.WriteInt64(-(1ll << 40));
  w.WriteFloat32(1.25f);
  w.WriteFloat64(2.5);
  // 300 is more than a one-byte length can hold (255) and 70000 more than a two-byte one (65535),
  // so longer headers are covered as well.
  w.WriteStr(std::string(300, 'x'));
  w.WriteBin(Bytes(70000, 1));
  w.WriteExt(3, Bytes(4, 2));
  w.WriteExt(4, Bytes(17, 2));
  // From here to the empty array is a single element: a map whose key "k" holds an array of an
  // empty map and an empty array. The map32 after it is the last element.
  w.WriteMap16(1);
  w.WriteStr8("k");
  w.WriteArray32(2);
  w.WriteFixMap(0);
  w.WriteArray16(0);
  w.WriteMap32(1);
  w.WriteInt(1);
  w.WriteStr16("v");
  return w.Take();
}

TEST(MsgpackReaderTest, SkipConsumesExactlyOneValueOfAnyKind) {
  Bytes bytes = EveryKind();
  // Taken before the extra byte is added, so it marks where Skip() must stop. The byte 0x2a is
  // then read as 42, which shows that the next value is still intact.
  size_t value_size = bytes.size();
  bytes.push_back(0x2a);  // a value after it
  Reader r(bytes);
  ASSERT_TRUE(r.Skip()) << r.ErrorText();
  EXPECT_EQ(r.position(), value_size);
  int32_t next;
  ASSERT_TRUE(r.ReadInt32(&next));
  EXPECT_EQ(next, 42);
  // msgpack-cxx agrees on where the value ends.
  size_t offset = 0;
  ::msgpack::object_handle handle =
      ::msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset);
  EXPECT_EQ(offset, value_size);
}

TEST(MsgpackReaderTest, SkipFailsOnEveryTruncation) {
  Bytes bytes = EveryKind();
  // The scalars, the 300-byte string and the bin header all lie within the first 400 bytes, so
  // each of those cuts is tried. After that most cuts fall inside the 70000-byte body, where steps
  // of 997 keep the test quick. Cut 0 is empty input, which counts as truncated too.
  for (size_t cut = 0; cut < bytes.size(); cut += (cut < 400 ? 1 : 997)) {
    Reader r(std::span<const uint8_t>(bytes.data(), cut));
    EXPECT_FALSE(r.Skip()) << "cut at " << cut;
    EXPECT_EQ(r.error(), ErrorCode::kTruncated) << "cut at " << cut;
  }
}

TEST(MsgpackReaderTest, SkipNestingLimit) {
  // Builds depth containers of one element each around the integer 1. 0x91 is an array of one;
  // 0x81 is a map of one, whose key 0x00 comes before the nested value.
  auto nested = [](size_t depth, bool maps) {
    Bytes b;
    for (size_t i = 0; i < depth; ++i) {
      if (maps) {
        b.push_back(0x81);
        b.push_back(0x00);  // key
      } else {
        b.push_back(0x91);
      }
    }
    b.push_back(0x01);
    return b;
  };
  for (bool maps : {false, true}) {
    SCOPED_TRACE(maps ? "maps" : "arrays");
    // The limit is inclusive: exactly kDefaultMaxDepth levels pass and one more fails. The buffers
    // are named locals so that they outlive the readers built on them.
    const Bytes limit_bytes = nested(Reader::kDefaultMaxDepth, maps);
    const Bytes over_bytes = nested(Reader::kDefaultMaxDepth + 1, maps);
    const Bytes deep_bytes = nested(200000, maps);
    Reader at_limit(limit_bytes);
    EXPECT_TRUE(at_limit.Skip()) << at_limit.ErrorText();
    EXPECT_TRUE(at_limit.at_end());
    Reader over(over_bytes);
    EXPECT_FALSE(over.Skip());
    EXPECT_EQ(over.error(), ErrorCode::kTooDeep);
    // Far deeper than any stack would take recursively.
    Reader deep(deep_bytes, 8);
    EXPECT_FALSE(deep.Skip());
    EXPECT_EQ(deep.error(), ErrorCode::kTooDeep);
  }
}

TEST(MsgpackReaderTest, InvalidByteAndStickyErrors) {
  // An array of two whose first element is 0xc1, the one byte MessagePack leaves unused. It sits
  // at offset 1, which is the offset the error has to report.
  Bytes bytes = {0x92, 0xc1, 0x01};
  Reader r(bytes);
  EXPECT_FALSE(r.Skip());
  EXPECT_EQ(r.error(), ErrorCode::kInvalidByte);
  EXPECT_EQ(r.error_offset(), 1u);
  EXPECT_EQ(r.ErrorText(), "invalid byte at byte 1");
  // Later reads fail and keep the first error.
  int32_t v;
  EXPECT_FALSE(r.ReadInt32(&v));
  EXPECT_FALSE(r.Skip());
  EXPECT_EQ(r.error(), ErrorCode::kInvalidByte);
  EXPECT_EQ(r.error_offset(), 1u);
}

// Reading a value does not mind what follows it; ExpectEnd() is the separate step that turns the
// leftover 0x02 into an error.
TEST(MsgpackReaderTest, ExpectEndRejectsTrailingBytes) {
  const Bytes bytes = {0x01, 0x02};
  Reader r(bytes);
  int32_t v;
  ASSERT_TRUE(r.ReadInt32(&v));
  EXPECT_FALSE(r.ExpectEnd());
  EXPECT_EQ(r.error(), ErrorCode::kTrailingData);
}

TEST(MsgpackReaderTest, SkipAgreesWithMsgpackCxxOnRandomDocuments) {
  // The fixed seed keeps the documents the same from run to run, so a document number in a failure
  // message can be reproduced.
  std::mt19937 rng(7);
  for (int doc = 0; doc < 200; ++doc) {
    ::msgpack::sbuffer buffer;
    ::msgpack::packer<::msgpack::sbuffer> pk(buffer);
    // A std::function captured by reference lets the lambda call itself for nested values.
    std::function<void(int)> value = [&](int depth) {
      // Below depth 4 only the six leaf kinds can be drawn, so the recursion ends: the deepest
      // container is at depth 4 and its members are leaves at depth 5.
      switch (rng() % (depth > 4 ? 6 : 8)) {
        case 0:
          pk.pack_nil();
          break;
        case 1:
          pk.pack(static_cast<int64_t>(rng()) - (1ll << 31));
          break;
        case 2:
          // A 32-bit number shifted by 0 to 31 bits spreads the values over many magnitudes, and
          // so over several integer widths.
          pk.pack(static_cast<uint64_t>(rng()) << (rng() % 32));
          break;
        case 3:
          pk.pack(std::string(rng() % 40, 'a'));
          break;
        case 4:
          pk.pack(static_cast<double>(rng()) / 7.0);
          break;
        case 5:
          pk.pack_bin(3);
          pk.pack_bin_body("abc", 3);
          break;
        case 6: {
          // 0 to 19 members lie on both sides of 15, the largest count that fits in a one-byte
          // container header. The string lengths of 0 to 39 do the same for the limit of 31.
          uint32_t n = rng() % 20;
          pk.pack_array(n);
          for (uint32_t i = 0; i < n; ++i) value(depth + 1);
          break;
        }
        default: {
          uint32_t n = rng() % 20;
          pk.pack_map(n);
          for (uint32_t i = 0; i < n; ++i) {
            value(depth + 1);
            value(depth + 1);
          }
        }
      }
    };
    value(0);
    Reader r(std::string_view(buffer.data(), buffer.size()));
    ASSERT_TRUE(r.Skip()) << "doc " << doc << ": " << r.ErrorText();
    EXPECT_TRUE(r.at_end()) << "doc " << doc;
  }
}

TEST(MsgpackWriterTest, SmallestEncodingsMatchMsgpackCxx) {
  // The values sit on both sides of the points where the encoding grows: 127 is one byte but 128
  // needs uint8, -32 is one byte but -33 needs int8, and 4294967296 is the first to need 64 bits.
  const int64_t ints[] = {
      0,  1,   127, 128,  255,  256,    65535,  65536,     4294967295ll, 4294967296ll,
      -1, -32, -33, -128, -129, -32768, -32769, INT32_MIN, INT64_MIN};
  for (int64_t v : ints) {
    Writer w;
    w.WriteInt(v);
    ::msgpack::sbuffer buffer;
    ::msgpack::pack(buffer, v);
    EXPECT_EQ(Bytes(buffer.data(), buffer.data() + buffer.size()), w.bytes()) << v;
  }
  // 31 is the longest text with a one-byte header, 255 the longest with a one-byte length; 65536
  // is the first that needs a four-byte length.
  for (size_t length : {0u, 31u, 32u, 255u, 256u, 65536u}) {
    Writer w;
    std::string s(length, 'q');
    w.WriteStr(s);
    ::msgpack::sbuffer buffer;
    ::msgpack::pack(buffer, s);
    EXPECT_EQ(Bytes(buffer.data(), buffer.data() + buffer.size()), w.bytes()) << length;
  }
}

}  // namespace
}  // namespace engine::msgpack
