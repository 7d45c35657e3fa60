#include "tessaphon/audio/stream_frames.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "tessaphon/audio/ac3_syncframe.hpp"

namespace tessaphon::audio {
namespace {

constexpr std::uint64_t kWindowBytes = 65536;
constexpr std::uint64_t kSearchBytes = 65536;
constexpr std::size_t kConfigFrames = 8;

// Bit rates in kb/s by bit-rate index 1..14: MPEG-1 layers I, II, III, then MPEG-2/2.5 layer I and
// layers II/III.
constexpr std::array<std::array<std::uint16_t, 14>, 5> kBitRates = {{
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
}};
constexpr std::array<std::uint32_t, 3> kMpeg1Rates = {44100, 48000, 32000};

// Frame headers read through a window that moves only when a header falls outside it.
class HeaderWindow {
 public:
  explicit HeaderWindow(const ByteSource& source) : source_(source) {}

  // The `count` bytes at `offset`; an empty span when they run past the end of the file.
  std::expected<std::span<const std::uint8_t>, AudioError> at(std::uint64_t offset, std::uint64_t count) {
    const auto length = source_.len();
    if (offset > length || length - offset < count) return std::span<const std::uint8_t>{};
    if (offset < base_ || offset + count > base_ + bytes_.size()) {
      auto refill = read_exact_to_vec(source_, offset, std::min(kWindowBytes, length - offset));
      if (!refill) return std::unexpected(refill.error());
      bytes_ = std::move(*refill);
      base_ = offset;
    }
    return std::span<const std::uint8_t>(bytes_).subspan(offset - base_, count);
  }

 private:
  const ByteSource& source_;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t base_ = 0;
};

// A frame valid at `offset`: its header parses, is shorter than the frame, and the frame ends
// within the file.
std::expected<std::optional<StreamFrame>, AudioError> frame_at(HeaderWindow& window, std::uint64_t length,
                                                               std::uint64_t offset, FrameSyntax syntax) {
  auto bytes = window.at(offset, syntax == FrameSyntax::Adts ? 7 : syntax == FrameSyntax::Ac3 ? 8 : 4);
  if (!bytes) return std::unexpected(bytes.error());
  if (bytes->empty()) return std::nullopt;
  StreamFrame frame{.offset = offset};
  std::uint32_t header = 0;
  if (syntax == FrameSyntax::Adts) {
    const auto h = parse_adts_header(*bytes);
    if (!h) return std::nullopt;
    frame.length = h->frame_length;
    frame.count = h->raw_blocks;
    header = h->header_length;
  } else if (syntax == FrameSyntax::Ac3) {
    const auto h = parse_ac3_syncframe(*bytes);
    if (!h) return std::nullopt;
    frame.length = h->frame_size;
    frame.count = h->samples();
    header = 8;
  } else {
    const auto h = parse_mpeg_audio_header(*bytes);
    if (!h || h->frame_length == 0) return std::nullopt;
    frame.length = h->frame_length;
    frame.count = h->samples;
    header = 4;
  }
  if (header >= frame.length || frame.length > length - offset) return std::nullopt;
  return frame;
}

// A place to start or resume: a valid frame that ends the file or is followed by another.
std::expected<std::optional<StreamFrame>, AudioError> anchored_frame_at(HeaderWindow& window, std::uint64_t length,
                                                                        std::uint64_t offset, FrameSyntax syntax) {
  auto first = frame_at(window, length, offset, syntax);
  if (!first || !*first) return first;
  const auto end = offset + (*first)->length;
  if (end == length) return first;
  auto second = frame_at(window, length, end, syntax);
  if (!second) return std::unexpected(second.error());
  if (!*second) return std::nullopt;
  return first;
}

std::expected<std::optional<StreamFrame>, AudioError> search(HeaderWindow& window, std::uint64_t length,
                                                             std::uint64_t from, std::uint64_t to, FrameSyntax syntax) {
  for (auto offset = from; offset < to; ++offset) {
    auto frame = anchored_frame_at(window, length, offset, syntax);
    if (!frame || *frame) return frame;
  }
  return std::nullopt;
}

}  // namespace

std::optional<AdtsHeader> parse_adts_header(std::span<const std::uint8_t> b) {
  if (b.size() < 7 || b[0] != 0xFF || (b[1] & 0xF6) != 0xF0) return std::nullopt;
  AdtsHeader h;
  h.header_length = (b[1] & 1) != 0 ? 7 : 9;
  h.object_type = static_cast<std::uint8_t>((b[2] >> 6) + 1);
  h.frequency_index = static_cast<std::uint8_t>((b[2] >> 2) & 0xF);
  if (h.frequency_index >= 13) return std::nullopt;
  h.channel_config = static_cast<std::uint8_t>(((b[2] & 1) << 2) | (b[3] >> 6));
  h.frame_length = (std::uint32_t{b[3] & 3u} << 11) | (std::uint32_t{b[4]} << 3) | (b[5] >> 5);
  h.raw_blocks = static_cast<std::uint8_t>((b[6] & 3) + 1);
  return h;
}

std::expected<MpegAudioHeader, std::string> parse_mpeg_audio_header(std::span<const std::uint8_t> b) {
  if (b.size() < 4) return std::unexpected("truncated header");
  if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return std::unexpected("no frame sync");
  MpegAudioHeader h;
  switch ((b[1] >> 3) & 3) {
    case 0: h.version = MpegVersion::Mpeg25; break;
    case 2: h.version = MpegVersion::Mpeg2; break;
    case 3: h.version = MpegVersion::Mpeg1; break;
    default: return std::unexpected("reserved version");
  }
  const int layer_bits = (b[1] >> 1) & 3;
  if (layer_bits == 0) return std::unexpected("reserved layer");
  h.layer = static_cast<std::uint8_t>(4 - layer_bits);
  const int rate_index = (b[2] >> 2) & 3;
  if (rate_index == 3) return std::unexpected("reserved sampling frequency");
  const int bit_rate_index = b[2] >> 4;
  if (bit_rate_index == 15) return std::unexpected("forbidden bit rate index");
  const bool mpeg1 = h.version == MpegVersion::Mpeg1;
  h.sample_rate = kMpeg1Rates[rate_index] >> (mpeg1 ? 0 : h.version == MpegVersion::Mpeg2 ? 1 : 2);
  h.channel_mode = static_cast<std::uint8_t>(b[3] >> 6);
  h.samples = h.layer == 1 ? 384 : (h.layer == 3 && !mpeg1) ? 576 : 1152;
  if (bit_rate_index == 0) return h;  // free format: the length is not in the header
  const std::size_t table = mpeg1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
  const std::uint32_t bit_rate = std::uint32_t{kBitRates[table][bit_rate_index - 1]} * 1000;
  const std::uint32_t padding = (b[2] >> 1) & 1;
  if (h.layer == 1) h.frame_length = (12 * bit_rate / h.sample_rate + padding) * 4;
  else h.frame_length = h.samples / 8 * bit_rate / h.sample_rate + padding;
  return h;
}

std::optional<XingHeader> parse_xing_header(std::span<const std::uint8_t> frame) {
  const auto header = parse_mpeg_audio_header(frame);
  if (!header) return std::nullopt;
  const bool mono = header->channel_mode == 3;
  const std::size_t side = header->version == MpegVersion::Mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  std::size_t at = 4 + side;
  if (frame.size() < at + 8) return std::nullopt;
  if (std::memcmp(frame.data() + at, "Xing", 4) != 0 && std::memcmp(frame.data() + at, "Info", 4) != 0)
    return std::nullopt;
  const std::uint32_t flags = (std::uint32_t{frame[at + 4]} << 24) | (std::uint32_t{frame[at + 5]} << 16) |
                              (std::uint32_t{frame[at + 6]} << 8) | frame[at + 7];
  at += 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
  XingHeader xing;
  if (frame.size() < at + 24) return xing;
  // The encoder's record: a 9-byte name, then its fields; delay and padding are 12 bits each.
  constexpr std::array<const char*, 4> kEncoders = {"LAME", "Lavc", "Lavf", "GOGO"};
  if (std::ranges::none_of(kEncoders, [&](const char* name) { return std::memcmp(frame.data() + at, name, 4) == 0; }))
    return xing;
  xing.lame = true;
  xing.delay = (std::uint32_t{frame[at + 21]} << 4) | (frame[at + 22] >> 4);
  xing.padding = (std::uint32_t{frame[at + 22] & 0xFu} << 8) | frame[at + 23];
  return xing;
}

std::expected<bool, AudioError> stream_starts_at(const ByteSource& source, std::uint64_t offset, FrameSyntax syntax) {
  HeaderWindow window(source);
  auto frame = anchored_frame_at(window, source.len(), offset, syntax);
  if (!frame) return std::unexpected(frame.error());
  return frame->has_value();
}

std::expected<std::vector<StreamFrame>, AudioError> scan_stream_frames(const ByteSource& source, std::uint64_t start,
                                                                       FrameSyntax syntax) {
  const auto length = source.len();
  HeaderWindow window(source);
  std::vector<StreamFrame> frames;
  const auto search_end = std::min(length, start + std::min(kSearchBytes, length - std::min(start, length)));
  auto first = search(window, length, start, search_end, syntax);
  if (!first) return std::unexpected(first.error());
  if (!*first) return frames;
  for (std::uint64_t offset = (*first)->offset; offset < length;) {
    auto frame = frame_at(window, length, offset, syntax);
    if (!frame) return std::unexpected(frame.error());
    if (!*frame) {
      frame = search(window, length, offset + 1, length, syntax);
      if (!frame) return std::unexpected(frame.error());
      if (!*frame) break;
    }
    frames.push_back(**frame);
    offset = (*frame)->offset + (*frame)->length;
  }
  return frames;
}

std::expected<std::optional<AdtsHeader>, AudioError> choose_adts_config(const ByteSource& source,
                                                                        std::span<const StreamFrame> frames) {
  const auto k = std::min(frames.size(), kConfigFrames);
  std::vector<AdtsHeader> headers;
  for (std::size_t i = 0; i < k; ++i) {
    auto bytes = read_exact_to_vec(source, frames[i].offset, 7);
    if (!bytes) return std::unexpected(bytes.error());
    const auto h = parse_adts_header(*bytes);
    if (!h) return std::nullopt;
    headers.push_back(*h);
  }
  const auto same = [](const AdtsHeader& a, const AdtsHeader& b) {
    return a.object_type == b.object_type && a.frequency_index == b.frequency_index && a.channel_config == b.channel_config;
  };
  std::size_t best = 0;
  std::size_t best_count = 0;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const auto count = static_cast<std::size_t>(std::ranges::count_if(headers, [&](const AdtsHeader& h) { return same(h, headers[i]); }));
    if (count > best_count) best = i, best_count = count;  // strictly more: the earliest wins a tie
  }
  if (headers.empty()) return std::nullopt;
  const auto single = static_cast<std::size_t>(std::ranges::count_if(
      headers, [&](const AdtsHeader& h) { return same(h, headers[best]) && h.raw_blocks == 1; }));
  if (2 * single <= k) return std::nullopt;
  return headers[best];
}

std::expected<StreamLength, AudioError> mpeg_audio_stream_length(const ByteSource& source,
                                                                 std::vector<StreamFrame>& frames) {
  StreamLength length;
  std::optional<XingHeader> xing;
  if (!frames.empty()) {
    auto first = read_exact_to_vec(source, frames.front().offset, frames.front().length);
    if (!first) return std::unexpected(first.error());
    xing = parse_xing_header(*first);
    if (xing) frames.erase(frames.begin());
  }
  std::uint64_t total = 0;
  for (const auto& f : frames) total += f.count;
  if (xing && xing->lame) {
    length.priming = std::uint64_t{xing->delay} + kMpegDecoderDelay;
    const std::uint64_t trimmed = std::uint64_t{xing->delay} + xing->padding;
    length.frames = total > trimmed ? total - trimmed : 0;
    length.end_limit = length.frames;
  } else {
    length.frames = total;
  }
  return length;
}

}  // namespace tessaphon::audio
