#pragma once
// Rendering faster than real time on the caller's thread, through the same cycle as playback on a
// graph state of its own: the main mix or a bus over a range with the mix latency removed, one
// track alone (commit), or one track's clips with their clip effects.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tessaphon/mix/graph_state.hpp"

namespace tessaphon::mix {

// Renders never hold more than 2^29 samples over all channels; callers refuse longer requests.
inline constexpr std::uint64_t kMaxRenderSamples = std::uint64_t{1} << 29;

struct MixdownTarget {
  bool bus = false;
  std::uint64_t bus_id = 0;
  static MixdownTarget main() { return {}; }
  static MixdownTarget of_bus(std::uint64_t id) { return {true, id}; }
};

struct OfflineMix {
  MixdownTarget target;
  MixGraphState graph;
  std::vector<std::vector<float>> buffers;
  std::int64_t start = 0;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::uint64_t skip = 0;
};

// The channels a render of the target gives; 0 for a bus that does not exist.
std::uint64_t mixdown_channel_count(const tssn::Session& session, MixdownTarget target);

OfflineMix new_offline_mix(const tssn::Session& session, MixdownTarget target, std::int64_t start, std::int64_t end,
                           std::uint64_t block_length);

struct MixdownBlock {
  std::span<const std::vector<float>> buffers;
  std::uint64_t frames = 0;  // valid samples at the start of each buffer; may be 0
};
// The next block, or none once the range is finished.
std::optional<MixdownBlock> mixdown_offline(OfflineMix& mix, const tssn::Session& session);

// The channels of one track's renders: its own format's count for a track render, and that of
// the output the commit renders through (a mono track through stereo).
std::uint64_t track_render_channels(const tssn::Track& track);
std::uint64_t commit_render_channels(const tssn::Track& track);

// The track rendered alone through its inserts and instrument at unity, without fader, pan, sends
// or the other tracks; a mono track gives one channel.
std::vector<std::vector<float>> render_track_commit(const tssn::Session& session, std::uint64_t track_id,
                                                    std::int64_t start, std::int64_t end);

// The audio clips of the track's active playlist with clip gain, fades and clip effects (with
// their tails), without the mixer. Empty when the track does not exist.
std::vector<std::vector<float>> render_track_offline(const tssn::Session& session, std::uint64_t track_id,
                                                     std::int64_t start, std::int64_t end);

// Multichannel down to two channels by the speakers' fold-down gains; one or two channels are
// copied as they are.
std::vector<std::vector<float>> fold_to_stereo(tssn::ChannelFormat format, std::span<const std::vector<float>> input);

}  // namespace tessaphon::mix
