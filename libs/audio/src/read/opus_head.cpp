#include "tessaphon/audio/opus_head.hpp"

#include <algorithm>
#include <cstring>

namespace tessaphon::audio {

std::expected<OpusHead, std::string> parse_opus_head(std::uint8_t channels, std::uint16_t pre_skip,
                                                     std::uint32_t input_rate, std::int16_t output_gain,
                                                     std::uint8_t family, std::span<const std::uint8_t> table) {
  if (family == 3) return std::unexpected("channel mapping family 3 (projection)");
  if (channels == 0) return std::unexpected("zero channels");
  OpusHead head{channels, pre_skip, input_rate, output_gain, family, 1, 0, {}};
  if (family == 0) {
    if (channels > 2) return std::unexpected("family 0 allows at most 2 channels");
    head.coupled = static_cast<std::uint8_t>(channels - 1);
    head.mapping = channels == 1 ? std::vector<std::uint8_t>{0} : std::vector<std::uint8_t>{0, 1};
    // A table is not expected; one that is there must say what family 0 implies.
    if (!table.empty()) {
      std::vector<std::uint8_t> implied{1, head.coupled};
      implied.insert(implied.end(), head.mapping.begin(), head.mapping.end());
      if (!std::ranges::equal(table.first(std::min(table.size(), implied.size())), implied) || table.size() < implied.size())
        return std::unexpected("invalid family 0 mapping");
    }
    return head;
  }
  if (family == 1 && channels > 8) return std::unexpected("family 1 allows 1 to 8 channels");
  if (table.size() < std::size_t{2} + channels) return std::unexpected("truncated channel mapping table");
  head.streams = table[0];
  head.coupled = table[1];
  if (head.streams == 0 || head.coupled > head.streams || head.streams + head.coupled > 255)
    return std::unexpected("bad stream counts");
  head.mapping.assign(table.begin() + 2, table.begin() + 2 + channels);
  const unsigned decoded = head.streams + head.coupled;
  if (std::ranges::any_of(head.mapping, [&](std::uint8_t m) { return m != 255 && m >= decoded; }))
    return std::unexpected("channel mapping out of range");
  return head;
}

std::expected<OpusHead, std::string> read_opus_head_packet(std::span<const std::uint8_t> p) {
  if (p.size() < 19 || std::memcmp(p.data(), "OpusHead", 8) != 0) return std::unexpected("not an OpusHead packet");
  if ((p[8] >> 4) != 0) return std::unexpected("unsupported OpusHead version");
  const auto le16 = [&](std::size_t at) { return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8)); };
  const std::uint32_t rate = le16(12) | (std::uint32_t{le16(14)} << 16);
  return parse_opus_head(p[9], le16(10), rate, static_cast<std::int16_t>(le16(16)), p[18], p.subspan(19));
}

}  // namespace tessaphon::audio
