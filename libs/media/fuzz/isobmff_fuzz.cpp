// Fuzz entry point of the ISO base media reader: any bytes give a movie or an error, and every
// sample the movie lists is either inside the bytes or refused when read.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tessaphon/media/isobmff.hpp"

using namespace tessaphon::media;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto movie = open_isobmff(bytes);
  if (!movie) {
    (void)fmt_media_error(movie.error());
    return 0;
  }
  for (std::size_t t = 0; t < movie->tracks.size(); ++t) {
    const auto count = movie->tracks[t].samples.size();
    for (std::size_t s = 0; s < count && s < 64; ++s) {
      const auto sample = read_mp4_sample(*movie, bytes, t, s);
      if (sample && (sample->data() < data || sample->data() + sample->size() > data + size)) std::abort();
    }
    if (read_mp4_sample(*movie, bytes, t, count)) std::abort();
  }
  return 0;
}
