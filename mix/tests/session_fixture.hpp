#pragma once
// Small in-memory sessions for the mix tests: tracks playing constant or impulse sources, and
// graph states that take test plug-ins the way the real-time side takes prepared hosted ones.
#include <memory>
#include <string>
#include <vector>

#include "tessaphon/mix/graph_state.hpp"
#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/source_audio.hpp"

namespace tessaphon::mix::testing {

inline tssn::ChannelFormat mono() { return {tssn::ChannelVariant::Mono, 0}; }
inline tssn::ChannelFormat stereo() { return {tssn::ChannelVariant::Stereo, 0}; }

inline void add_source(tssn::Session& s, std::uint64_t id, std::vector<std::vector<float>> channels) {
  auto audio = std::make_shared<tssn::SourceAudio>();
  audio->channels = std::move(channels);
  audio->sample_rate = s.sample_rate;
  s.source_audio[id] = audio;
}

// A source of `frames` samples of `value` on every channel.
inline void add_constant_source(tssn::Session& s, std::uint64_t id, std::size_t channels, std::size_t frames,
                                float value) {
  add_source(s, id, std::vector<std::vector<float>>(channels, std::vector<float>(frames, value)));
}

inline void add_impulse_source(tssn::Session& s, std::uint64_t id, std::size_t frames, std::size_t at) {
  std::vector<float> v(frames, 0.0f);
  v[at] = 1.0f;
  add_source(s, id, {v});
}

inline tssn::Clip audio_clip(std::uint64_t id, std::uint64_t source, std::int64_t start, std::int64_t length) {
  tssn::Clip c;
  c.id = id;
  c.start = start;
  c.length = length;
  c.content.kind = tssn::ClipContent::Kind::Audio;
  c.content.source = source;
  c.fade_in.len = 0;
  c.fade_out.len = 0;
  return c;
}

inline tssn::Track track_of(std::uint64_t id, tssn::TrackKind kind, tssn::ChannelFormat format) {
  tssn::Track t;
  t.id = id;
  t.kind = kind;
  t.format = format;
  t.mixer = tssn::new_mixer(format);
  t.playlists.push_back(tssn::Playlist{});
  return t;
}

// An audio track playing one clip of the source from 0 for `length` samples.
inline tssn::Track audio_track(std::uint64_t id, tssn::ChannelFormat format, std::uint64_t clip_id, std::uint64_t source,
                               std::int64_t length) {
  auto t = track_of(id, tssn::TrackKind::Audio, format);
  t.playlists[0].clips = std::vector<tssn::Clip>{audio_clip(clip_id, source, 0, length)};
  return t;
}

inline tssn::Insert hosted(std::string id) {
  tssn::Insert ins;
  ins.plugin = std::move(id);
  return ins;
}

// A real-time style state (512-sample blocks, prepared instances, hand-back).
inline MixGraphState real_time_state(float rate = 48000.0f) {
  auto state = new_mix_graph_state(kRealTimeBlock, rate);
  state.use_prepared = true;
  state.live_midi_events.reserve(kLiveMidiCapacity);
  return state;
}

inline void prepare(MixGraphState& state, std::uint64_t track, std::int64_t slot, std::string id,
                    dsp::PluginBox instance, std::uint64_t channels) {
  instance->prepare(kRealTimeBlock, channels, state.sample_rate);
  std::vector<PreparedRecord> records;
  records.push_back({{track, slot}, PreparedInstance{std::move(id), std::move(instance), channels}});
  adopt_prepared_instances(state, std::move(records));
}

// One rolling cycle at `position`; the output as two channels.
inline std::vector<std::vector<float>> run_cycle(MixGraphState& state, const tssn::Session& s, std::int64_t position,
                                                 std::uint64_t frames = kRealTimeBlock, std::size_t channels = 2) {
  std::vector<std::vector<float>> out(channels, std::vector<float>(frames, 0.0f));
  state.stopped = false;
  evaluate_mix_graph(state, s, position, frames, out);
  return out;
}

}  // namespace tessaphon::mix::testing
