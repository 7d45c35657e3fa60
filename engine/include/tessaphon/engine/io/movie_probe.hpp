#pragma once
// What a movie file tells of its picture: codec, size, rate and duration. No picture decoder is
// part of the program yet, so every movie answers that its picture cannot be read, and an import
// brings in its sound only.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace tessaphon::engine {

struct MovieInfo {
  std::string codec;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double frame_rate = 0.0;
  double duration = 0.0;  // seconds
  bool decodable = false;
};

std::expected<MovieInfo, std::string> probe_movie(std::span<const std::uint8_t> bytes);

}  // namespace tessaphon::engine
