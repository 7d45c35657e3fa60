#include "tessaphon/mix/channel_widths.hpp"

#include <algorithm>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::mix {

using tssn::ChannelVariant;

namespace {

std::uint64_t ambisonic_side(std::uint8_t order) {
  if (order == 0) return 2;
  if (order <= 6) return std::uint64_t{order} + 1;
  return 8;
}

std::uint64_t fixed_width(ChannelVariant v) {
  switch (v) {
    case ChannelVariant::Mono: return 1;
    case ChannelVariant::Stereo: return 2;
    case ChannelVariant::Lcr: return 3;
    case ChannelVariant::Quad:
    case ChannelVariant::Lcrs: return 4;
    case ChannelVariant::Surround50: return 5;
    case ChannelVariant::Surround51:
    case ChannelVariant::Surround60: return 6;
    case ChannelVariant::Surround61:
    case ChannelVariant::Sdds70:
    case ChannelVariant::Surround70:
    case ChannelVariant::Atmos502: return 7;
    case ChannelVariant::Sdds71:
    case ChannelVariant::Surround71:
    case ChannelVariant::Atmos512: return 8;
    case ChannelVariant::Atmos702:
    case ChannelVariant::Atmos504: return 9;
    case ChannelVariant::Atmos712:
    case ChannelVariant::Atmos514: return 10;
    case ChannelVariant::Atmos704: return 11;
    case ChannelVariant::Atmos714: return 12;
    case ChannelVariant::Atmos706:
    case ChannelVariant::Atmos904: return 13;
    case ChannelVariant::Atmos716:
    case ChannelVariant::Atmos914: return 14;
    case ChannelVariant::Atmos906: return 15;
    case ChannelVariant::Atmos916: return 16;
    case ChannelVariant::Ambisonics: return 0;
  }
  return 2;
}

}  // namespace

std::uint64_t format_channel_count(tssn::ChannelFormat format) {
  if (format.variant == ChannelVariant::Ambisonics) {
    const auto n = ambisonic_side(format.order);
    return n * n;
  }
  return fixed_width(format.variant);
}

std::uint64_t bus_channel_count(tssn::ChannelFormat format) {
  return std::min<std::uint64_t>(format_channel_count(format), 16);
}

MainLayout main_layout(const tssn::Session& session) {
  MainLayout layout;
  if (session.outputs.empty()) return layout;
  const auto format = session.outputs.front().format;
  const auto width = format_channel_count(format);
  if (format.variant == ChannelVariant::Mono || width > 16) return layout;
  layout.width = width;
  layout.format = format;
  return layout;
}

std::uint64_t track_channel_count(const tssn::Track& track, std::uint64_t main_width) {
  if (track.kind == tssn::TrackKind::Master) return main_width;
  if (track.kind == tssn::TrackKind::Instrument && track.format.variant == ChannelVariant::Mono) return 2;
  return bus_channel_count(track.format);
}

tssn::ChannelFormat format_for_channel_count(const tssn::Track& track, std::uint64_t count) {
  if (bus_channel_count(track.format) == count) return track.format;
  ChannelVariant v = ChannelVariant::Stereo;
  switch (count) {
    case 0:
    case 1: v = ChannelVariant::Mono; break;
    case 2: v = ChannelVariant::Stereo; break;
    case 3: v = ChannelVariant::Lcr; break;
    case 4: v = ChannelVariant::Quad; break;
    case 5: v = ChannelVariant::Surround50; break;
    case 6: v = ChannelVariant::Surround51; break;
    case 7: v = ChannelVariant::Surround70; break;
    case 8: v = ChannelVariant::Surround71; break;
    default: v = ChannelVariant::Stereo; break;
  }
  return {v, track.format.order};
}

}  // namespace tessaphon::mix
