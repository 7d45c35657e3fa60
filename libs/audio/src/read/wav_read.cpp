// The WAV, RF64 and BW64 header scan: format, speaker layout, broadcast metadata and the range of
// the samples.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "tessaphon/audio/pcm_file_layout.hpp"
#include "tessaphon/audio/wav_header.hpp"

namespace tessaphon::audio {

namespace {

constexpr std::uint64_t kMaxChunks = 100000;
constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
constexpr std::uint32_t kSpeakerBits = 0x40000;

// Reads of the input that give exactly the bytes asked for, or nothing.
struct Bytes {
  const ByteSource& source;

  std::optional<std::vector<std::uint8_t>> at(std::uint64_t offset, std::uint64_t count) const {
    return read_up_to_vec(source, offset, count);
  }
  std::uint64_t size() const { return source.len(); }
};

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(u16(b, at)) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}
std::uint64_t u64(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint64_t>(u32(b, at)) | (static_cast<std::uint64_t>(u32(b, at + 4)) << 32);
}
bool is_id(std::span<const std::uint8_t> b, std::size_t at, const char* id) {
  return std::memcmp(b.data() + at, id, 4) == 0;
}

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

struct Format {
  std::uint16_t tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits = 0;
  std::uint16_t valid_bits = 0;
  std::optional<std::uint32_t> mask;
  bool ambisonic = false;
};

std::expected<Format, AudioError> read_fmt(std::span<const std::uint8_t> body) {
  if (body.size() < 14) return std::unexpected(AudioError::malformed("fmt chunk too short"));
  Format f;
  f.tag = u16(body, 0);
  f.channels = u16(body, 2);
  f.sample_rate = u32(body, 4);
  f.block_align = u16(body, 12);
  f.bits = body.size() >= 16 ? u16(body, 14) : 0;
  f.valid_bits = f.bits;
  if (f.tag != kTagExtensible) return f;
  if (body.size() < 40) return std::unexpected(AudioError::malformed("WAVE_FORMAT_EXTENSIBLE fmt chunk too short"));
  if (u16(body, 16) < 22) return std::unexpected(AudioError::malformed("WAVE_FORMAT_EXTENSIBLE cbSize is below 22"));
  const auto valid = u16(body, 18);
  if (valid > f.bits)
    return std::unexpected(AudioError::malformed("WAVE_FORMAT_EXTENSIBLE valid bits exceed the container size"));
  f.mask = u32(body, 20);
  static constexpr std::uint8_t kStandard[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  static constexpr std::uint8_t kAmbisonic[] = {0x00, 0x00, 0x21, 0x07, 0xD3, 0x11, 0x86,
                                                0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00};
  if (std::memcmp(body.data() + 26, kStandard, sizeof kStandard) == 0) {
    f.tag = u16(body, 24);
  } else if (std::memcmp(body.data() + 26, kAmbisonic, sizeof kAmbisonic) == 0) {
    f.tag = u16(body, 24);
    f.ambisonic = true;
  }
  f.valid_bits = valid != 0 ? valid : f.bits;
  return f;
}

// The speaker mask and its channel count.
std::pair<std::uint32_t, std::uint16_t> channel_mask(const Format& f) {
  if (f.ambisonic) return {0, f.channels};
  if (f.mask) {
    const bool usable = *f.mask != 0 && *f.mask < kSpeakerBits &&
                        static_cast<std::uint16_t>(std::popcount(*f.mask)) == f.channels;
    return {usable ? *f.mask : 0, f.channels};
  }
  if ((f.channels >= 1 && f.channels <= 8) || f.channels == 12) {
    const auto mask = default_wav_channel_mask(f.channels);
    return {mask, static_cast<std::uint16_t>(std::popcount(mask))};
  }
  return {0, f.channels};
}

// A data chunk that declares 0 bytes in a plain RIFF file was often never patched: it is empty
// only when well-formed chunks follow it up to the end of the file; otherwise the samples run to
// the end of the file.
std::uint64_t unpatched_data_length(const Bytes& file, std::uint64_t data_start, std::uint64_t remaining) {
  const auto riff_size = file.at(4, 4);
  const bool consistent = riff_size && static_cast<std::uint64_t>(u32(*riff_size, 0)) + 8 == file.size();
  static constexpr const char* kKnown[] = {"iXML", "LIST", "smpl", "fact", "inst", "bext",
                                           "ID3 ", "id3 ", "PAD ", "cue ", "PEAK", "JUNK"};
  const auto next_id = file.at(data_start, 4);
  const bool known = next_id && std::any_of(std::begin(kKnown), std::end(kKnown),
                                            [&](const char* id) { return is_id(*next_id, 0, id); });
  if (!known && !consistent) return remaining;
  std::uint64_t position = data_start;
  for (;;) {
    const auto header = file.at(position, 8);
    if (!header) return remaining;
    if (!std::all_of(header->begin(), header->begin() + 4, [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; }))
      return remaining;
    const std::uint64_t size = u32(*header, 4);
    position = add_saturating(position, 8 + size);
    if (position == file.size()) return 0;
    position = add_saturating(position, size & 1);
    if (position == file.size()) return 0;
    if (position > file.size()) return remaining;
  }
}

std::string bext_text(std::span<const std::uint8_t> body, std::size_t at, std::size_t size) {
  std::string text;
  for (std::size_t i = at; i < at + size && i < body.size() && body[i] != 0; ++i)
    text.push_back(static_cast<char>(body[i]));
  return text;
}

// The bext chunk's texts and time reference; a chunk too short for the time reference has none.
std::optional<BwfMetadata> read_bext(std::span<const std::uint8_t> body) {
  if (body.size() < 346) return std::nullopt;
  BwfMetadata metadata;
  metadata.description = bext_text(body, 0, 256);
  metadata.originator = bext_text(body, 256, 32);
  metadata.originator_reference = bext_text(body, 288, 32);
  metadata.origination_date = bext_text(body, 320, 10);
  metadata.origination_time = bext_text(body, 330, 8);
  metadata.time_reference = u64(body, 338);
  return metadata;
}

SampleFormat integer_format(std::uint32_t bytes) {
  switch (bytes) {
    case 1: return SampleFormat::U8;
    case 2: return SampleFormat::I16;
    case 3: return SampleFormat::I24;
    default: return SampleFormat::I32;
  }
}

}  // namespace

std::expected<HeaderOutcome, AudioError> read_wav_header(const ByteSource& source) {
  const Bytes file{source};
  const auto head = file.at(0, 12);
  if (!head || !(is_id(*head, 0, "RIFF") || is_id(*head, 0, "RF64") || is_id(*head, 0, "BW64")) ||
      !is_id(*head, 8, "WAVE"))
    return std::unexpected(AudioError::malformed("not a RIFF/RF64 WAVE file"));
  const bool wide = !is_id(*head, 0, "RIFF");

  std::optional<Format> format;
  std::optional<std::uint64_t> ds64_size;
  std::optional<BwfMetadata> metadata;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> data;  // offset, length
  std::uint64_t offset = 12;
  for (std::uint64_t chunk = 0; chunk < kMaxChunks; ++chunk) {
    const auto header = file.at(offset, 8);
    if (!header) break;
    const std::uint64_t declared = u32(*header, 4);
    const std::uint64_t body = add_saturating(offset, 8);
    const std::uint64_t remaining = file.size() > body ? file.size() - body : 0;
    const bool is_data = is_id(*header, 0, "data");
    std::uint64_t size = declared;
    if (is_data && wide && declared == 0xFFFFFFFF) size = ds64_size.value_or(remaining);
    if (!is_data && declared > remaining) break;

    if (is_id(*header, 0, "fmt ")) {
      const auto bytes = file.at(body, std::min<std::uint64_t>(declared, 256));
      if (!bytes) return std::unexpected(AudioError::malformed("fmt chunk too short"));
      auto read = read_fmt(*bytes);
      if (!read) return std::unexpected(read.error());
      format = *read;
    } else if (is_id(*header, 0, "ds64")) {
      const auto bytes = file.at(body, std::min<std::uint64_t>(declared, 64));
      ds64_size = bytes && bytes->size() >= 16 ? std::optional(u64(*bytes, 8)) : std::nullopt;
    } else if (is_id(*header, 0, "bext") && !metadata) {
      if (const auto bytes = file.at(body, std::min<std::uint64_t>(declared, 602))) metadata = read_bext(*bytes);
    } else if (is_data) {
      if (!data) {
        const std::uint64_t length =
            declared != 0 || wide ? std::min(size, remaining) : unpatched_data_length(file, body, remaining);
        data = {body, length};
      }
      if (remaining < size) break;
      if (declared == 0 && !wide) {
        offset = body;
        continue;
      }
    }
    const std::uint64_t next = add_saturating(add_saturating(body, size), size & 1);
    if (next == std::numeric_limits<std::uint64_t>::max()) break;
    offset = next;
  }

  if (!format) return std::unexpected(AudioError::malformed("WAV has no fmt chunk"));
  if (format->channels == 0) return std::unexpected(AudioError::malformed("WAV declares zero channels"));
  if (format->sample_rate == 0) return std::unexpected(AudioError::malformed("WAV declares a zero sample rate"));
  PcmFileLayout layout;
  const auto unsupported = [&] {
    return AudioError::unsupported(fmt::format("WAV format {} with {} bits per sample", format->tag, format->bits));
  };
  if (format->tag == kTagFloat) {
    if (format->bits != 32 && format->bits != 64) return std::unexpected(unsupported());
    layout.sample = {format->bits == 32 ? SampleFormat::F32 : SampleFormat::F64, true, false, false,
                     format->bits / 8u};
  } else if (format->tag == kTagPcm) {
    if (format->bits < 1 || format->bits > 32) return std::unexpected(unsupported());
    const std::uint32_t bytes = (format->bits + 7u) / 8u;
    layout.sample = {integer_format(bytes), false, false, bytes == 1, bytes};
  } else {
    // A-law, mu-law, ADPCM and other codecs are decoded by the general decoding library.
    return NotPcm{metadata};
  }
  if (!data) return std::unexpected(AudioError::malformed("WAV has no data chunk"));
  const auto [mask, mask_channels] = channel_mask(*format);
  auto& info = layout.info;
  info.metadata = metadata;
  info.channel_mask = mask;
  info.mask_channels = mask_channels;
  info.sample_rate = format->sample_rate;
  info.channels = format->channels;
  info.frames = data->second / (format->channels * std::uint64_t{layout.sample.bytes_per_sample});
  info.sample_format = layout.sample.format;
  info.container = FileKind::Wav;
  info.codec = codec::kPcm;
  layout.data_offset = data->first;
  layout.data_len = data->second;
  return layout;
}

}  // namespace tessaphon::audio
