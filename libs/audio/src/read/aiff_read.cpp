// The AIFF and AIFF-C header scan. All integers of these files are big-endian.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <fmt/core.h>

#include "tessaphon/audio/pcm_file_layout.hpp"

namespace tessaphon::audio {

namespace {

constexpr std::uint64_t kMaxChunks = 100000;

std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{be16(b, at)} << 16) | be16(b, at + 2);
}
std::uint64_t be64(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint64_t{be32(b, at)} << 32) | be32(b, at + 4);
}
bool is_id(std::span<const std::uint8_t> b, std::size_t at, std::string_view id) {
  return b.size() >= at + 4 && std::memcmp(b.data() + at, id.data(), 4) == 0;
}
std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

struct Comm {
  std::int16_t channels = 0;
  std::uint32_t frames = 0;
  std::int16_t sample_size = 0;
  double rate = 0.0;
  std::string compression = "NONE";
};

std::expected<Comm, AudioError> read_comm(std::span<const std::uint8_t> b, bool aifc) {
  if (b.size() < 18 || (aifc && b.size() < 22)) return std::unexpected(AudioError::malformed("COMM chunk too short"));
  Comm comm;
  comm.channels = static_cast<std::int16_t>(be16(b, 0));
  comm.frames = be32(b, 2);
  comm.sample_size = static_cast<std::int16_t>(be16(b, 6));
  const std::uint64_t mantissa = be64(b, 10);
  const int exponent = be16(b, 8) & 0x7FFF;
  if (mantissa != 0) {
    if (exponent == 0x7FFF) return std::unexpected(AudioError::malformed("invalid sample rate"));
    comm.rate = std::ldexp(static_cast<double>(mantissa), exponent - 16446);
    if ((b[8] & 0x80) != 0) comm.rate = -comm.rate;
  }
  if (aifc) comm.compression.assign(reinterpret_cast<const char*>(b.data() + 18), 4);
  return comm;
}

}  // namespace

std::expected<PcmSampleLayout, AudioError> aiff_pcm_layout(int bits, bool big_endian) {
  if (bits < 1 || bits > 32) return std::unexpected(AudioError::unsupported(fmt::format("AIFF sample size {}", bits)));
  const auto bytes = static_cast<std::uint32_t>((bits + 7) / 8);
  const auto format = bits <= 8 ? SampleFormat::U8 : bits <= 16 ? SampleFormat::I16 : bits <= 24 ? SampleFormat::I24
                                                                                                 : SampleFormat::I32;
  return PcmSampleLayout{format, false, big_endian, false, bytes};
}

std::expected<HeaderOutcome, AudioError> read_aiff_header(const ByteSource& source) {
  const std::uint64_t length = source.len();
  const auto head = read_up_to_vec(source, 0, std::min<std::uint64_t>(length, 12));
  if (!head || head->size() < 12 || !is_id(*head, 0, "FORM") || !(is_id(*head, 8, "AIFF") || is_id(*head, 8, "AIFC")))
    return std::unexpected(AudioError::malformed("not an AIFF/AIFF-C file"));
  const bool aifc = is_id(*head, 8, "AIFC");

  std::optional<Comm> comm;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> data;
  std::uint64_t offset = 12;
  for (std::uint64_t chunk = 0; chunk < kMaxChunks; ++chunk) {
    const auto header = read_up_to_vec(source, offset, 8);
    if (!header) break;
    const std::uint64_t size = be32(*header, 4);
    const std::uint64_t body = add_saturating(offset, 8);
    const std::uint64_t remaining = length > body ? length - body : 0;
    const std::uint64_t usable = std::min(size, remaining);
    if (is_id(*header, 0, "COMM")) {
      const auto bytes = read_up_to_vec(source, body, std::min<std::uint64_t>(usable, 64));
      if (!bytes) return std::unexpected(AudioError::malformed("COMM chunk too short"));
      auto read = read_comm(*bytes, aifc);
      if (!read) return std::unexpected(read.error());
      comm = std::move(*read);
    } else if (is_id(*header, 0, "SSND") && !data) {
      std::uint64_t skip = 0;
      if (usable >= 4)
        if (const auto bytes = read_up_to_vec(source, body, 4)) skip = be32(*bytes, 0);
      const std::uint64_t start = std::min(add_saturating(add_saturating(offset, 16), skip), length);
      const std::uint64_t used = add_saturating(8, skip);
      data = {start, usable > used ? usable - used : 0};
    }
    if (size > remaining) break;
    const std::uint64_t next = add_saturating(add_saturating(body, size), size & 1);
    if (next == std::numeric_limits<std::uint64_t>::max()) break;
    offset = next;
  }

  if (!comm) return std::unexpected(AudioError::malformed("AIFF has no COMM chunk"));
  if (comm->channels < 1) return std::unexpected(AudioError::malformed("AIFF declares zero or negative channels"));
  if (!(comm->rate >= 1.0 && comm->rate <= 10000000.0))
    return std::unexpected(AudioError::malformed(fmt::format("AIFF sample rate {} out of range", comm->rate)));

  PcmFileLayout layout;
  const auto& type = comm->compression;
  if (type == "FL32" || type == "fl32") {
    layout.sample = {SampleFormat::F32, true, true, false, 4};
  } else if (type == "FL64" || type == "fl64") {
    layout.sample = {SampleFormat::F64, true, true, false, 8};
  } else if (type == "NONE" || type == "twos" || type == "sowt") {
    auto sample = aiff_pcm_layout(comm->sample_size, type != "sowt");
    if (!sample) return std::unexpected(sample.error());
    layout.sample = *sample;
  } else {
    return NotPcm{};
  }
  if (!data) {
    if (comm->frames != 0)
      return std::unexpected(
          AudioError::malformed(fmt::format("AIFF declares {} frames but has no SSND chunk", comm->frames)));
    data = {length, 0};
  }
  const auto channels = static_cast<std::uint16_t>(comm->channels);
  static constexpr std::uint32_t kMasks[] = {0x4, 0x3, 0x7, 0x33};
  auto& info = layout.info;
  info.channel_mask = channels <= 4 ? kMasks[channels - 1] : 0;
  info.mask_channels = channels;
  info.channels = channels;
  info.sample_rate = static_cast<std::uint32_t>(std::lround(comm->rate));
  info.frames = std::min<std::uint64_t>(comm->frames, data->second / (std::uint64_t{layout.sample.bytes_per_sample} * channels));
  info.sample_format = layout.sample.format;
  info.container = FileKind::Aiff;
  info.codec = codec::kPcm;
  layout.data_offset = data->first;
  layout.data_len = data->second;
  return layout;
}

}  // namespace tessaphon::audio
