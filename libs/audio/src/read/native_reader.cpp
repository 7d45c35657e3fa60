// The own readers: WAV and AIFF sample data read in chunks and converted to float; MP4 tracks and
// raw ADTS, MPEG audio and AC-3 streams decoded packet by packet. FLAC, CAF, Ogg and Matroska go
// to the general decoding library.
#include <algorithm>
#include <utility>
#include <variant>

#include <fmt/core.h>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/file_kind.hpp"
#include "tessaphon/audio/pcm_file_layout.hpp"
#include "stream_openers.hpp"

namespace tessaphon::audio {

namespace {

constexpr std::uint64_t kHeadBytes = 65536;
constexpr std::uint64_t kChunkFrames = 4096;
constexpr int kMaxId3Tags = 16;

// The sample data of an uncompressed file, read a few thousand frames at a time.
class PcmChunks final : public IntoBufferStream {
 public:
  PcmChunks(ByteSource source, PcmFileLayout layout) : source_(std::move(source)), layout_(std::move(layout)) {}

  std::expected<bool, AudioError> next_into(AudioInfo&, AudioBuffer& out) override {
    const std::uint64_t frame_bytes = std::uint64_t{layout_.info.channels} * layout_.sample.bytes_per_sample;
    if (next_frame_ >= layout_.info.frames || frame_bytes == 0) return false;
    std::uint64_t count = std::min(layout_.info.frames - next_frame_, kChunkFrames);
    const std::uint64_t offset = layout_.data_offset + next_frame_ * frame_bytes;
    const std::uint64_t length = source_.len();
    const std::uint64_t available = length > offset ? (length - offset) / frame_bytes : 0;
    count = std::min(count, available);
    if (count == 0) {
      next_frame_ = layout_.info.frames;
      return false;
    }
    auto bytes = read_exact_view(source_, offset, count * frame_bytes, scratch_);
    if (!bytes) return std::unexpected(bytes.error());
    next_frame_ += count;
    auto converted = convert_pcm_into(*bytes, layout_.sample, layout_.info.channels, count, out.planes);
    if (!converted) return std::unexpected(converted.error());
    out.sample_rate = layout_.info.sample_rate;
    return true;
  }

 private:
  ByteSource source_;
  PcmFileLayout layout_;
  std::uint64_t next_frame_ = 0;
  std::vector<std::uint8_t> scratch_;
};

std::expected<std::optional<AudioReader>, AudioError> open_pcm(const ByteSource& source, FileKind kind) {
  auto header = kind == FileKind::Wav ? read_wav_header(source) : read_aiff_header(source);
  if (!header) return std::unexpected(header.error());
  auto* layout = std::get_if<PcmFileLayout>(&*header);
  if (layout == nullptr) return std::optional<AudioReader>{};
  const std::uint64_t frame_bytes = std::uint64_t{layout->info.channels} * layout->sample.bytes_per_sample;
  layout->info.frames = std::min(layout->info.frames, frame_bytes == 0 ? 0 : layout->data_len / frame_bytes);
  AudioInfo info = layout->info;
  return std::optional<AudioReader>(
      std::in_place, std::move(info), true, true, std::make_unique<PcmChunks>(source, std::move(*layout)));
}

bool starts_with(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view id) {
  return bytes.size() >= at + id.size() && std::equal(id.begin(), id.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::expected<std::optional<AudioReader>, AudioError> open_native(const ByteSource& source, FileKind kind,
                                                                  std::optional<std::uint32_t> track) {
  const auto head = read_exact_to_vec(source, 0, std::min(source.len(), kHeadBytes));
  if (!head) return std::unexpected(head.error());

  // Tags in front of raw streams: skip at most 16 of them.
  std::uint64_t audio_start = 0;
  for (int i = 0; i < kMaxId3Tags; ++i) {
    const auto tag = read_up_to_vec(source, audio_start, 10);
    if (!tag) break;
    const auto length = id3v2_tag_length(*tag);
    if (length == 0) break;
    audio_start = audio_start > UINT64_MAX - length ? UINT64_MAX : audio_start + length;
  }
  std::optional<std::vector<std::uint8_t>> behind_tags;
  if (audio_start >= head->size() && audio_start != 0)
    behind_tags = read_up_to_vec(source, audio_start, std::min(kHeadBytes, source.len() - std::min(source.len(), audio_start)));
  const auto found = behind_tags ? detect_magic(*behind_tags) : detect_magic(*head);
  if (found != FileKind::Unknown) kind = found;

  std::expected<std::optional<AudioReader>, AudioError> opened = std::optional<AudioReader>{};
  switch (kind) {
    case FileKind::Wav:
      if ((starts_with(*head, 0, "RIFF") || starts_with(*head, 0, "RF64") || starts_with(*head, 0, "BW64")) &&
          starts_with(*head, 8, "WAVE"))
        opened = open_pcm(source, kind);
      break;
    case FileKind::Aiff:
      if (starts_with(*head, 0, "FORM") && (starts_with(*head, 8, "AIFF") || starts_with(*head, 8, "AIFC")))
        opened = open_pcm(source, kind);
      break;
    case FileKind::Mp4:
    case FileKind::QuickTime:
      if (starts_with(*head, 4, "ftyp")) return open_mp4_track(source, kind, track);
      break;
    case FileKind::Adts: opened = open_adts_stream(source, audio_start); break;
    case FileKind::MpegAudio: opened = open_mpeg_audio_stream(source, audio_start); break;
    case FileKind::Ac3: opened = open_ac3_stream(source, audio_start); break;
    case FileKind::Unknown:
      opened = open_ac3_stream(source, audio_start);
      if (opened && !*opened) opened = open_adts_stream(source, audio_start);
      if (opened && !*opened) opened = open_mpeg_audio_stream(source, audio_start);
      break;
    default:
      // Matroska, WebM and Ogg are read by the general decoding library, as are FLAC and CAF.
      break;
  }
  if (!opened) return opened;
  if (*opened && track.value_or(0) != 0)
    return std::unexpected(AudioError::unsupported(fmt::format("no audio track {}: the file has one", *track)));
  return opened;
}

}  // namespace tessaphon::audio
