#include "tessaphon/audio/wav_header.hpp"

#include <algorithm>
#include <string_view>

#include "byte_writer.hpp"
#include "tessaphon/base/utf8.hpp"

namespace tessaphon::audio {
namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
constexpr std::uint32_t kDs64Body = 28;  // RIFF size, data size, frames (u64 each), table length
constexpr std::uint32_t kBextBody = 602;
constexpr std::uint64_t kMaxU32 = 0xFFFFFFFF;
// The sub-format GUID 0000000x-0000-0010-8000-00AA00389B71 after its two code bytes.
constexpr std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// What a header of given arguments and frame count measures.
struct Layout {
  std::uint64_t block_align = 0;
  std::uint64_t data_bytes = 0;
  std::uint32_t byte_rate = 0;
  std::uint64_t riff_size = 0;
  bool extensible = false;
  bool rf64 = false;
};

// The mask a plain (not extensible) fmt chunk implies for its channel count.
std::uint64_t plain_mask(std::uint64_t channels) {
  if (channels == 1) return 0x4;
  if (channels == 2) return 0x3;
  return channels >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << channels) - 1;
}

std::expected<Layout, AudioError> measure(const WavHeaderArgs& args, std::uint64_t frames) {
  Layout layout;
  const std::uint64_t bytes_per_sample = args.bits_per_sample / 8;
  if (__builtin_mul_overflow(bytes_per_sample, args.channels, &layout.block_align))
    return std::unexpected(AudioError::too_large("block size overflow"));
  if (layout.block_align >= 65536)
    return std::unexpected(AudioError::encode_failed("too many channels for WAV"));
  if (__builtin_mul_overflow(layout.block_align, frames, &layout.data_bytes))
    return std::unexpected(AudioError::too_large("data size overflow"));
  const std::uint64_t byte_rate = std::uint64_t{args.sample_rate} * layout.block_align;
  if (byte_rate > kMaxU32)
    return std::unexpected(
        AudioError::encode_failed("sample rate × block size overflows the WAV byte rate"));
  layout.byte_rate = static_cast<std::uint32_t>(byte_rate);

  layout.extensible = args.channels > 2 || args.bits_per_sample > 16 ||
                      (args.channel_mask && *args.channel_mask != plain_mask(args.channels));
  std::uint64_t chunks = 8 + (layout.extensible ? 40 : 16);
  if (args.metadata) chunks += 8 + kBextBody;
  if (args.is_float) chunks += 8 + 4;
  // "WAVE", the JUNK or ds64 chunk, the chunks above and the data chunk's header.
  const std::uint64_t fixed = 4 + 8 + kDs64Body + chunks + 8;
  if (__builtin_add_overflow(fixed, layout.data_bytes, &layout.riff_size) ||
      __builtin_add_overflow(layout.riff_size, layout.data_bytes & 1, &layout.riff_size))
    return std::unexpected(AudioError::too_large("WAV size overflow"));
  layout.rf64 = args.force_rf64 || layout.riff_size > kMaxU32;
  return layout;
}

void put_chunk_header(std::vector<std::uint8_t>& out, std::string_view id, std::uint64_t size) {
  put_bytes(out, id);
  put_le(out, static_cast<std::uint32_t>(std::min(size, kMaxU32)));
}

// A text field of fixed width: the longest prefix that fits and ends on a character boundary,
// then zeros.
void put_text_field(std::vector<std::uint8_t>& out, std::string_view text, std::size_t width) {
  const std::size_t length = base::floor_char_boundary(text, width);
  put_bytes(out, text.substr(0, length));
  put_zeros(out, width - length);
}

void put_bext(std::vector<std::uint8_t>& out, const BwfMetadata& metadata) {
  put_chunk_header(out, "bext", kBextBody);
  put_text_field(out, metadata.description, 256);
  put_text_field(out, metadata.originator, 32);
  put_text_field(out, metadata.originator_reference, 32);
  put_text_field(out, metadata.origination_date, 10);
  put_text_field(out, metadata.origination_time, 8);
  put_le(out, metadata.time_reference);  // TimeReferenceLow, then High
  put_le(out, std::uint16_t{1});         // version
  put_zeros(out, 254);                   // UMID, loudness values, reserved
}

void put_fmt(std::vector<std::uint8_t>& out, const WavHeaderArgs& args, const Layout& layout) {
  const std::uint16_t code = args.is_float ? kTagFloat : kTagPcm;
  put_chunk_header(out, "fmt ", layout.extensible ? 40 : 16);
  put_le(out, layout.extensible ? kTagExtensible : code);
  put_le(out, static_cast<std::uint16_t>(args.channels));
  put_le(out, args.sample_rate);
  put_le(out, layout.byte_rate);
  put_le(out, static_cast<std::uint16_t>(layout.block_align));
  put_le(out, args.bits_per_sample);
  if (!layout.extensible) return;
  put_le(out, std::uint16_t{22});     // cbSize
  put_le(out, args.bits_per_sample);  // valid bits
  put_le(out, args.channel_mask.value_or(default_wav_channel_mask(args.channels)));
  put_le(out, code);
  out.insert(out.end(), std::begin(kGuidTail), std::end(kGuidTail));
}

}  // namespace

std::uint32_t default_wav_channel_mask(std::uint64_t channels) {
  constexpr std::uint32_t kTable[] = {0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x13F, 0x63F};
  if (channels >= 1 && channels <= 8) return kTable[channels - 1];
  if (channels == 12) return 0x2D63F;
  if (channels == 0 || channels > 18) return 0;
  return static_cast<std::uint32_t>((std::uint64_t{1} << channels) - 1);
}

std::expected<void, AudioError> check_wav_header(const WavHeaderArgs& args, std::uint64_t frames) {
  auto layout = measure(args, frames);
  if (!layout) return std::unexpected(std::move(layout.error()));
  return {};
}

std::expected<std::vector<std::uint8_t>, AudioError> build_wav_header(const WavHeaderArgs& args,
                                                                      std::uint64_t frames) {
  const auto measured = measure(args, frames);
  if (!measured) return std::unexpected(measured.error());
  const Layout& layout = *measured;

  std::vector<std::uint8_t> out;
  out.reserve(1024);
  if (layout.rf64) {
    put_bytes(out, "RF64");
    put_le(out, static_cast<std::uint32_t>(kMaxU32));
    put_bytes(out, "WAVE");
    put_chunk_header(out, "ds64", kDs64Body);
    put_le(out, layout.riff_size);
    put_le(out, layout.data_bytes);
    put_le(out, frames);
    put_le(out, std::uint32_t{0});  // table length
  } else {
    put_bytes(out, "RIFF");
    put_le(out, static_cast<std::uint32_t>(layout.riff_size));
    put_bytes(out, "WAVE");
    put_chunk_header(out, "JUNK", kDs64Body);
    put_zeros(out, kDs64Body);
  }
  if (args.metadata) put_bext(out, *args.metadata);
  put_fmt(out, args, layout);
  if (args.is_float) {
    put_chunk_header(out, "fact", 4);
    put_le(out, static_cast<std::uint32_t>(std::min(frames, kMaxU32)));
  }
  put_chunk_header(out, "data", layout.rf64 ? kMaxU32 : layout.data_bytes);
  return out;
}

}  // namespace tessaphon::audio
