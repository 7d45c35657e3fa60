#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaphon::tssn {

class JsonReader;
class JsonWriter;

enum class ChannelVariant : std::uint8_t {
  Mono, Stereo, Lcr, Quad, Lcrs, Surround50, Surround51, Surround60, Surround61, Sdds70, Sdds71,
  Surround70, Surround71, Atmos702, Atmos712, Atmos502, Atmos512, Atmos504, Atmos514, Atmos704,
  Atmos714, Atmos706, Atmos716, Atmos904, Atmos914, Atmos906, Atmos916, Ambisonics,
};

// The channel layout of a track, bus or output path. `order` is the ambisonic order and means
// nothing for the fixed layouts.
struct ChannelFormat {
  ChannelVariant variant = ChannelVariant::Mono;
  std::uint8_t order = 0;
  friend bool operator==(const ChannelFormat& a, const ChannelFormat& b) {
    return a.variant == b.variant && (a.variant != ChannelVariant::Ambisonics || a.order == b.order);
  }
};

// The name written in the document ("Surround51", "Ambisonics").
std::string_view to_text(ChannelVariant variant);

// The formats in the order they are offered and tried: 34 entries.
std::span<const ChannelFormat> channel_format_list();

std::uint32_t channel_count(ChannelFormat format);
// The display name ("5.1", "3rd Order Ambisonics").
std::string_view channel_format_label(ChannelFormat format);
// A display name, trimmed of Unicode white space, compared with ASCII letters folded.
std::optional<ChannelFormat> parse_channel_format(std::string_view text);
// "L", "LFE", "W" ... or the 1-based channel number past the layout.
std::string channel_label(ChannelFormat format, std::uint32_t index);
// The WAVE_FORMAT_EXTENSIBLE speaker mask; 0 for ambisonics.
std::uint32_t channel_mask(ChannelFormat format);
ChannelFormat format_for_channel_count(std::uint64_t channels);

void write_json(JsonWriter& out, ChannelFormat format);
bool read_json(JsonReader& in, ChannelFormat& format);

}  // namespace tessaphon::tssn
