#include "tessaphon/audio/aiff_header.hpp"

#include <bit>

#include "byte_writer.hpp"

namespace tessaphon::audio {
namespace {

constexpr std::uint32_t kAifcVersion1 = 0xA2805140;

void put_chunk_header(std::vector<std::uint8_t>& out, std::string_view id, std::uint32_t size) {
  put_bytes(out, id);
  put_be(out, size);
}

}  // namespace

std::array<std::uint8_t, 10> aiff_extended_rate(std::uint32_t sample_rate) {
  std::array<std::uint8_t, 10> bytes{};
  if (sample_rate == 0) return bytes;
  const int shift = std::countl_zero(sample_rate);
  const std::uint16_t exponent = static_cast<std::uint16_t>(16414 - shift);
  const std::uint64_t mantissa = std::uint64_t{sample_rate} << (shift + 32);
  bytes[0] = static_cast<std::uint8_t>(exponent >> 8);
  bytes[1] = static_cast<std::uint8_t>(exponent);
  for (int i = 0; i < 8; ++i) bytes[2 + i] = static_cast<std::uint8_t>(mantissa >> (56 - 8 * i));
  return bytes;
}

std::expected<std::vector<std::uint8_t>, AudioError> write_aiff(std::uint64_t channels,
                                                                std::uint32_t sample_rate,
                                                                BitDepth depth,
                                                                std::uint64_t frames) {
  if (channels >= 32768) return std::unexpected(AudioError::encode_failed("too many channels for AIFF"));
  if (frames >= (std::uint64_t{1} << 32))
    return std::unexpected(AudioError::too_large("too many frames for AIFF"));
  const bool aifc = is_float(depth);

  std::vector<std::uint8_t> out;
  out.reserve(128);
  put_chunk_header(out, "FORM", 0);  // the size is filled last
  put_bytes(out, aifc ? "AIFC" : "AIFF");
  if (aifc) {
    put_chunk_header(out, "FVER", 4);
    put_be(out, kAifcVersion1);
  }
  put_chunk_header(out, "COMM", aifc ? 36 : 18);
  put_be(out, static_cast<std::uint16_t>(channels));
  put_be(out, static_cast<std::uint32_t>(frames));
  put_be(out, bits_per_sample(depth));
  const auto rate = aiff_extended_rate(sample_rate);
  out.insert(out.end(), rate.begin(), rate.end());
  if (aifc) {
    put_bytes(out, "fl32");
    out.push_back(12);
    put_bytes(out, "32-bit float");
    out.push_back(0);  // pads the Pascal string to an even length
  }

  // Below 2^15 channels, 2^32 frames and 4 bytes a sample, the product fits easily in 64 bits.
  const std::uint64_t data_bytes = channels * frames * bytes_per_sample(depth);
  if (data_bytes >= 0xFFFFFFF8)
    return std::unexpected(AudioError::too_large("AIFF data exceeds 4 GiB"));
  put_chunk_header(out, "SSND", static_cast<std::uint32_t>(data_bytes + 8));
  put_be(out, std::uint32_t{0});  // offset
  put_be(out, std::uint32_t{0});  // block size

  const std::uint64_t form_size = out.size() - 8 + data_bytes + (data_bytes & 1);
  if (form_size >= (std::uint64_t{1} << 32))
    return std::unexpected(AudioError::too_large("AIFF file exceeds 4 GiB"));
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(form_size >> (24 - 8 * i));
  return out;
}

}  // namespace tessaphon::audio
