#pragma once
// Sessions for the clip commands: audio tracks holding clips that play sources whose samples are in
// memory, run through the engine's command entry like every caller.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine::testing {

// A source of `frames` frames per channel holding a 440 Hz tone, added to the session's audio.
inline std::uint64_t add_tone_source(tssn::Session& session, std::string name, std::size_t channels,
                                     std::size_t frames) {
  audio::DecodedAudio audio;
  audio.buffer.sample_rate = session.sample_rate;
  for (std::size_t c = 0; c < channels; ++c) {
    auto& plane = audio.buffer.planes.emplace_back(frames);
    for (std::size_t i = 0; i < frames; ++i)
      plane[i] = 0.5f * static_cast<float>(std::sin(2.0 * 3.141592653589793 * 440.0 * static_cast<double>(i) / 48000.0));
  }
  return conform_sample_rate(session, name, std::move(audio), std::nullopt, tssn::SourceFormat::Wav).value();
}

// Puts the clips on the track's active playlist.
inline void put_clips(tssn::Session& session, std::uint64_t track, std::vector<tssn::Clip> clips) {
  tssn::Track* t = tssn::find_track(session.tracks, track);
  if (t->playlists.empty()) t->playlists.push_back(tssn::Playlist{t->name, {}});
  auto& list = t->playlists[t->active_playlist].clips.mut();
  for (auto& clip : clips) list.push_back(std::move(clip));
}

// The clip `id` as the session holds it on an active playlist.
inline const tssn::Clip& clip_with_id(const Engine& engine, std::uint64_t id) {
  static const tssn::Clip kMissing;
  const auto found = tssn::find_clip_by_id(engine.session(), id);
  if (!found) {
    ADD_FAILURE() << "no clip " << id;
    return kMissing;
  }
  return *found->clip;
}

// Ids of the clips of the track's active playlist, in stored order.
inline std::vector<std::uint64_t> playlist_ids(const Engine& engine, std::uint64_t track) {
  std::vector<std::uint64_t> ids;
  for (const auto& clip : active_clips(track_with_id(engine.session(), track))) ids.push_back(clip.id);
  return ids;
}

// Two audio tracks: "Gtr" with clips 101 [0, 1000), 102 [2000, 3000), 103 [5000, 5500), and "Bass"
// with 201 [0, 4000); a MIDI track "Keys" with the MIDI clip 301 [0, 960). Every audio clip plays
// the one-second stereo source "Tone". Identifiers handed out later start at 1000.
struct ClipScene {
  std::uint64_t gtr = 0;
  std::uint64_t bass = 0;
  std::uint64_t keys = 0;
  std::uint64_t tone = 0;
  tssn::Session session;
};

inline ClipScene clip_scene() {
  ClipScene scene;
  scene.session = tssn::new_session();
  scene.gtr = add_test_track(scene.session, tssn::TrackKind::Audio, "Gtr", {tssn::ChannelVariant::Stereo});
  scene.bass = add_test_track(scene.session, tssn::TrackKind::Audio, "Bass");
  scene.keys = add_test_track(scene.session, tssn::TrackKind::Midi, "Keys");
  scene.tone = add_tone_source(scene.session, "Tone", 2, 48000);
  put_clips(scene.session, scene.gtr,
            {audio_clip(101, 0, 1000, scene.tone), audio_clip(102, 2000, 1000, scene.tone),
             audio_clip(103, 5000, 500, scene.tone)});
  put_clips(scene.session, scene.bass, {audio_clip(201, 0, 4000, scene.tone)});
  put_clips(scene.session, scene.keys, {midi_clip(301, 0, 960)});
  scene.session.next_id = 1000;
  return scene;
}

inline Engine clip_engine() { return engine_new(clip_scene().session); }

}  // namespace tessaphon::engine::testing
