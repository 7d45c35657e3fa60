#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace tessaphon::gui {

// Straight (not premultiplied) 8-bit RGBA, rows top to bottom: `width * height * 4` bytes.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

// Decodes a PNG file's bytes of any colour type and depth into 8-bit RGBA. The error is the
// decoder's reason, such as "PNG data is truncated".
std::expected<RgbaImage, std::string> decode_png_rgba(std::span<const std::uint8_t> bytes);

// The bytes of an 8-bit RGBA PNG file of `image`; fails for an empty image or pixels of the wrong
// length.
std::expected<std::vector<std::uint8_t>, std::string> encode_png_rgba(const RgbaImage& image);

}  // namespace tessaphon::gui
