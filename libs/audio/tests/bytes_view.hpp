#pragma once
// Reading fields back out of written files in tests.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tessaphon::audio::testing {

using Bytes = std::vector<std::uint8_t>;

inline std::uint64_t le(const Bytes& b, std::size_t at, int width) {
  std::uint64_t v = 0;
  for (int i = width; i-- > 0;) v = (v << 8) | b.at(at + i);
  return v;
}

inline std::uint64_t be(const Bytes& b, std::size_t at, int width) {
  std::uint64_t v = 0;
  for (int i = 0; i < width; ++i) v = (v << 8) | b.at(at + i);
  return v;
}

inline std::string text(const Bytes& b, std::size_t at, std::size_t size) {
  return std::string(b.begin() + at, b.begin() + at + size);
}

// The offset of the first chunk `id` after the 12-byte RIFF or FORM header, or nothing.
inline std::optional<std::size_t> find_chunk(const Bytes& b, std::string_view id, bool big_endian) {
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    if (text(b, at, 4) == id) return at;
    const std::uint64_t size = big_endian ? be(b, at + 4, 4) : le(b, at + 4, 4);
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

inline Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of the committed test data, whole.
inline Bytes data_file(const std::string& name) {
  std::ifstream in(std::string(TESSAPHON_TEST_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tessaphon::audio::testing
