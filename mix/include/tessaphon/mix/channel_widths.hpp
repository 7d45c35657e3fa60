#pragma once
// Channel counts of tracks, buses and the main mix, and the layout that goes with a count.
#include <cstdint>

#include "tessaphon/tssn/channel_format.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::mix {

// The width of a fixed layout (Mono 1 ... Atmos916 16); for Ambisonics of order byte m the full
// (n × n) count with n = 2 for m = 0, m + 1 up to 6 and 8 beyond, without any cap.
std::uint64_t format_channel_count(tssn::ChannelFormat format);

// The signal widths of buses: as above, Ambisonics capped at 16.
std::uint64_t bus_channel_count(tssn::ChannelFormat format);

// The main mix: its width and the format it is treated as (Mono and ambisonic orders wider than
// 16 channels become Stereo). Without an output path the main mix is Stereo.
struct MainLayout {
  std::uint64_t width = 2;
  tssn::ChannelFormat format{tssn::ChannelVariant::Stereo, 0};
};
MainLayout main_layout(const tssn::Session& session);

// Channels of a track: a Master track takes `main_width`, an Instrument track is at least stereo,
// every other track counts its format (Ambisonics capped at 16).
std::uint64_t track_channel_count(const tssn::Track& track, std::uint64_t main_width);

// The track's own format when it has `count` channels, else the usual layout of that many channels
// (Mono for 0, Stereo above 8), keeping the track's order byte.
tssn::ChannelFormat format_for_channel_count(const tssn::Track& track, std::uint64_t count);

}  // namespace tessaphon::mix
