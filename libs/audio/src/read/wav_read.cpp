// The WAV, RF64 and BW64 header scan and the conversion of their PCM and float samples.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/wav_header.hpp"

namespace tessaphon::audio {

namespace {

constexpr std::uint64_t kMaxChunks = 100000;
constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
constexpr std::uint32_t kSpeakerBits = 0x40000;

// The input with reads that give exactly the bytes asked for, or nothing.
struct Bytes {
  std::span<const std::uint8_t> data;

  std::optional<std::span<const std::uint8_t>> at(std::uint64_t offset, std::uint64_t count) const {
    if (offset > data.size() || count > data.size() - offset) return std::nullopt;
    return data.subspan(offset, count);
  }
  std::uint64_t size() const { return data.size(); }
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

// Where the samples are and how to read them.
struct PcmLayout {
  AudioInfo info;
  bool is_float = false;
  bool is_unsigned = false;
  std::uint64_t bytes_per_sample = 0;
  std::uint64_t data_offset = 0;
  std::uint64_t data_len = 0;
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

std::expected<PcmLayout, AudioError> read_wav_header(const Bytes& file) {
  const auto head = file.at(0, 12);
  if (!head || !(is_id(*head, 0, "RIFF") || is_id(*head, 0, "RF64") || is_id(*head, 0, "BW64")) ||
      !is_id(*head, 8, "WAVE"))
    return std::unexpected(AudioError::malformed("not a RIFF/RF64 WAVE file"));
  const bool wide = !is_id(*head, 0, "RIFF");

  std::optional<Format> format;
  std::optional<std::uint64_t> ds64_size;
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
  PcmLayout layout;
  const auto unsupported = [&] {
    return AudioError::unsupported(fmt::format("WAV format {} with {} bits per sample", format->tag, format->bits));
  };
  if (format->tag == kTagFloat) {
    if (format->bits != 32 && format->bits != 64) return std::unexpected(unsupported());
    layout.is_float = true;
    layout.bytes_per_sample = format->bits / 8;
  } else if (format->tag == kTagPcm) {
    if (format->bits < 1 || format->bits > 32) return std::unexpected(unsupported());
    layout.bytes_per_sample = (format->bits + 7u) / 8u;
    layout.is_unsigned = layout.bytes_per_sample == 1;
  } else {
    // A-law, mu-law, ADPCM and other codecs are not converted here.
    return std::unexpected(unsupported());
  }
  if (!data) return std::unexpected(AudioError::malformed("WAV has no data chunk"));
  const auto [mask, mask_channels] = channel_mask(*format);
  layout.info.channel_mask = mask;
  layout.info.mask_channels = mask_channels;
  layout.info.sample_rate = format->sample_rate;
  layout.info.channels = format->channels;
  layout.info.frames = data->second / (format->channels * layout.bytes_per_sample);
  layout.data_offset = data->first;
  layout.data_len = data->second;
  return layout;
}

float convert_sample(const std::uint8_t* bytes, const PcmLayout& layout) {
  if (layout.is_float) {
    double value = 0.0;
    if (layout.bytes_per_sample == 4) {
      std::uint32_t bits = 0;
      for (int i = 3; i >= 0; --i) bits = (bits << 8) | bytes[i];
      value = std::bit_cast<float>(bits);
    } else {
      std::uint64_t bits = 0;
      for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
      value = std::bit_cast<double>(bits);
    }
    const auto sample = static_cast<float>(value);
    return std::isfinite(sample) ? sample : 0.0f;
  }
  // Samples are scaled by their container width: full scale of 24 bits in 3 bytes is 2^23.
  const auto count = static_cast<int>(layout.bytes_per_sample);
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  if (layout.is_unsigned) value ^= 1u << (8 * count - 1);
  const auto shifted = static_cast<std::int32_t>(value << (32 - 8 * count));
  return static_cast<float>(static_cast<double>(shifted) * 0x1p-31);
}

}  // namespace

std::expected<DecodedAudio, AudioError> decode_audio_file(std::span<const std::uint8_t> bytes,
                                                          std::optional<std::string_view>, const DecodeOptions& options) {
  const Bytes file{bytes};
  const auto layout = read_wav_header(file);
  if (!layout) return std::unexpected(layout.error());
  const auto channels = layout->info.channels;
  const auto frames = layout->info.frames;
  const std::uint64_t samples =
      frames > std::numeric_limits<std::uint64_t>::max() / channels ? std::numeric_limits<std::uint64_t>::max()
                                                                    : frames * channels;
  if (samples > options.max_samples)
    return std::unexpected(AudioError::too_large(fmt::format("{} samples exceeds the decode limit", samples)));

  DecodedAudio decoded;
  decoded.sample_rate = layout->info.sample_rate;
  decoded.channel_mask = layout->info.channel_mask;
  decoded.channels.assign(channels, {});
  for (auto& channel : decoded.channels) channel.reserve(frames);
  const auto frame_bytes = channels * layout->bytes_per_sample;
  const std::uint8_t* sample = bytes.data() + layout->data_offset;
  for (std::uint64_t frame = 0; frame < frames; ++frame) {
    for (std::uint16_t channel = 0; channel < channels; ++channel) {
      decoded.channels[channel].push_back(convert_sample(sample + channel * layout->bytes_per_sample, *layout));
    }
    sample += frame_bytes;
  }
  return decoded;
}

std::expected<AudioInfo, AudioError> audio_file_info(std::span<const std::uint8_t> bytes,
                                                     std::optional<std::string_view>) {
  const auto layout = read_wav_header(Bytes{bytes});
  if (!layout) return std::unexpected(layout.error());
  return layout->info;
}

}  // namespace tessaphon::audio
