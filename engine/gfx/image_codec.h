// PNG (libspng) and JPEG (TurboJPEG) coding of RGBA8 pixels. Only these two formats are read,
// recognised by their signatures; anything else is refused before a decoder sees it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::image {

enum class ImageFormat { kUnknown, kPng, kJpeg };

ImageFormat DetectFormat(std::span<const uint8_t> bytes);

// The size from the header alone; false (with the reason) when it is not a readable PNG or JPEG.
bool ReadSize(std::span<const uint8_t> bytes, int* width, int* height, std::string* error);

// Decodes into `rgba` (width * height * 4 bytes, top row first), whose size the caller chose from
// ReadSize after its own limits; false when the data does not decode to exactly that size.
bool DecodeRgba(std::span<const uint8_t> bytes, int width, int height, std::span<uint8_t> rgba,
                std::string* error);

// An RGBA8 PNG of `rgba` (width * height * 4 bytes, top row first); empty on failure.
std::vector<uint8_t> EncodePng(std::span<const uint8_t> rgba, int width, int height);

}  // namespace engine::image
