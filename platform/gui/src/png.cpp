#include <png.h>

#include <cstring>

#include "tessaphon/gui/rgba_image.hpp"

namespace tessaphon::gui {

namespace {

// The largest image the decoder takes: 8192 x 8192, 256 MiB of RGBA. Far above any icon or
// texture the toolkit draws, and it keeps a forged header from asking for gigabytes.
constexpr std::uint64_t max_pixels = std::uint64_t{1} << 26;

struct ImageGuard {
  png_image image;
  ImageGuard() {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
  }
  ~ImageGuard() { png_image_free(&image); }
};

std::string reason(const png_image& image, const char* fallback) {
  return image.message[0] != '\0' ? std::string(image.message) : std::string(fallback);
}

}  // namespace

std::expected<RgbaImage, std::string> decode_png_rgba(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < sizeof signature || std::memcmp(bytes.data(), signature, 8) != 0) {
    return std::unexpected(std::string("not a PNG file"));
  }
  ImageGuard guard;
  png_image& image = guard.image;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    return std::unexpected(reason(image, "unreadable PNG header"));
  }
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  if (pixels == 0 || pixels > max_pixels) {
    return std::unexpected("PNG image of " + std::to_string(image.width) + " x " +
                           std::to_string(image.height) + " pixels is too large");
  }
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(static_cast<std::size_t>(pixels) * 4);
  if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) {
    return std::unexpected(reason(image, "unreadable PNG data"));
  }
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png_rgba(const RgbaImage& image) {
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  if (pixels == 0 || pixels > max_pixels) {
    return std::unexpected("an image of " + std::to_string(image.width) + " x " +
                           std::to_string(image.height) + " pixels cannot be written as PNG");
  }
  if (image.pixels.size() != pixels * 4) {
    return std::unexpected(std::string("the image's pixels do not match its size"));
  }
  ImageGuard guard;
  png_image& png = guard.image;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr) == 0) {
    return std::unexpected(reason(png, "the PNG encoder failed"));
  }
  std::vector<std::uint8_t> out(size);
  if (png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr) == 0) {
    return std::unexpected(reason(png, "the PNG encoder failed"));
  }
  out.resize(size);
  return out;
}

}  // namespace tessaphon::gui
