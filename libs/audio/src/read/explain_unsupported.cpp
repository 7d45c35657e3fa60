// When no reader takes a file, a second look with the own demuxer can often say what is broken
// in it, which helps more than "unsupported".
#include <algorithm>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/file_kind.hpp"
#include "tessaphon/media/isobmff.hpp"

namespace tessaphon::audio {

std::optional<std::string> explain_unsupported(const ByteSource& source, FileKind kind) {
  constexpr std::uint64_t kHeadBytes = 65536;
  const auto head = read_up_to_vec(source, 0, std::min(source.len(), kHeadBytes));
  if (!head) return std::nullopt;
  if (const auto found = detect_magic(*head); found != FileKind::Unknown) kind = found;
  if (kind != FileKind::Mp4 && kind != FileKind::QuickTime) return std::nullopt;
  auto whole = read_source_to_memory(source);
  if (!whole) return std::nullopt;
  const auto movie = media::open_isobmff(whole->view);
  if (movie) return std::nullopt;
  switch (movie.error().kind) {
    case media::MediaErrorKind::Truncated:
    case media::MediaErrorKind::InvalidData:
    case media::MediaErrorKind::NoMoov:
      return media::fmt_media_error(movie.error());
    default:
      return std::nullopt;
  }
}

}  // namespace tessaphon::audio
