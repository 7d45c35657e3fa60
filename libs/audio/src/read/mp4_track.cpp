// One audio track of an MP4 or QuickTime file opened by the own readers: the track's samples are
// the packets, and the exact length comes from the edit list, the sample durations and the
// decoder's packet size.
#include <algorithm>
#include <limits>
#include <utility>

#include <fmt/core.h>

#include "stream_openers.hpp"
#include "tessaphon/audio/stream_frames.hpp"
#include "tessaphon/media/isobmff.hpp"
#include "track_reader.hpp"

namespace tessaphon::audio {

namespace {

constexpr std::size_t kFirstPackets = 8;
constexpr std::uint32_t kLongestPacket = 1048576;
constexpr std::uint32_t kMaxAdtsFramesPerPacket = 1025;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// value × numerator / denominator, rounded down and saturated; 0 for a zero denominator.
std::uint64_t scale(std::uint64_t value, std::uint64_t numerator, std::uint64_t denominator) {
  if (denominator == 0) return 0;
  const unsigned __int128 product = static_cast<unsigned __int128>(value) * numerator / denominator;
  return product > kMax ? kMax : static_cast<std::uint64_t>(product);
}

// An MPEG-4 descriptor's length: up to four bytes of seven bits each.
std::optional<std::size_t> descriptor_length(std::span<const std::uint8_t> bytes, std::size_t& at) {
  std::size_t length = 0;
  for (int i = 0; i < 4; ++i) {
    if (at >= bytes.size()) return std::nullopt;
    const auto byte = bytes[at++];
    length = (length << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) return length;
  }
  return length;
}

struct EsdsCodec {
  std::uint8_t object_type = 0;
  std::vector<std::uint8_t> specific;  // the decoder-specific configuration
};

// The object type and decoder configuration of an "esds" box's payload.
std::optional<EsdsCodec> read_esds(std::span<const std::uint8_t> payload) {
  std::size_t at = 4;  // version and flags
  if (at >= payload.size() || payload[at++] != 0x03) return std::nullopt;
  if (!descriptor_length(payload, at) || at + 3 > payload.size()) return std::nullopt;
  const auto flags = payload[at + 2];
  at += 3;
  if (flags & 0x80) at += 2;
  if (flags & 0x40) {
    if (at >= payload.size()) return std::nullopt;
    at += 1 + payload[at];
  }
  if (flags & 0x20) at += 2;
  if (at >= payload.size() || payload[at++] != 0x04) return std::nullopt;
  if (!descriptor_length(payload, at) || at + 13 > payload.size()) return std::nullopt;
  EsdsCodec codec;
  codec.object_type = payload[at];
  at += 13;
  if (at < payload.size() && payload[at] == 0x05) {
    ++at;
    const auto length = descriptor_length(payload, at);
    if (length && at + *length <= payload.size())
      codec.specific.assign(payload.begin() + static_cast<std::ptrdiff_t>(at),
                            payload.begin() + static_cast<std::ptrdiff_t>(at + *length));
  }
  return codec;
}

bool is(const std::array<char, 4>& code, std::string_view text) { return std::string_view(code.data(), 4) == text; }

// The codec of an MPEG-1/2 audio track from its first sample's frame header, else its entry.
std::uint8_t mpeg_layer_codec(const media::Mp4Track& track, std::span<const std::uint8_t> file) {
  for (const auto& sample : track.samples) {
    if (sample.size < 4) continue;
    if (sample.offset > file.size() || file.size() - sample.offset < 4) break;
    const auto* b = file.data() + sample.offset;
    if (b[0] == 0xFF && b[1] >= 0xE0) {
      switch ((b[1] >> 1) & 3) {
        case 1: return codec::kMpegLayer3;
        case 2: return codec::kMpegLayer2;
        case 3: return codec::kMpegLayer1;
        default: break;
      }
    }
    break;
  }
  return is(track.entry->format, ".mp2") ? codec::kMpegLayer2 : codec::kMpegLayer3;
}

// The track's codec and configuration in the own decoders' terms; nothing for what they do not
// take.
std::optional<TrackDescription> describe(const media::Mp4Track& track, std::span<const std::uint8_t> file) {
  const auto& entry = *track.entry;
  TrackDescription description;
  description.sample_rate = entry.sample_rate;
  description.channels = entry.channels;
  if (is(entry.format, "mp4a") && is(entry.config_type, "esds")) {
    const auto esds = read_esds(entry.config);
    if (!esds) return std::nullopt;
    if (esds->object_type == 0x40 || esds->object_type == 0x66 || esds->object_type == 0x67) {
      description.codec = codec::kAac;
      description.extradata = esds->specific;
    } else if (esds->object_type == 0x69 || esds->object_type == 0x6B) {
      description.codec = mpeg_layer_codec(track, file);
    } else {
      return std::nullopt;
    }
  } else if (is(entry.format, "alac") && is(entry.config_type, "alac")) {
    // The cookie with its atom header, as the decoder and the cookie parser both read it.
    const auto size = static_cast<std::uint32_t>(entry.config.size() + 8);
    description.codec = codec::kAlac;
    description.extradata = {static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                             static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size), 'a', 'l', 'a', 'c'};
    description.extradata.insert(description.extradata.end(), entry.config.begin(), entry.config.end());
  } else if (is(entry.format, "ac-3") || is(entry.format, "ec-3")) {
    // Each sample is a syncframe (with its dependent frames); the decoder reads the layout there.
    description.codec = is(entry.format, "ac-3") ? codec::kAc3 : codec::kEac3;
  } else if (is(entry.format, ".mp3") || is(entry.format, ".mp2")) {
    description.codec = mpeg_layer_codec(track, file);
  } else {
    return std::nullopt;
  }
  return description;
}

// How many ADTS frames follow one another from the start of a sample (0 when it is not ADTS).
std::uint32_t adts_frames_in(std::span<const std::uint8_t> sample) {
  if (sample.size() < 7 || sample[0] != 0xFF || (sample[1] & 0xF6) != 0xF0) return 0;
  std::uint32_t count = 0;
  std::size_t at = 0;
  while (at < sample.size() && count < kMaxAdtsFramesPerPacket) {
    const auto header = parse_adts_header(sample.subspan(at));
    if (!header || header->frame_length == 0 || header->frame_length > sample.size() - at) break;
    at += header->frame_length;
    ++count;
  }
  return count;
}

TrackLength track_length(const media::Mp4Movie& movie, const media::Mp4Track& track, const DecoderSetup& setup,
                         std::span<const std::vector<std::uint8_t>> first) {
  const std::uint64_t rate = setup.sample_rate;
  const std::uint64_t timescale = track.media_timescale;
  // The edit list counts only in its two usual shapes: one edit, or an empty edit and one more.
  const media::Mp4Edit* edit = nullptr;
  if (track.edits.size() == 1) edit = &track.edits[0];
  if (track.edits.size() == 2 && track.edits[0].media_time < 0) edit = &track.edits[1];
  std::uint64_t priming = 0;
  std::optional<std::uint64_t> edit_length;
  if (edit != nullptr && edit->media_time >= 0 && edit->media_rate == 0x10000) {
    priming = scale(static_cast<std::uint64_t>(edit->media_time), rate, timescale);
    if (edit->segment_duration != 0) edit_length = scale(edit->segment_duration, rate, movie.movie_timescale);
  }
  std::uint64_t durations = 0;
  for (const auto& sample : track.samples) durations = durations > kMax - sample.duration ? kMax : durations + sample.duration;
  const std::uint64_t by_durations = scale(durations, rate, timescale);
  const std::uint64_t a = by_durations > priming ? by_durations - priming : 0;

  std::optional<std::uint64_t> chosen = a;
  if (setup.samples_per_packet) {
    const std::uint64_t k = *setup.samples_per_packet;
    const std::uint64_t all = scale(track.samples.size(), k, 1);
    const std::uint64_t n = all > priming ? all - priming : 0;
    std::vector<std::uint32_t> notes;
    for (const auto& packet : first) notes.push_back(adts_frames_in(packet));
    const bool adts = std::any_of(notes.begin(), notes.end(), [](std::uint32_t c) { return c != 0; });
    if (!adts) {
      chosen = n >= a && n - a < k ? a : n;
    } else {
      bool distrusted = n >= a && n - a >= k;
      const bool all_noted = std::none_of(notes.begin(), notes.end(), [](std::uint32_t c) { return c == 0; });
      if (all_noted) {
        const std::size_t count = std::min(notes.size(), track.samples.size() - 1);
        std::uint64_t noted = 0;
        std::uint64_t frames = 0;
        for (std::size_t i = 0; i < count; ++i) {
          noted += notes[i];
          frames += scale(track.samples[i].duration, rate, timescale);
        }
        if (noted * k >= frames + k) distrusted = true;
      }
      chosen = distrusted ? std::nullopt : std::optional<std::uint64_t>(a);
    }
  }

  TrackLength length;
  length.priming = priming;
  if (chosen && *chosen > 0) {
    length.frames = edit_length ? std::min(*edit_length, *chosen) : *chosen;
    length.end_limit = length.frames;
    length.frames_known = true;
  } else {
    length.end_limit = edit_length;
    length.frames = edit_length.value_or(0);
    length.frames_known = chosen.has_value() || edit_length.has_value();
  }
  return length;
}

}  // namespace

std::expected<std::optional<AudioReader>, AudioError> open_mp4_track(const ByteSource& source, FileKind kind,
                                                                      std::optional<std::uint32_t> requested) {
  auto whole = read_source_to_memory(source);
  if (!whole) return std::unexpected(whole.error());
  const auto file = whole->view;
  auto movie = media::open_isobmff(file);
  if (!movie) return std::optional<AudioReader>{};
  std::vector<std::size_t> audio;
  for (std::size_t i = 0; i < movie->tracks.size(); ++i)
    if (movie->tracks[i].is_audio() && movie->tracks[i].entry) audio.push_back(i);
  if (audio.empty()) return std::optional<AudioReader>{};
  const std::uint32_t index = requested.value_or(0);
  if (index >= audio.size())
    return std::unexpected(AudioError::unsupported(fmt::format("no audio track {}: the file has {}", index, audio.size())));
  const auto& track = movie->tracks[audio[index]];
  if (track.samples.empty()) return std::optional<AudioReader>{};
  const auto& entry = *track.entry;
  if ((entry.sound_version == 1 || entry.sound_version == 2) && entry.frames_per_packet > kLongestPacket)
    return std::unexpected(AudioError::malformed("the file declares packets far longer than any codec uses"));
  for (const auto& sample : track.samples)
    if (sample.offset > file.size() || sample.size > file.size() - sample.offset)
      return std::unexpected(AudioError::malformed("MP4 sample is larger than the file"));

  auto description = describe(track, file);
  if (!description) return std::optional<AudioReader>{};
  for (std::size_t i = 0; i < std::min(track.samples.size(), kFirstPackets); ++i) {
    const auto& sample = track.samples[i];
    const auto bytes = file.subspan(sample.offset, sample.size);
    description->first_packets.emplace_back(bytes.begin(), bytes.end());
  }
  auto setup = decoder_for(*description);
  if (!setup) return std::unexpected(setup.error());
  if (!*setup) return std::optional<AudioReader>{};
  const auto length = track_length(*movie, track, **setup, description->first_packets);
  std::vector<PacketRange> ranges;
  ranges.reserve(track.samples.size());
  for (const auto& sample : track.samples) ranges.push_back({sample.offset, sample.size});
  // Packets are read from the source itself: a file source need not stay in memory.
  return std::optional<AudioReader>(track_reader(packet_list(source, std::move(ranges)), kind, std::move(**setup), length));
}

}  // namespace tessaphon::audio
