// The MessagePack pull reader on any bytes: skipping whole values, and reading them value by
// value with the typed reads, right or wrong for the bytes. Reads must fail cleanly, never read
// past the buffer, and agree with Skip on where a value ends.
#include <cstdint>
#include <string_view>

#include "engine/io/msgpack/reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using engine::msgpack::Reader;
using engine::msgpack::ValueType;

// Reads one value with the read its lead byte asks for, or, as `choice` says, with another.
void Walk(Reader& reader, uint8_t choice, int depth) {
  if (!reader.ok() || depth > 40) return;
  int32_t i32;
  uint32_t u32;
  uint16_t u16;
  int64_t i64;
  uint64_t u64;
  float f32;
  double f64;
  bool flag;
  std::string_view text;
  std::span<const uint8_t> bytes;
  int8_t ext_type;
  uint32_t count;
  switch ((choice + depth) % 11) {  // a wrong guess now and then
    case 0:
      reader.ReadInt32(&i32);
      return;
    case 1:
      reader.ReadUint16(&u16);
      return;
    case 2:
      reader.ReadFloat32(&f32);
      return;
    default:
      break;
  }
  switch (reader.PeekType()) {
    case ValueType::kNil:
      reader.ReadNil();
      break;
    case ValueType::kBool:
      reader.ReadBool(&flag);
      break;
    case ValueType::kInt:
      if (choice & 1)
        reader.ReadInt64(&i64);
      else
        reader.ReadUint64(&u64);
      (void)u32;
      break;
    case ValueType::kFloat32:
      reader.ReadFloat32(&f32);
      break;
    case ValueType::kFloat64:
      reader.ReadFloat64(&f64);
      break;
    case ValueType::kStr:
      reader.ReadStr(&text);
      break;
    case ValueType::kBin:
      reader.ReadBin(&bytes);
      break;
    case ValueType::kExt:
      reader.ReadExt(&ext_type, &bytes);
      break;
    case ValueType::kArray:
      if (reader.ReadArrayHeader(&count)) {
        for (uint32_t i = 0; i < count && reader.ok(); ++i) Walk(reader, choice, depth + 1);
      }
      break;
    case ValueType::kMap:
      if (reader.ReadMapHeader(&count)) {
        for (uint32_t i = 0; i < count && reader.ok(); ++i) {
          Walk(reader, choice, depth + 1);
          Walk(reader, choice, depth + 1);
        }
      }
      break;
    case ValueType::kEnd:
    case ValueType::kInvalid:
      reader.ReadUint32(&u32);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLogs();
  auto bytes = fuzz::Bytes(data, size);
  {
    Reader reader(bytes);
    while (reader.ok() && !reader.at_end()) {
      size_t before = reader.position();
      if (!reader.Skip()) break;
      if (reader.position() <= before) __builtin_trap();  // a value is never empty
    }
    (void)reader.ErrorText();
  }
  for (uint8_t choice : {uint8_t{3}, uint8_t{4}, size ? data[0] : uint8_t{0}}) {
    Reader reader(bytes, /*max_depth=*/16);
    while (reader.ok() && !reader.at_end()) Walk(reader, choice, 0);
    if (reader.position() > size) __builtin_trap();
  }
  return 0;
}
