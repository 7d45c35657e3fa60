#include "tessaphon/playback/transport.hpp"

#include <algorithm>

#include "tessaphon/playback/output_status.hpp"

namespace tessaphon::playback {

std::optional<std::pair<std::uint64_t, std::uint64_t>> loop_in_force(bool enabled, std::uint64_t start,
                                                                     std::uint64_t end) {
  const std::uint64_t length = end > start ? end - start : 0;
  if (!enabled || length < kMinLoopSamples) return std::nullopt;
  return std::pair{start, end};
}

std::uint16_t main_output_channel_count(const std::optional<tssn::ChannelFormat>& format) {
  using V = tssn::ChannelVariant;
  if (!format) return 2;
  switch (format->variant) {
    case V::Mono:
    case V::Stereo: return 2;
    case V::Lcr: return 3;
    case V::Quad:
    case V::Lcrs: return 4;
    case V::Surround50: return 5;
    case V::Surround51:
    case V::Surround60: return 6;
    case V::Surround61:
    case V::Sdds70:
    case V::Surround70:
    case V::Atmos502: return 7;
    case V::Sdds71:
    case V::Surround71:
    case V::Atmos512: return 8;
    case V::Atmos702:
    case V::Atmos504: return 9;
    case V::Atmos712:
    case V::Atmos514: return 10;
    case V::Atmos704: return 11;
    case V::Atmos714: return 12;
    case V::Atmos706:
    case V::Atmos904: return 13;
    case V::Atmos716:
    case V::Atmos914: return 14;
    case V::Atmos906: return 15;
    case V::Atmos916: return 16;
    case V::Ambisonics: {
      const unsigned m = std::clamp<unsigned>(format->order, 1, 7) + 1;
      return m * m > 16 ? 2 : static_cast<std::uint16_t>(m * m);
    }
  }
  return 2;
}

std::uint16_t main_output_channel_count(const tssn::Session& session) {
  if (session.outputs.empty()) return 2;
  return main_output_channel_count(std::optional(session.outputs.front().format));
}

HealthCounts read_health(AudioHealth& health, bool reset) {
  if (reset)
    return {health.callbacks.exchange(0), health.xruns.exchange(0), health.late_callbacks.exchange(0),
            health.worst_load.exchange(0)};
  return {health.callbacks.load(), health.xruns.load(), health.late_callbacks.load(), health.worst_load.load()};
}

}  // namespace tessaphon::playback
