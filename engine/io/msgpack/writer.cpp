/*
 * Encodes values as MessagePack by appending to one growing byte vector: a lead byte that names
 * the form, then a length or number where the form has one, then the payload. The calls that pick
 * the smallest form compare the value with each form's limit and hand over to the sized calls,
 * Length or ContainerHeader. Nothing tracks nesting, so the caller must follow a container header
 * with exactly the elements it announced.
 */
#include "engine/io/msgpack/writer.h"

#include <cstring>

namespace engine::msgpack {

// Shifting gives most-significant-first order whatever the host's byte order: 0x1234 is appended
// as 12 34. Be32 and Be64 rest on this by sending their high half first.
void Writer::Be16(uint16_t v) {
  Byte(static_cast<uint8_t>(v >> 8));
  Byte(static_cast<uint8_t>(v));
}
void Writer::Be32(uint32_t v) {
  Be16(static_cast<uint16_t>(v >> 16));
  Be16(static_cast<uint16_t>(v));
}
void Writer::Be64(uint64_t v) {
  Be32(static_cast<uint32_t>(v >> 32));
  Be32(static_cast<uint32_t>(v));
}

void Writer::WriteUint8(uint8_t value) {
  Byte(0xcc);
  Byte(value);
}
void Writer::WriteUint16(uint16_t value) {
  Byte(0xcd);
  Be16(value);
}
void Writer::WriteUint32(uint32_t value) {
  Byte(0xce);
  Be32(value);
}
void Writer::WriteUint64(uint64_t value) {
  Byte(0xcf);
  Be64(value);
}
void Writer::WriteInt8(int8_t value) {
  Byte(0xd0);
  Byte(static_cast<uint8_t>(value));
}
void Writer::WriteInt16(int16_t value) {
  Byte(0xd1);
  // The cast keeps the two's complement bits, so -129 goes out as ff 7f after the lead byte.
  Be16(static_cast<uint16_t>(value));
}
void Writer::WriteInt32(int32_t value) {
  Byte(0xd2);
  Be32(static_cast<uint32_t>(value));
}
void Writer::WriteInt64(int64_t value) {
  Byte(0xd3);
  Be64(static_cast<uint64_t>(value));
}

void Writer::WriteFloat32(float value) {
  uint32_t raw;
  // Takes the bit pattern, not a converted number: 1.0f is written as ca 3f 80 00 00.
  std::memcpy(&raw, &value, sizeof raw);
  Byte(0xca);
  Be32(raw);
}
void Writer::WriteFloat64(double value) {
  uint64_t raw;
  std::memcpy(&raw, &value, sizeof raw);
  Byte(0xcb);
  Be64(raw);
}

// Values up to 127 are their own lead byte. 127 gives 7f, 128 gives cc 80 and 256 gives cd 01 00.
void Writer::WriteUint(uint64_t value) {
  if (value <= 0x7f) {
    Byte(static_cast<uint8_t>(value));
  } else if (value <= 0xff) {
    WriteUint8(static_cast<uint8_t>(value));
  } else if (value <= 0xffff) {
    WriteUint16(static_cast<uint16_t>(value));
  } else if (value <= 0xffffffffu) {
    WriteUint32(static_cast<uint32_t>(value));
  } else {
    WriteUint64(value);
  }
}

// Non-negative values share the unsigned forms, so the signed ones serve negatives only: -32 fits
// the single byte e0, while -33 needs d0 df.
void Writer::WriteInt(int64_t value) {
  if (value >= 0) {
    WriteUint(static_cast<uint64_t>(value));
  } else if (value >= -32) {
    WriteNegativeFixint(static_cast<int8_t>(value));
  } else if (value >= INT8_MIN) {
    WriteInt8(static_cast<int8_t>(value));
  } else if (value >= INT16_MIN) {
    WriteInt16(static_cast<int16_t>(value));
  } else if (value >= INT32_MIN) {
    WriteInt32(static_cast<int32_t>(value));
  } else {
    WriteInt64(value);
  }
}

void Writer::WriteFixStr(std::string_view value) {
  // The length lives in the low five bits of the lead byte, hence the limit of 31 bytes.
  Byte(static_cast<uint8_t>(0xa0 | (value.size() & 0x1f)));
  Text(value);
}
void Writer::WriteStr8(std::string_view value) {
  Byte(0xd9);
  Byte(static_cast<uint8_t>(value.size()));
  Text(value);
}
void Writer::WriteStr16(std::string_view value) {
  Byte(0xda);
  Be16(static_cast<uint16_t>(value.size()));
  Text(value);
}
void Writer::WriteStr32(std::string_view value) {
  Byte(0xdb);
  Be32(static_cast<uint32_t>(value.size()));
  Text(value);
}

// The length must fit in 32 bits, the widest form there is.
void Writer::Length(size_t length, uint8_t code8, uint8_t code16, uint8_t code32) {
  if (length <= 0xff) {
    Byte(code8);
    Byte(static_cast<uint8_t>(length));
  } else if (length <= 0xffff) {
    Byte(code16);
    Be16(static_cast<uint16_t>(length));
  } else {
    Byte(code32);
    Be32(static_cast<uint32_t>(length));
  }
}

void Writer::WriteStr(std::string_view value) {
  if (value.size() <= 31) {
    WriteFixStr(value);
    return;
  }
  Length(value.size(), 0xd9, 0xda, 0xdb);
  Text(value);
}

void Writer::WriteBin(std::span<const uint8_t> value) {
  // Binary data has no fix form, so even an empty span takes two bytes, c4 00.
  Length(value.size(), 0xc4, 0xc5, 0xc6);
  WriteRaw(value);
}

void Writer::WriteArray16(uint16_t count) {
  Byte(0xdc);
  Be16(count);
}
void Writer::WriteArray32(uint32_t count) {
  Byte(0xdd);
  Be32(count);
}
void Writer::WriteMap16(uint16_t count) {
  Byte(0xde);
  Be16(count);
}
void Writer::WriteMap32(uint32_t count) {
  Byte(0xdf);
  Be32(count);
}

// `fix` must have a clear low nibble, since the count is or-ed into it: three array elements give
// 93, sixteen give dc 00 10. A map's count is in pairs, not single values.
void Writer::ContainerHeader(uint32_t count, uint8_t fix, uint8_t code16, uint8_t code32) {
  if (count <= 15) {
    Byte(static_cast<uint8_t>(fix | count));
  } else if (count <= 0xffff) {
    Byte(code16);
    Be16(static_cast<uint16_t>(count));
  } else {
    Byte(code32);
    Be32(count);
  }
}

void Writer::WriteArrayHeader(uint32_t count) { ContainerHeader(count, 0x90, 0xdc, 0xdd); }
void Writer::WriteMapHeader(uint32_t count) { ContainerHeader(count, 0x80, 0xde, 0xdf); }

void Writer::WriteExt(int8_t type, std::span<const uint8_t> data) {
  // Five sizes have lead bytes that imply the length. Any other size, zero included, writes an
  // explicit length, which must come before the type byte.
  switch (data.size()) {
    case 1:
      Byte(0xd4);
      break;
    case 2:
      Byte(0xd5);
      break;
    case 4:
      Byte(0xd6);
      break;
    case 8:
      Byte(0xd7);
      break;
    case 16:
      Byte(0xd8);
      break;
    default:
      Length(data.size(), 0xc7, 0xc8, 0xc9);
  }
  Byte(static_cast<uint8_t>(type));
  WriteRaw(data);
}

}  // namespace engine::msgpack
