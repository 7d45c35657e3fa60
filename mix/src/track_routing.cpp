#include <algorithm>
#include <cmath>
#include <limits>

#include "tessaphon/mix/channel_matrix.hpp"
#include "tessaphon/mix/channel_widths.hpp"
#include "tessaphon/mix/graph_state.hpp"
#include "tessaphon/tssn/automation_lane.hpp"

namespace tessaphon::mix {

using tssn::AutoParam;
using tssn::AutomationMode;
using tssn::OutputTarget;

namespace {

constexpr std::int64_t kPanStep = 64;

const tssn::AutomationLane* lane_with_points(const tssn::Track& track, AutoParam::Kind kind, std::uint64_t index) {
  const auto* lane = tssn::find_automation_lane(track, AutoParam{kind, static_cast<std::uint8_t>(index), {}});
  return lane != nullptr && !lane->points.empty() ? lane : nullptr;
}

// A lane that can be followed per sample: finite values in position order.
bool followable(const tssn::AutomationLane* lane) {
  if (lane == nullptr || lane->points.empty()) return false;
  for (std::size_t i = 0; i < lane->points.size(); ++i) {
    if (!std::isfinite(lane->points[i].value)) return false;
    if (i > 0 && lane->points[i].at < lane->points[i - 1].at) return false;
  }
  return true;
}

bool is_ambisonic(tssn::ChannelFormat f) { return f.variant == tssn::ChannelVariant::Ambisonics; }

std::int64_t sat_sub(std::int64_t a, std::uint64_t b) {
  std::int64_t r = 0;
  if (b > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
      __builtin_sub_overflow(a, static_cast<std::int64_t>(b), &r)) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return r;
}

void route_sends(MixGraphState& state, const tssn::Track& track, TrackRuntime& rt, tssn::ChannelFormat source_format,
                 std::int64_t position, std::uint64_t frames) {
  const auto& m = track.mixer;
  if (m.sends.empty() || rt.muted) return;
  const std::uint64_t source_n = rt.channel_buffers.size();
  for (std::size_t i = 0; i < m.sends.size(); ++i) {
    const auto& send = m.sends[i];
    if (!send || send->target.kind != OutputTarget::Kind::Bus) continue;
    const auto found = state.bus_runtimes.find(send->target.bus);
    if (found == state.bus_runtimes.end()) continue;
    BusRuntime& bus = found->second;
    const auto& source = send->pre_fader ? rt.pre_fader_tap : rt.channel_buffers;
    const LatencyTag tag = send->pre_fader ? rt.pre_fader_latency : rt.output_latency;
    const std::int64_t lane_offset = tag.is_known() ? static_cast<std::int64_t>(std::min<std::uint64_t>(tag.samples, INT64_MAX)) : 0;
    const std::int64_t auto_position = tag.is_known() ? sat_sub(position, tag.samples) : position;
    const bool automation = m.automation_mode != AutomationMode::Off && i < 256;
    const bool no_ambisonics = !is_ambisonic(source_format) && !is_ambisonic(bus.format);
    const tssn::AutomationLane* mute_lane = nullptr;
    if (no_ambisonics && automation) {
      const auto* lane = lane_with_points(track, AutoParam::Kind::SendMute, i);
      if (followable(lane)) mute_lane = lane;
    }
    if (send->mute) continue;
    float level = send->level_db;
    if (m.automation_mode != AutomationMode::Off) {
      const auto* lane = lane_with_points(track, AutoParam::Kind::SendLevel, i < 256 ? i : 0);
      if (lane != nullptr) level = std::clamp(tssn::lane_value_at(*lane, position, level), -144.0f, 12.0f);
    }
    if (std::isnan(level) || level <= -144.0f) continue;
    const float gain = static_cast<float>(std::pow(10.0, std::min(level, 200.0f) / 20.0));
    if (!(gain > 0.0f)) continue;
    bus.latency = merge_latency(bus.latency, tag);
    if (no_ambisonics && source_n == 1 && bus.format.variant == tssn::ChannelVariant::Stereo && automation) {
      const auto* pan_lane = lane_with_points(track, AutoParam::Kind::SendPan, i);
      if (followable(pan_lane)) {
        LaneCursor pan = lane_cursor(*pan_lane, auto_position);
        LaneCursor mute;
        if (mute_lane != nullptr) mute = lane_cursor(*mute_lane, auto_position);
        if (!source.empty()) {
          pan_mono_to_stereo(source[0], frames, bus.channel_buffers, gain, position, lane_offset, pan,
                             mute_lane != nullptr ? &mute : nullptr);
        }
        continue;
      }
    }
    PanInput pan;
    if (source_n == 1) {
      pan.first = send->pan;
      pan.second = 0.0f;
    } else {
      pan.first = -1.0f;
      pan.second = 1.0f;
    }
    if (send->surround) {
      pan.surround = send->surround;
    } else if (send->follow_main_pan && m.surround) {
      pan.surround = m.surround;
    }
    const ChannelMatrix matrix =
        build_channel_matrix(source_format, source_n, bus.format, bus.channel_buffers.size(), pan);
    if (mute_lane == nullptr) {
      mix_through_matrix(source, 0, frames, bus.channel_buffers, gain, matrix);
    } else {
      LaneCursor mute = lane_cursor(*mute_lane, auto_position);
      mix_through_matrix_gated(source, frames, bus.channel_buffers, matrix, gain, position, lane_offset, mute);
    }
  }
}

}  // namespace

void route_track_signal(MixGraphState& state, const tssn::Track& track, TrackRuntime& rt, std::int64_t position,
                        std::uint64_t frames) {
  auto meter = state.meters.find(track.id);
  if (meter == state.meters.end()) meter = state.meters.emplace(track.id, MeterRecord{}).first;
  fill_meter_record(meter->second, rt.channel_buffers, frames, rt.meter_value);
  meter->second.fault_slot = rt.failed_index;
  meter->second.fault_count = rt.failure_count;

  const std::uint64_t source_n = rt.channel_buffers.size();
  const tssn::ChannelFormat source_format = format_for_channel_count(track, source_n);
  route_sends(state, track, rt, source_format, position, frames);

  const auto& m = track.mixer;
  if (m.output.kind != OutputTarget::Kind::Main && m.output.kind != OutputTarget::Kind::Bus) return;
  std::span<const std::vector<float>> source = rt.channel_buffers;
  if (rt.output_stage_delay.delay != 0) {
    if (rt.output_stage_buffers.size() != source_n) rt.output_stage_buffers.resize(source_n);
    for (std::size_t c = 0; c < source_n; ++c) {
      auto& copy = rt.output_stage_buffers[c];
      if (rt.channel_buffers[c].size() < frames) {
        copy.clear();
        continue;
      }
      copy.resize(frames);
      std::copy_n(rt.channel_buffers[c].begin(), frames, copy.begin());
    }
    delay_line_process(rt.output_stage_delay, rt.output_stage_buffers, frames);
    source = rt.output_stage_buffers;
  }
  std::span<std::vector<float>> destination;
  tssn::ChannelFormat destination_format;
  if (m.output.kind == OutputTarget::Kind::Main) {
    destination = state.main_buffers;
    destination_format = state.main_format;
  } else {
    const auto found = state.bus_runtimes.find(m.output.bus);
    if (found == state.bus_runtimes.end()) return;
    BusRuntime& bus = found->second;
    destination = bus.channel_buffers;
    destination_format = bus.format;
    bus.latency = merge_latency(bus.latency, add_latency(rt.output_latency, rt.output_stage_delay.delay));
  }
  const bool automation = m.automation_mode != AutomationMode::Off;
  const auto* pan0 = automation ? lane_with_points(track, AutoParam::Kind::Pan, 0) : nullptr;
  const auto* pan1 = automation ? lane_with_points(track, AutoParam::Kind::Pan, 1) : nullptr;
  const bool split = pan0 != nullptr || pan1 != nullptr;
  std::uint64_t done = 0;
  while (done < frames) {
    std::uint64_t end = frames;
    std::int64_t read_at = position;
    if (split) {
      const std::int64_t here = position + static_cast<std::int64_t>(done);
      const std::int64_t floor64 = here - (((here % kPanStep) + kPanStep) % kPanStep);
      read_at = floor64;
      end = std::min<std::uint64_t>(frames, done + static_cast<std::uint64_t>(floor64 + kPanStep - here));
    }
    PanInput pan;
    pan.first = m.pan.empty() ? 0.0f : m.pan[0];
    pan.second = m.pan.size() < 2 ? 1.0f : m.pan[1];
    if (pan0 != nullptr) pan.first = tssn::lane_value_at(*pan0, read_at, pan.first);
    if (pan1 != nullptr) pan.second = tssn::lane_value_at(*pan1, read_at, pan.second);
    pan.surround = m.surround;
    const ChannelMatrix matrix =
        build_channel_matrix(source_format, source_n, destination_format, destination.size(), pan);
    mix_through_matrix(source, done, end, destination, 1.0f, matrix);
    done = end;
  }
}

}  // namespace tessaphon::mix
