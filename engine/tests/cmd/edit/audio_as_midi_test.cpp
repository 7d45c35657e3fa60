// Copying audio as MIDI through the command entry.
#include "tessaphon/engine/cmd/edit/audio_as_midi.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::event_ok;
using testing::event_refusal;

// Track 1 (mono) sings A4 at half scale for one second from sample 48000; track 2 is MIDI.
Engine singing_engine() {
  auto session = tssn::new_session();
  auto audio = std::make_shared<tssn::SourceAudio>();
  audio->sample_rate = 48000;
  audio->channels.emplace_back(48000);
  for (std::size_t i = 0; i < 48000; ++i)
    audio->channels[0][i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / 48000.0));
  session.source_audio[5] = audio;
  session.sources = {testing::source_record(5, "la.wav", "Audio Files/la.wav")};
  session.tracks = {testing::track(1, {testing::audio_clip(10, 48000, 48000, 5)}),
                    testing::track(2, {}, tssn::TrackKind::Midi)};
  session.tracks[0].format = {tssn::ChannelVariant::Mono};
  return engine_new(std::move(session));
}

TEST(AudioAsMidi, TheSungNoteLandsOnTheClipboardWithoutChangingTheSession) {
  Engine engine = singing_engine();
  const auto before = engine.shared_session();
  EXPECT_EQ(event_ok(engine, "edit.copy_audio_as_midi", {{"track", 1}, {"start", 48000}, {"end", 96000}}),
            Json({{"length", 48000}, {"notes", 1}}));
  EXPECT_EQ(engine.session(), *before);
  ASSERT_EQ(engine.clipboard.clips.size(), 1u);
  ASSERT_EQ(engine.clipboard.clips[0].size(), 1u);
  const tssn::Clip& clip = engine.clipboard.clips[0][0];
  EXPECT_EQ(clip.name, "Audio as MIDI");
  EXPECT_EQ(clip.start, 0);
  EXPECT_EQ(clip.length, 48000);
  ASSERT_EQ(clip.content.sequence.notes.size(), 1u);
  // One second at 120 BPM is 1920 ticks.
  EXPECT_EQ(clip.content.sequence.notes[0], (midi::Note{69, 101, 64, 0, 0, 1920}));
  EXPECT_EQ(engine.clipboard.length, 48000);
}

TEST(AudioAsMidi, RangesPastTheMaterialAndRefusals) {
  Engine engine = singing_engine();
  // More than a second after the last clip's end: nothing left to analyse.
  EXPECT_EQ(event_ok(engine, "edit.copy_audio_as_midi", {{"track", 1}, {"start", 200000}, {"end", 300000}}),
            Json({{"length", 0}, {"notes", 0}}));
  EXPECT_EQ(engine.clipboard.clips[0][0].length, 1);
  EXPECT_EQ(event_refusal(engine, "edit.copy_audio_as_midi", {{"track", 2}, {"start", 0}, {"end", 10}}),
            "bad parameters for `edit.copy_audio_as_midi`: select audio on an audio track");
  EXPECT_EQ(event_refusal(engine, "edit.copy_audio_as_midi", {{"track", 1}, {"start", 10}, {"end", 10}}),
            "bad parameters for `edit.copy_audio_as_midi`: select some audio first");
}

}  // namespace
}  // namespace tessaphon::engine
