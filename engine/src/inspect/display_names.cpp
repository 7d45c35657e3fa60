#include "tessaphon/engine/inspect/display_names.hpp"

#include <array>
#include <cstddef>

namespace tessaphon::engine {
namespace {

template <std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& names, std::size_t index) {
  return index < N ? names[index] : names[N - 1];
}

constexpr std::array<std::string_view, 27> kLayoutNames = {
    "Mono",  "Stereo", "LCR",   "Quad",  "LCRS",  "5.0",   "5.1",   "6.0",   "6.1",
    "7.0 SDDS", "7.1 SDDS", "7.0", "7.1", "7.0.2", "7.1.2", "5.0.2", "5.1.2", "5.0.4",
    "5.1.4", "7.0.4", "7.1.4", "7.0.6", "7.1.6", "9.0.4", "9.1.4", "9.0.6", "9.1.6"};

constexpr std::array<std::string_view, 7> kAmbisonicNames = {
    "1st Order Ambisonics", "2nd Order Ambisonics", "3rd Order Ambisonics",
    "4th Order Ambisonics", "5th Order Ambisonics", "6th Order Ambisonics",
    "7th Order Ambisonics"};

}  // namespace

std::string_view channel_format_display_name(tssn::ChannelFormat format) {
  if (format.variant == tssn::ChannelVariant::Ambisonics) {
    const bool named = format.order >= 1 && format.order <= 6;
    return named ? kAmbisonicNames[format.order - 1] : kAmbisonicNames.back();
  }
  return pick(kLayoutNames, static_cast<std::size_t>(format.variant));
}

std::string_view track_kind_name(tssn::TrackKind kind) {
  static constexpr std::array<std::string_view, 8> names = {
      "audio", "aux", "master", "midi", "instrument", "vca", "folder", "video"};
  return pick(names, static_cast<std::size_t>(kind));
}

std::string_view automation_mode_display_name(tssn::AutomationMode mode) {
  static constexpr std::array<std::string_view, 7> names = {
      "off", "read", "touch", "latch", "touch/latch", "write", "trim"};
  return pick(names, static_cast<std::size_t>(mode));
}

std::string_view track_height_name(const tssn::TrackHeight& height) {
  static constexpr std::array<std::string_view, 9> names = {
      "custom", "micro", "mini", "small", "medium", "large", "jumbo", "extreme", "fit to window"};
  return pick(names, static_cast<std::size_t>(height.kind));
}

std::string_view timecode_rate_name(time::FrameRate rate) {
  static constexpr std::array<std::string_view, 15> names = {
      "23.976", "24", "25", "29.97", "29.97 Drop", "30", "47.952", "48",
      "50", "59.94", "59.94 Drop", "60", "100", "119.88", "120"};
  return pick(names, static_cast<std::size_t>(rate));
}

std::string_view bit_depth_name(tssn::BitDepth depth) {
  static constexpr std::array<std::string_view, 3> names = {"Int16", "Int24", "Float32"};
  return pick(names, static_cast<std::size_t>(depth));
}

}  // namespace tessaphon::engine
