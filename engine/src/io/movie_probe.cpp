#include "tessaphon/engine/io/movie_probe.hpp"

namespace tessaphon::engine {

std::expected<MovieInfo, std::string> probe_movie(std::span<const std::uint8_t>) {
  return std::unexpected(std::string("video pictures cannot be read yet"));
}

}  // namespace tessaphon::engine
