#include "tessaphon/engine/demo/demo_session.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

constexpr std::int64_t kGridBar = 110768;
constexpr std::int64_t kRendered = 2754432;

const tssn::Session& demo() {
  static const tssn::Session session = build_demo_session();
  return session;
}

const tssn::Track& demo_named(const std::string& name) {
  for (const auto& track : demo().tracks)
    if (track.name == name) return track;
  ADD_FAILURE() << name;
  return demo().tracks[0];
}

const std::vector<tssn::Clip>& demo_clips(const std::string& name) {
  const auto& track = demo_named(name);
  return track.playlists[track.active_playlist].clips;
}

const std::vector<std::vector<float>>& demo_audio(const std::string& name) {
  return tssn::find_source_audio(demo().source_audio, demo_clips(name)[0].content.source)->channels;
}

std::int64_t demo_bar(std::int64_t bar) {
  return time::bars_beats_to_samples(demo().tempo, {bar, 1, 0}, 48000);
}

// FNV-1a over the bits of every sample of every source, in source order.
std::uint64_t demo_audio_hash(const tssn::Session& session) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const auto& source : session.sources) {
    for (const auto& channel : tssn::find_source_audio(session.source_audio, source.id)->channels) {
      for (const float sample : channel) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &sample, sizeof bits);
        for (int b = 0; b < 4; ++b) hash = (hash ^ ((bits >> (8 * b)) & 0xFF)) * 0x100000001b3ULL;
      }
    }
  }
  return hash;
}

bool demo_silent(const std::vector<float>& samples, std::int64_t from, std::int64_t to) {
  for (std::int64_t i = from; i < to; ++i)
    if (samples[static_cast<std::size_t>(i)] != 0.0f) return false;
  return true;
}

TEST(DemoSession, NineTracksInOrderWithIdsInCreationOrder) {
  const auto& session = demo();
  EXPECT_EQ(session.name, "Midnight Groove");
  EXPECT_EQ(session.sample_rate, 48000u);
  EXPECT_EQ(session.tempo.tempos[0].bpm, 104.0);
  ASSERT_EQ(session.outputs.size(), 1u);
  EXPECT_EQ(session.outputs[0].name, "Out 1-2");
  ASSERT_EQ(session.busses.size(), 1u);
  EXPECT_EQ(session.busses[0].id, 1u);

  struct Row {
    const char* name;
    std::uint64_t id;
    tssn::TrackKind kind;
    tssn::ChannelVariant format;
    float volume;
  };
  const Row rows[] = {
      {"Kick", 3, tssn::TrackKind::Audio, tssn::ChannelVariant::Mono, -3.0f},
      {"Snare", 6, tssn::TrackKind::Audio, tssn::ChannelVariant::Mono, -4.0f},
      {"Hats", 9, tssn::TrackKind::Audio, tssn::ChannelVariant::Mono, -10.0f},
      {"Bass", 12, tssn::TrackKind::Audio, tssn::ChannelVariant::Mono, -5.0f},
      {"Pad", 15, tssn::TrackKind::Audio, tssn::ChannelVariant::Stereo, -8.0f},
      {"Keys", 23, tssn::TrackKind::Instrument, tssn::ChannelVariant::Stereo, -9.0f},
      {"Lead", 24, tssn::TrackKind::Instrument, tssn::ChannelVariant::Stereo, -12.0f},
      {"Verb", 27, tssn::TrackKind::Aux, tssn::ChannelVariant::Stereo, -4.0f},
      {"Master", 28, tssn::TrackKind::Master, tssn::ChannelVariant::Stereo, 0.0f},
  };
  ASSERT_EQ(session.tracks.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const auto& track = session.tracks[i];
    EXPECT_EQ(track.name, rows[i].name);
    EXPECT_EQ(track.id, rows[i].id) << rows[i].name;
    EXPECT_EQ(track.kind, rows[i].kind) << rows[i].name;
    EXPECT_EQ(track.format.variant, rows[i].format) << rows[i].name;
    EXPECT_EQ(track.mixer.volume_db, rows[i].volume) << rows[i].name;
  }
  EXPECT_EQ(demo_named("Hats").mixer.pan, std::vector<float>{0.35f});
  EXPECT_EQ(demo_named("Pad").mixer.pan, (std::vector<float>{-1.0f, 1.0f}));
  EXPECT_EQ(demo_named("Kick").color, tssn::kTrackPalette[7]);
  EXPECT_EQ(demo_named("Keys").color, tssn::kTrackPalette[2]);
  EXPECT_EQ(demo_named("Lead").color, (tssn::Rgb{0xC4, 0x56, 0xA8}));
  EXPECT_EQ(demo_named("Verb").color, (tssn::Rgb{0x82, 0x96, 0xAA}));
  EXPECT_EQ(session.next_id, 33u);  // four markers after the Master
}

TEST(DemoSession, ClipSpansAndFadesAsListed) {
  const std::int64_t fade_end = kRendered - 72000;
  const tssn::Fade out{24000, tssn::FadeShape::SCurve, 0.0f};
  using Span = std::pair<std::int64_t, std::int64_t>;
  struct Row {
    const char* name;
    std::vector<Span> spans;
  };
  const Row rows[] = {
      {"Kick", {{demo_bar(5), demo_bar(13)}, {demo_bar(13), demo_bar(21)}, {demo_bar(21), fade_end}}},
      {"Snare", {{demo_bar(5), demo_bar(13)}, {demo_bar(13), demo_bar(21)}, {demo_bar(21), fade_end}}},
      {"Bass", {{demo_bar(5), demo_bar(9)}, {demo_bar(9), demo_bar(17)}, {demo_bar(17), fade_end}}},
      {"Hats", {{0, fade_end}}},
      {"Pad", {{0, fade_end}}},
  };
  for (const auto& row : rows) {
    const auto& clips = demo_clips(row.name);
    ASSERT_EQ(clips.size(), row.spans.size()) << row.name;
    for (std::size_t i = 0; i < clips.size(); ++i) {
      EXPECT_EQ((Span{clips[i].start, clips[i].start + clips[i].length}), row.spans[i]) << row.name << " " << i;
      EXPECT_EQ(clips[i].content.offset, clips[i].start) << row.name;  // plays the audio at its own place
      EXPECT_EQ(clips[i].fade_in.len, 0);
      EXPECT_EQ(clips[i].fade_out, i + 1 == clips.size() ? out : tssn::Fade{}) << row.name << " " << i;
    }
  }
  for (const auto& [name, first, last, count] :
       {std::tuple{"Keys", 5, 25, std::size_t{180}}, std::tuple{"Lead", 13, 21, std::size_t{20}}}) {
    const auto& clips = demo_clips(name);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].content.kind, tssn::ClipContent::Kind::Midi);
    EXPECT_EQ(clips[0].start, demo_bar(first));
    EXPECT_EQ(clips[0].start + clips[0].length, demo_bar(last));
    EXPECT_EQ(clips[0].content.sequence.notes.size(), count) << name;
  }
  const auto& keys = demo_clips("Keys")[0].content.sequence.notes;
  EXPECT_EQ((std::vector<int>{keys[0].pitch, keys[1].pitch, keys[2].pitch}), (std::vector<int>{60, 64, 69}));
  EXPECT_EQ(keys[2].start, 0);
  EXPECT_EQ(keys[0].length, 920);
  EXPECT_EQ(keys[0].velocity, 92);
  const auto& lead = demo_clips("Lead")[0].content.sequence.notes;
  EXPECT_EQ(lead.back().start, 15360 + 11520);
  EXPECT_EQ(lead.back().pitch, 74);
}

TEST(DemoSession, AudioIsTheSameOnEveryBuildAndSoundsWhereItShould) {
  EXPECT_EQ(demo_audio_hash(build_demo_session()), demo_audio_hash(demo()));
  EXPECT_EQ(demo_audio_hash(demo()), 0xea92607e7b33f50dULL);

  const auto& kick = demo_audio("Kick")[0];
  const auto& snare = demo_audio("Snare")[0];
  const auto& hats = demo_audio("Hats")[0];
  const auto& bass = demo_audio("Bass")[0];
  const auto& pad = demo_audio("Pad");
  ASSERT_EQ(kick.size(), static_cast<std::size_t>(kRendered));
  ASSERT_EQ(pad.size(), 2u);
  EXPECT_TRUE(demo_silent(kick, 0, 4 * kGridBar));
  EXPECT_TRUE(demo_silent(snare, 0, 4 * kGridBar));
  EXPECT_FALSE(demo_silent(kick, 4 * kGridBar, 4 * kGridBar + 10));
  EXPECT_FALSE(demo_silent(hats, 0, 10));
  // Closed hats in the first bars die away before the next eighth; the first open hat rings on.
  EXPECT_TRUE(demo_silent(hats, 7 * 13846 + 2880, kGridBar));
  EXPECT_FALSE(demo_silent(hats, 4 * kGridBar + 7 * 13846 + 2880, 4 * kGridBar + 7 * 13846 + 2890));
  // The bass and the pad end with bar 24; only the last snares and the open hat reach the tail.
  EXPECT_NE(bass[24 * kGridBar - 1], 0.0f);
  EXPECT_TRUE(demo_silent(bass, 24 * kGridBar, kRendered));
  EXPECT_TRUE(demo_silent(pad[0], 24 * kGridBar, kRendered));
  EXPECT_TRUE(demo_silent(kick, 24 * kGridBar, kRendered));
  EXPECT_FALSE(demo_silent(snare, 24 * kGridBar, 24 * kGridBar + 10));
  EXPECT_TRUE(demo_silent(snare, 23 * kGridBar + 103845 + 14400, kRendered));
}

TEST(DemoSession, MixerAutomationMarkersAndEditState) {
  const auto insert_id = [](const tssn::Track& track, std::size_t slot) {
    return track.mixer.inserts.size() > slot && track.mixer.inserts[slot] ? track.mixer.inserts[slot]->plugin
                                                                          : std::string();
  };
  EXPECT_EQ(insert_id(demo_named("Kick"), 0), "eq_7band");
  EXPECT_EQ(insert_id(demo_named("Kick"), 1), "compressor");
  EXPECT_EQ(insert_id(demo_named("Bass"), 0), "compressor");
  EXPECT_EQ(insert_id(demo_named("Bass"), 1), "saturator");
  EXPECT_EQ(insert_id(demo_named("Pad"), 0), "chorus");
  EXPECT_EQ(insert_id(demo_named("Verb"), 0), "plate_reverb");
  EXPECT_EQ(insert_id(demo_named("Master"), 0), "maximizer");
  EXPECT_EQ(insert_id(demo_named("Snare"), 0), "");
  const auto& synth = demo_named("Keys").instrument;
  ASSERT_TRUE(synth);
  EXPECT_EQ(synth->plugin, "subtractive_synth");
  const auto* descriptor = dsp::builtin_descriptor("subtractive_synth");
  ASSERT_NE(descriptor, nullptr);
  ASSERT_EQ(synth->params.size(), descriptor->params.size());
  for (const auto& param : descriptor->params) EXPECT_EQ(synth->params.at(std::string(param.id)), param.default_value);

  EXPECT_EQ(demo_named("Verb").mixer.input, tssn::OutputTarget::to_bus(1));
  for (const auto& [name, level] : {std::pair{"Snare", -10.0f}, {"Pad", -8.0f}, {"Keys", -12.0f}, {"Lead", -6.0f}}) {
    const auto& send = demo_named(name).mixer.sends.at(0);
    ASSERT_TRUE(send) << name;
    EXPECT_EQ(send->target, tssn::OutputTarget::to_bus(1));
    EXPECT_EQ(send->level_db, level);
    EXPECT_FALSE(send->pre_fader);
  }
  EXPECT_FALSE(demo_named("Kick").mixer.sends.at(0));

  const auto* ride = tssn::find_automation_lane(demo_named("Pad"), tssn::AutoParam{});
  ASSERT_NE(ride, nullptr);
  EXPECT_EQ(ride->points, (std::vector<tssn::AutomationPoint>{
                              {0, -30.0f}, {443072, -8.0f}, {2215360, -8.0f}, {2658432, -24.0f}}));

  const auto& markers = demo().markers;
  ASSERT_EQ(markers.size(), 4u);
  const std::pair<const char*, std::int64_t> expected[] = {
      {"Intro", 1}, {"Verse", 5}, {"Chorus", 13}, {"Outro", 21}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(markers[i].name, expected[i].first);
    EXPECT_EQ(markers[i].start, demo_bar(expected[i].second));
    EXPECT_EQ(markers[i].end, markers[i].start);
    EXPECT_EQ(markers[i].id, 29 + i);
  }
  const auto& edit = demo().edit;
  EXPECT_EQ(edit.selected_tracks, std::vector<std::uint64_t>{3});
  EXPECT_EQ(edit.selection, (tssn::Range{443072, 443072}));
  EXPECT_DOUBLE_EQ(edit.zoom.samples_per_px, 2754432.0 / 1400.0);
  EXPECT_EQ(edit.main_counter, time::TimeFormat::BarsBeats);
}

}  // namespace
}  // namespace tessaphon::engine
