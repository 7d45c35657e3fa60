#include "tessaphon/audio/container_checks.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include <fmt/core.h>

#include "tessaphon/audio/file_kind.hpp"
#include "tessaphon/audio/wave_channel_mask.hpp"

namespace tessaphon::audio {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
  return a > kMax - b ? kMax : a + b;
}
std::uint32_t be32(std::span<const std::uint8_t> b, std::uint64_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
std::uint64_t be64(std::span<const std::uint8_t> b, std::uint64_t at) {
  return (std::uint64_t{be32(b, at)} << 32) | be32(b, at + 4);
}
std::uint32_t le32(std::span<const std::uint8_t> b, std::uint64_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}
bool is_id(std::span<const std::uint8_t> b, std::uint64_t at, std::string_view id) {
  return at <= b.size() && b.size() - at >= id.size() && std::memcmp(b.data() + at, id.data(), id.size()) == 0;
}
// `count` bytes fit between `at` and `end`.
bool fits(std::uint64_t at, std::uint64_t count, std::uint64_t end) {
  return at <= end && end - at >= count;
}

AudioError flac_field_too_large() {
  return AudioError::malformed("a FLAC metadata field is larger than its block");
}

std::expected<void, AudioError> check_picture(std::span<const std::uint8_t> d, std::uint64_t start, std::uint64_t end) {
  // `start` is the block body: the picture type, then the MIME length.
  if (!fits(start, 8, end)) return {};
  std::uint64_t at = start + 4;
  const std::uint64_t mime = be32(d, at);
  at += 4;
  if (mime > end - at) return std::unexpected(flac_field_too_large());
  at += mime;
  if (!fits(at, 4, end)) return {};
  const std::uint64_t description = be32(d, at);
  at += 4;
  if (description > end - at) return std::unexpected(flac_field_too_large());
  at += description + 16;
  if (!fits(at, 4, end)) return {};
  const std::uint64_t picture = be32(d, at);
  at += 4;
  if (picture > end - at) return std::unexpected(flac_field_too_large());
  return {};
}

std::expected<void, AudioError> check_comments(std::span<const std::uint8_t> d, std::uint64_t start, std::uint64_t end) {
  if (!fits(start, 4, end)) return {};
  const std::uint64_t vendor = le32(d, start);
  std::uint64_t at = start + 4;
  if (vendor > end - at) return std::unexpected(flac_field_too_large());
  at += vendor;
  if (!fits(at, 4, end)) return {};
  const std::uint32_t count = le32(d, at);
  at += 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!fits(at, 4, end)) return {};
    const std::uint64_t length = le32(d, at);
    at += 4;
    if (length > end - at) return std::unexpected(flac_field_too_large());
    at += length;
  }
  return {};
}

AudioError caf_too_large(std::string_view part) {
  return AudioError::malformed(fmt::format("CAF {} is larger than the file", part));
}

}  // namespace

std::expected<std::uint64_t, AudioError> skip_id3v2_tags(std::span<const std::uint8_t> data) {
  std::uint64_t offset = 0;
  while (offset < data.size() && data.size() - offset >= 10 && is_id(data, offset, "ID3")) {
    const auto length = id3v2_tag_length(data.subspan(offset));
    offset = add_saturating(offset, length);
  }
  if (offset != 0 && offset >= data.size())
    return std::unexpected(AudioError::malformed("ID3v2 tag extends past the end of the file"));
  return offset;
}

std::expected<FlacHeaderFacts, AudioError> check_flac_metadata(std::span<const std::uint8_t> d) {
  FlacHeaderFacts facts;
  const std::uint64_t length = d.size();
  std::uint64_t at = 4;
  bool first = true;
  bool last = false;
  bool streaminfo = false;
  std::optional<std::uint32_t> mask;
  bool comment_seen = false;
  while (!last && fits(at, 4, length)) {
    const std::uint32_t header = be32(d, at);
    last = (header >> 31) != 0;
    const std::uint32_t type = (header >> 24) & 0x7F;
    const std::uint64_t body = at + 4;
    const std::uint64_t declared = header & 0xFFFFFF;
    const std::uint64_t end = std::min(body + declared, length);
    if (first && type == 0) {
      streaminfo = declared == 34;
      if (body + 16 < length) facts.channels = ((d[body + 12] >> 1) & 7) + 1;
      if (fits(body, 18, length)) {
        facts.sample_rate = (std::uint32_t{d[body + 10]} << 12) | (std::uint32_t{d[body + 11]} << 4) | (d[body + 12] >> 4);
        facts.bits_per_sample = (((d[body + 12] & 1u) << 4) | (d[body + 13] >> 4)) + 1;
        facts.total_frames = (std::uint64_t{d[body + 13] & 0x0Fu} << 32) | be32(d, body + 14);
      }
    }
    if (type == 6) {
      if (auto checked = check_picture(d, body, end); !checked) return std::unexpected(checked.error());
    } else if (type == 4) {
      if (auto checked = check_comments(d, body, end); !checked) return std::unexpected(checked.error());
      if (!comment_seen) {
        comment_seen = true;
        mask = find_wave_channel_mask(d.subspan(body, end - body));
      }
    }
    first = false;
    at = body + declared;
  }
  if (facts.channels) {
    std::uint32_t chosen = mask ? (*mask < 0x40000 ? *mask : 0) : default_flac_channel_mask(*facts.channels);
    if (chosen == 0 || static_cast<std::uint32_t>(__builtin_popcount(chosen)) != *facts.channels) chosen = 0;
    facts.channel_mask = chosen;
  }
  facts.empty_stream = streaminfo && last && at == length && facts.sample_rate != 0 && facts.total_frames == 0;
  return facts;
}

std::optional<CafVarint> read_caf_varint(std::span<const std::uint8_t> data, std::uint64_t offset) {
  CafVarint number;
  for (int i = 0; i < 9; ++i) {
    if (offset + number.length >= data.size()) return std::nullopt;
    const auto byte = data[offset + number.length];
    ++number.length;
    number.value = (number.value << 7) | (byte & 0x7Fu);
    if ((byte & 0x80) == 0) return number;
  }
  return std::nullopt;
}

std::expected<void, AudioError> check_caf_chunks(std::span<const std::uint8_t> d) {
  const std::uint64_t length = d.size();
  if (length < 6 || ((d[4] << 8) | d[5]) != 1) return {};
  std::uint64_t at = 8;
  bool first = true;
  bool have_desc = false;
  bool bytes_vary = false;
  bool frames_vary = false;
  while (fits(at, 12, length)) {
    const std::uint64_t declared = be64(d, at + 4);
    const std::uint64_t body = at + 12;
    const std::uint64_t remaining = length - body;
    const bool is_kuki = is_id(d, at, "kuki");
    if (is_kuki && declared > remaining) return std::unexpected(caf_too_large("magic cookie"));
    if (first && !is_id(d, at, "desc")) return {};
    first = false;
    std::uint64_t next = add_saturating(body, declared);
    if (is_id(d, at, "desc")) {
      if (declared != 32 || !fits(body, 32, length)) return {};
      have_desc = true;
      bytes_vary = be32(d, body + 16) == 0;
      frames_vary = be32(d, body + 20) == 0;
    } else if (is_id(d, at, "chan")) {
      if (declared < 12 || !fits(body, 12, length)) return {};
      next = add_saturating(body, add_saturating(12, std::uint64_t{20} * be32(d, body + 8)));
    } else if (is_id(d, at, "pakt") && have_desc) {
      if (declared < 24 || !fits(body, 24, length)) return {};
      const auto packets = static_cast<std::int64_t>(be64(d, body));
      const auto valid = static_cast<std::int64_t>(be64(d, body + 8));
      if (packets < 0 || valid < 0) return {};
      const std::uint64_t table = body + 24;
      if (static_cast<std::uint64_t>(packets) > length - table) return std::unexpected(caf_too_large("packet table"));
      if (!bytes_vary && !frames_vary) {
        if (packets > 0) return std::unexpected(AudioError::malformed("a constant bit rate CAF lists packets"));
      } else {
        std::uint64_t read = table;
        for (std::int64_t i = 0; i < packets; ++i) {
          if (bytes_vary) {
            const auto size = read_caf_varint(d, read);
            if (!size) return std::unexpected(caf_too_large("packet table"));
            if (size->value > length) return std::unexpected(caf_too_large("packet"));
            read += size->length;
          }
          if (frames_vary) {
            const auto frames = read_caf_varint(d, read);
            if (!frames) return std::unexpected(caf_too_large("packet table"));
            read += frames->length;
          }
        }
        next = std::max(next, read);
      }
    } else if (is_id(d, at, "data") && declared == kMax) {
      // A data chunk whose size is not given runs to the end of the file: nothing follows it.
      return {};
    }
    if (next <= at || next >= length) return {};
    at = next;
  }
  return {};
}

std::optional<std::uint32_t> alac_cookie_frame_length(std::span<const std::uint8_t> cookie) {
  std::uint64_t at = 0;
  // Containers such as MP4 keep the cookie inside its own atom: size, "alac", version and flags.
  if (is_id(cookie, 4, "alac")) at = 12;
  // QuickTime may wrap it once more in a "frma" atom.
  if (is_id(cookie, 4, "frma")) {
    at = 12;
    if (is_id(cookie, at + 4, "alac")) at += 12;
  }
  if (!fits(at, 4, cookie.size())) return std::nullopt;
  return be32(cookie, at);
}

}  // namespace tessaphon::audio

namespace tessaphon::audio {

std::expected<void, AudioError> check_wav_info_sizes(std::span<const std::uint8_t> data) {
  const std::uint64_t size = data.size();
  const auto le16 = [&](std::uint64_t at) { return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8)); };
  std::uint64_t at = 12;
  while (fits(at, 8, size) && !is_id(data, at, "data")) {
    const std::uint64_t declared = le32(data, at + 4);
    std::uint64_t step = declared;
    if (is_id(data, at, "LIST") && is_id(data, at + 8, "INFO")) {
      const std::uint64_t end = std::min(add_saturating(at + 8, declared), size);
      for (std::uint64_t entry = at + 12; fits(entry, 8, end);) {
        const std::uint64_t length = le32(data, entry + 4);
        if (!fits(entry + 8, length, size))
          return std::unexpected(AudioError::malformed("a WAV INFO entry is larger than the file"));
        entry += 8 + length + (length & 1);
      }
    } else if (is_id(data, at, "fmt ") && fits(at + 8, 2, size)) {
      // Compressed formats whose extra bytes follow cbSize are stepped over by what they say.
      const auto tag = le16(at + 8);
      if ((tag == 2 || tag == 6 || tag == 7 || tag == 17) && fits(at + 8, 26, size)) step = 18 + le16(at + 8 + 16);
      else if (tag == 0xFFFE) step = 40;
    }
    at = add_saturating(add_saturating(at, 8 + step), step & 1);
  }
  return {};
}

}  // namespace tessaphon::audio
