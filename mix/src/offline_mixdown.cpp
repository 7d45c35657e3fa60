#include "tessaphon/mix/offline_mixdown.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tessaphon/mix/channel_matrix.hpp"
#include "tessaphon/mix/channel_widths.hpp"
#include "tessaphon/mix/clip_render.hpp"
#include "tessaphon/mix/meter_record.hpp"

namespace tessaphon::mix {

namespace {

constexpr std::uint64_t kClipChunk = 4096;

std::uint64_t range_frames(std::int64_t start, std::int64_t end) {
  if (end <= start) return 0;
  std::int64_t d = 0;
  if (__builtin_sub_overflow(end, start, &d)) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(d);
}

}  // namespace

std::uint64_t mixdown_channel_count(const tssn::Session& session, MixdownTarget target) {
  if (target.bus) {
    for (const auto& b : session.busses) {
      if (b.id == target.bus_id) return format_channel_count(b.format);
    }
    return 0;
  }
  return main_layout(session).width;
}

OfflineMix new_offline_mix(const tssn::Session& session, MixdownTarget target, std::int64_t start, std::int64_t end,
                           std::uint64_t block_length) {
  OfflineMix mix;
  mix.target = target;
  mix.graph = new_mix_graph_state(block_length, static_cast<float>(session.sample_rate));
  mix.graph.offline = true;
  const std::uint64_t channels = mixdown_channel_count(session, target);
  mix.buffers.assign(channels, std::vector<float>(mix.graph.block_length, 0.0f));
  mix.start = start;
  mix.total = channels > 0 ? range_frames(start, end) : 0;
  return mix;
}

std::optional<MixdownBlock> mixdown_offline(OfflineMix& mix, const tssn::Session& session) {
  if (mix.done >= mix.total) return std::nullopt;
  const std::uint64_t n = std::min(mix.total - mix.done, mix.graph.block_length);
  std::int64_t at = 0;
  if (__builtin_add_overflow(mix.start, static_cast<std::int64_t>(std::min<std::uint64_t>(mix.done, INT64_MAX)), &at)) {
    at = std::numeric_limits<std::int64_t>::max();
  }
  mix.graph.stopped = false;
  if (mix.target.bus) {
    evaluate_mix_graph(mix.graph, session, at, n, {});
    read_bus_signal(mix.graph, mix.target.bus_id, n, mix.buffers);
  } else {
    evaluate_mix_graph(mix.graph, session, at, n, mix.buffers);
  }
  if (mix.done == 0) {
    if (mix.target.bus) {
      const bool aux_fed = std::find(mix.graph.aux_fed_buses.begin(), mix.graph.aux_fed_buses.end(),
                                     mix.target.bus_id) != mix.graph.aux_fed_buses.end();
      mix.skip = mix.graph.track_latency + (aux_fed ? mix.graph.bus_latency : 0);
    } else {
      mix.skip = mix.graph.total_latency;
    }
    if (__builtin_add_overflow(mix.total, mix.skip, &mix.total)) mix.total = std::numeric_limits<std::uint64_t>::max();
  }
  const std::uint64_t drop = mix.skip > mix.done ? std::min(mix.skip - mix.done, n) : 0;
  mix.done += n;
  if (drop > 0 && drop < n) {
    for (auto& b : mix.buffers) std::copy(b.begin() + static_cast<std::ptrdiff_t>(drop), b.begin() + static_cast<std::ptrdiff_t>(n), b.begin());
  }
  return MixdownBlock{mix.buffers, n - drop};
}

std::uint64_t track_render_channels(const tssn::Track& track) { return format_channel_count(track.format); }

std::uint64_t commit_render_channels(const tssn::Track& track) {
  tssn::Session shape;
  shape.outputs = {tssn::OutputPath{"Out", 0, track.format}};
  return main_layout(shape).width;
}

std::vector<std::vector<float>> render_track_commit(const tssn::Session& session, std::uint64_t track_id,
                                                    std::int64_t start, std::int64_t end) {
  tssn::Session clone = session;
  const tssn::Track* original = session.tracks.find_if([&](const tssn::Track& t) { return t.id == track_id; });
  tssn::ChannelFormat format{tssn::ChannelVariant::Stereo, 0};
  if (original != nullptr) {
    format = original->format;
    if (format.variant == tssn::ChannelVariant::Mono) format.variant = tssn::ChannelVariant::Stereo;
  }
  clone.outputs = {tssn::OutputPath{"Out", 0, format}};
  for (auto& t : clone.tracks) {
    if (t.id != track_id) {
      t.inactive = true;
      continue;
    }
    auto& m = t.mixer;
    m.volume_db = 0.0f;
    m.mute = false;
    m.solo = false;
    m.output = tssn::OutputTarget::main();
    m.pan = t.format.variant == tssn::ChannelVariant::Mono ? std::vector<float>{0.0f} : std::vector<float>{-1.0f, 1.0f};
    m.surround.reset();
    for (auto& s : m.sends) s.reset();
    std::erase_if(t.automation,
                  [](const tssn::AutomationLane& l) { return l.param.kind != tssn::AutoParam::Kind::Plugin; });
  }
  const std::uint64_t channels = mixdown_channel_count(clone, MixdownTarget::main());
  const std::uint64_t frames = std::min(range_frames(start, end), kMaxRenderSamples / std::max<std::uint64_t>(channels, 1));
  std::vector<std::vector<float>> result(channels);
  for (auto& r : result) r.reserve(frames);
  OfflineMix mix = new_offline_mix(clone, MixdownTarget::main(), start, start + static_cast<std::int64_t>(frames), kOfflineBlock);
  while (const auto block = mixdown_offline(mix, clone)) {
    for (std::size_t c = 0; c < std::min(result.size(), block->buffers.size()); ++c) {
      const auto& b = block->buffers[c];
      if (b.size() < block->frames) continue;
      result[c].insert(result[c].end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(block->frames));
    }
  }
  if (original != nullptr && original->format.variant == tssn::ChannelVariant::Mono && !result.empty()) {
    // A centred mono track reaches each side at the pan law's centre gain; undo exactly that.
    const float unity = 1.0f / mono_centre_gain();
    result.resize(1);
    for (auto& s : result[0]) s *= unity;
  }
  return result;
}

std::vector<std::vector<float>> render_track_offline(const tssn::Session& session, std::uint64_t track_id,
                                                     std::int64_t start, std::int64_t end) {
  const tssn::Track* track = session.tracks.find_if([&](const tssn::Track& t) { return t.id == track_id; });
  if (track == nullptr) return {};
  const std::uint64_t c = track_render_channels(*track);
  const std::uint64_t frames = std::min(range_frames(start, end), kMaxRenderSamples / std::max<std::uint64_t>(c, 1));
  std::vector<std::vector<float>> result(c, std::vector<float>(frames, 0.0f));
  const auto tail = static_cast<std::uint64_t>(std::max(0.0, std::round(10.0 * session.sample_rate)));
  if (track->active_playlist >= track->playlists.size()) return result;
  std::vector<std::vector<float>> scratch;
  const auto clip_offset = [&](std::int64_t at) -> std::uint64_t {
    if (at <= start) return 0;
    return std::min(range_frames(start, at), frames);
  };
  for (const auto& clip : track->playlists[track->active_playlist].clips) {
    if (clip.muted) continue;
    const std::int64_t clip_end = clip.start + clip.length;
    if (!(clip.start < clip_end && clip.start < end && start < clip_end && start < end)) continue;
    const auto settings = clip_effect_settings(session, clip.id);
    if (!settings) {
      render_audio_clip(session, clip, start, frames, result);
      continue;
    }
    if (scratch.size() != c) scratch.assign(c, std::vector<float>(kClipChunk, 0.0f));
    ClipEffectState state;
    state.channels = c;
    state.sample_rate = static_cast<float>(session.sample_rate);
    apply_clip_effects(state, *settings, nullptr);
    const std::uint64_t p0 = clip_offset(clip.start) / 32 * 32;
    const std::uint64_t e = clip_offset(clip_end);
    const std::uint64_t tail_end = std::min(e + tail, frames);
    if (state.eq || state.compressor) {
      std::uint64_t warm = std::min<std::uint64_t>(p0, session.sample_rate) / 32 * 32;
      while (warm > 0) {
        const std::uint64_t k = std::min(warm, kClipChunk);
        for (auto& s : scratch) std::fill(s.begin(), s.end(), 0.0f);
        process_clip_effects(state, scratch, k);
        warm -= k;
      }
    }
    std::uint64_t p = p0;
    while (p < frames) {
      const std::uint64_t k = std::min(frames - p, kClipChunk);
      for (auto& s : scratch) std::fill(s.begin(), s.end(), 0.0f);
      if (p < e) render_audio_clip(session, clip, start + static_cast<std::int64_t>(p), k, scratch);
      process_clip_effects(state, scratch, k);
      float peak = 0.0f;
      for (std::size_t ch = 0; ch < std::min<std::size_t>(c, scratch.size()); ++ch) {
        if (result[ch].size() < p + k) continue;
        const std::size_t m = std::min<std::size_t>(k, scratch[ch].size());
        for (std::size_t i = 0; i < m; ++i) result[ch][p + i] += scratch[ch][i];
        peak = std::max(peak, peak_abs(std::span<const float>(scratch[ch].data(), m)));
      }
      p += k;
      if (p >= e && !(peak >= 1e-9f && p < tail_end)) break;
    }
  }
  return result;
}

std::vector<std::vector<float>> fold_to_stereo(tssn::ChannelFormat format, std::span<const std::vector<float>> input) {
  if (input.size() <= 2) return {input.begin(), input.end()};
  std::size_t longest = 0;
  for (const auto& b : input) longest = std::max(longest, b.size());
  std::vector<std::vector<float>> out(2, std::vector<float>(longest, 0.0f));
  const auto roles = layout_roles(format.variant);
  const bool by_role = format.variant != tssn::ChannelVariant::Ambisonics && roles.size() == input.size() &&
                       format_channel_count(format) == input.size();
  for (std::size_t j = 0; j < input.size(); ++j) {
    float left = 0.0f;
    float right = 0.0f;
    if (by_role) {
      left = speaker_role(roles[j]).fold_left;
      right = speaker_role(roles[j]).fold_right;
    } else if (j == 0) {
      left = right = kSqrtHalf;
    }
    const std::size_t n = std::min(input[j].size(), longest);
    for (std::size_t i = 0; i < n; ++i) {
      if (left != 0.0f) out[0][i] += input[j][i] * left;
      if (right != 0.0f) out[1][i] += input[j][i] * right;
    }
  }
  return out;
}

}  // namespace tessaphon::mix
