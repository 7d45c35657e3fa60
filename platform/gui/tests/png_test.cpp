#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessaphon/gui/rgba_image.hpp"

namespace {

using tessaphon::gui::decode_png_rgba;
using tessaphon::gui::RgbaImage;

std::vector<std::uint8_t> read_fixture(const std::string& name) {
  std::ifstream in(std::string(TESSAPHON_TEST_DATA) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DecodePng, GivesStraightRgbaForEveryColourType) {
  struct Case {
    const char* file;
    RgbaImage expected;
  };
  const Case cases[] = {
      // 8-bit RGBA: colour survives under partial and zero alpha (nothing is premultiplied).
      {"rgba_3x2.png", {3, 2, {255, 0,  0,  255, 0,   255, 0,   128, 0, 0, 255, 0,
                               10,  20, 30, 40,  255, 255, 255, 255, 0, 0, 0,   255}}},
      // 1-bit palette with a transparency entry.
      {"palette_2x2.png", {2, 2, {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 255, 0, 0, 255}}},
      // 16-bit grey without alpha: opaque, narrowed to 8 bits.
      {"gray16_2x1.png", {2, 1, {0, 0, 0, 255, 255, 255, 255, 255}}},
  };
  for (const auto& c : cases) {
    const auto bytes = read_fixture(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    auto image = decode_png_rgba(bytes);
    ASSERT_TRUE(image.has_value()) << c.file << ": " << image.error();
    EXPECT_EQ(*image, c.expected) << c.file;
  }
}

// Rewrites the IHDR size of a PNG and fixes its CRC, as a forged file would.
std::vector<std::uint8_t> with_size(std::vector<std::uint8_t> png, std::uint32_t w,
                                    std::uint32_t h) {
  const auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  put(16, w);
  put(20, h);
  put(29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
  return png;
}

TEST(DecodePng, RefusesDamagedOrOversizedData) {
  const auto good = read_fixture("rgba_3x2.png");
  ASSERT_GT(good.size(), 40u);
  auto bad_crc = good;
  bad_crc[40] ^= 0xff;  // inside the IDAT chunk
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;  // exact where the text is ours, empty where it is libpng's
  };
  const Case cases[] = {
      {"empty", {}, "not a PNG file"},
      {"another format", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a PNG file"},
      {"signature only", {good.begin(), good.begin() + 8}, ""},
      {"cut inside the image data", {good.begin(), good.begin() + 45}, ""},
      {"damaged image data", bad_crc, ""},
      {"forged huge size", with_size(good, 100000, 100000),
       "PNG image of 100000 x 100000 pixels is too large"},
  };
  for (const auto& c : cases) {
    auto image = decode_png_rgba(c.bytes);
    ASSERT_FALSE(image.has_value()) << c.what;
    if (*c.message != '\0') {
      EXPECT_EQ(image.error(), c.message) << c.what;
    } else {
      EXPECT_FALSE(image.error().empty()) << c.what;
    }
  }
}

}  // namespace
