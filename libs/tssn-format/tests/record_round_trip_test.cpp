#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tessaphon/tssn/document.hpp"
#include "tessaphon/tssn/location.hpp"
#include "tessaphon/tssn/source.hpp"
#include "tessaphon/tssn/time_records.hpp"
#include "tessaphon/tssn/track.hpp"
#include "tessaphon/tssn/track_creation.hpp"

using namespace tessaphon::tssn;
namespace tt = tessaphon::time;
namespace midi = tessaphon::midi;

namespace {

// Written, read back and written again: the same value and the same bytes.
template <class T>
void expect_round_trip(const T& value) {
  const std::string text = to_json_text(value);
  const auto back = from_json_text<T>(text);
  ASSERT_TRUE(back) << back.error().display() << "\n" << text;
  EXPECT_TRUE(*back == value) << text;
  EXPECT_EQ(to_json_text(*back), text);
}

Clip midi_clip() {
  Clip c;
  c.id = 9;
  c.name = "Take \"1\"\t\xC3\xA9";
  c.start = -480;
  c.length = 96000;
  c.content.kind = ClipContent::Kind::Midi;
  c.content.sequence.notes = {{60, 100, 64, 0, 0, 960}, {64, 127, 0, 15, -10, 1}};
  c.content.sequence.ctrls = {{0, 1, {midi::CtrlKind::Kind::Cc, 7}, 100},
                              {5, 0, {midi::CtrlKind::Kind::PitchBend, 0}, -8192},
                              {6, 0, {midi::CtrlKind::Kind::PolyPressure, 60}, 3},
                              {7, 0, {midi::CtrlKind::Kind::Program, 0}, 12}};
  c.content.sequence.sysex = {{3, 0xF0, {0x7E, 0x01, 0xF7}}, {4, 0xF7, {}}};
  c.gain_db = -3.5f;
  c.gain_env = {{0, -6.0f}, {48000, 0.5f}};
  c.fade_in = {480, FadeShape::SCurve, 0.25f};
  c.fade_out = {0, FadeShape::Logarithmic, -1.0f};
  c.muted = true;
  c.rating = 5;
  c.sync_point = 100;
  c.color = Rgb{255, 128, 0};
  c.auto_name = 4;
  c.stretch = 0.5;
  c.group = 77;
  c.loop_id = 18446744073709551615u;
  return c;
}

Track rich_track() {
  Track t = new_track(3, "Lead Vox", TrackKind::Audio, {ChannelVariant::Stereo}, {200, 10, 0});
  Clip audio;
  audio.id = 11;
  audio.name = "a";
  audio.start = 1000;
  audio.length = 2000;
  audio.content = {ClipContent::Kind::Audio, 12, 44, {}};
  Clip video = audio;
  video.id = 12;
  video.content = {ClipContent::Kind::Video, 2, -5, {}};
  t.playlists[0].clips = {audio, video, midi_clip()};
  t.playlists.push_back(Playlist{"Lead Vox.1", {}});
  t.active_playlist = 1;
  t.height = {TrackHeight::Kind::Custom, 120};
  t.mixer.pan = {-0.5f, 0.25f};
  t.mixer.input = OutputTarget::to_hardware("MIDI:10:*");
  t.mixer.output = OutputTarget::to_bus(42);
  Insert eq;
  eq.plugin = "builtin.eq";
  eq.params = {{"gain", 1.5f}, {"freq", 1000.0f}};
  eq.bypass = true;
  eq.preset = "Warm";
  eq.state = "AAEC";
  eq.sample = 5;
  t.mixer.inserts[0] = eq;
  t.mixer.inserts[3] = Insert{"builtin.gate", {}, false, true, "", std::nullopt, std::nullopt};
  t.mixer.sends[1] = SendSlot{OutputTarget::to_bus(8),
                              -6.0f,
                              0.5f,
                              false,
                              true,
                              false,
                              SurroundPan{0.1f, -1.0f, 0.5f, 0.2f, 50.0f, -20.0f}};
  t.mixer.automation_mode = AutomationMode::TouchLatch;
  t.mixer.trim_db = 3.0f;
  t.mixer.vca = 99;
  t.mixer.surround = SurroundPan{};
  t.automation = {{{AutoParam::Kind::Volume, 0, {}}, {{0, -3.0f}, {100, 1e-7f}}, true},
                  {{AutoParam::Kind::SendPan, 2, {}}, {}, false},
                  {{AutoParam::Kind::Plugin, 3, "cutoff"}, {{5, 0.5f}}, true}};
  t.hidden = true;
  t.comments = "line1\nline2";
  t.folder = 1;
  t.folder_open = false;
  t.instrument = Insert{"builtin.sampler", {{"a", -1.0f}}, false, false, "p", "S==", 3};
  t.elastic = "polyphonic";
  t.pinned = true;
  return t;
}

}  // namespace

TEST(RecordRoundTrip, EveryRecordReadsBackToTheSameBytes) {
  expect_round_trip(rich_track());
  expect_round_trip(new_track(1, "", TrackKind::Midi, {ChannelVariant::Ambisonics, 3}, {}));
  expect_round_trip(new_track(2, "Bus", TrackKind::Aux, {ChannelVariant::Atmos916}, {1, 2, 3}));
  expect_round_trip(TrackList{rich_track(), new_track(4, "x", TrackKind::Video, {}, {})});
  expect_round_trip(midi_clip());
  expect_round_trip(RoomTone{3, 100, 4800, -12.5f});
  expect_round_trip(Range{-5, 10});
  expect_round_trip(
      MemoryLocation{7, 2, "Verse", LocationKind::Selection, 100, 200, "c", Rgb{1, 2, 3}, 4, 3});
  expect_round_trip(
      MemoryLocation{8, 1, "", LocationKind::None, 0, 0, "", std::nullopt, 1, std::nullopt});
  expect_round_trip(Group{5, "Drums", U'\u00e9', {1, 2}, true, false, true, {9, 8, 7}, {"x", "y"}});
  expect_round_trip(Group{6, "", U'z', {}, false, false, false, {}, {}});
  expect_round_trip(
      Source{1, "kick", "Audio Files/kick.wav", 2, 48000, 44100, SourceFormat::Caf, 7, true});
  expect_round_trip(VideoSource{2, "movie", "m.mov", 1920, 1080, 23.976, 3600.5, "prores"});
  expect_round_trip(Bus{4, "FX", {ChannelVariant::Ambisonics, 255}});
  expect_round_trip(OutputPath{"Out 1-2", 0, {ChannelVariant::Stereo}});
  for (const auto tf : {tt::TimeFormat::BarsBeats, tt::TimeFormat::Samples}) expect_round_trip(tf);
  for (std::size_t i = 0; i < tt::kFrameRateCount; ++i)
    expect_round_trip(static_cast<tt::FrameRate>(i));
  const tt::GridValue grids[] = {tt::GridNote{tt::NoteValue::Eighth, true, false},
                                 tt::GridSeconds{0.25},
                                 tt::GridFrames{-2},
                                 tt::GridTimecode{tt::TimecodeStep::SubFrame},
                                 tt::GridFeetFrames{tt::FeetFramesStep::Foot},
                                 tt::GridSamples{480}};
  for (const auto& g : grids) expect_round_trip(g);
  for (const ChannelFormat& f : channel_format_list()) expect_round_trip(f);
}

TEST(RecordRoundTrip, TempoMapsRebuildTheirDerivedLists) {
  tt::TempoMapData map;
  map.tempos = {{0, 120.0}, {3840, 90.5}};
  map.meters = {{0, 4, 4}, {7680, 7, 8}};
  const std::string text = to_json_text(map);
  EXPECT_EQ(
      text,
      "{\n  \"tempos\": [\n    {\n      \"tick\": 0,\n      \"bpm\": 120.0\n    },\n    {\n"
      "      \"tick\": 3840,\n      \"bpm\": 90.5\n    }\n  ],\n  \"meters\": [\n    {\n      "
      "\"tick\": 0,\n"
      "      \"numerator\": 4,\n      \"denominator\": 4\n    },\n    {\n      \"tick\": 7680,\n"
      "      \"numerator\": 7,\n      \"denominator\": 8\n    }\n  ]\n}");
  const auto back = from_json_text<tt::TempoMapData>(text);
  ASSERT_TRUE(back) << back.error().display();
  tt::TempoMapData rebuilt = map;
  tt::rebuild_tempo_times(rebuilt);
  EXPECT_EQ(*back, rebuilt);
  EXPECT_EQ(tt::tempo_times(*back).size(), 2u);
  EXPECT_EQ(to_json_text(tt::TempoMapData{}), "{\n  \"tempos\": [],\n  \"meters\": []\n}");
  EXPECT_EQ(to_json_text(tt::GridValue{tt::GridNote{tt::NoteValue::Eighth, true, false}}),
            "{\n  \"Note\": {\n    \"value\": \"Eighth\",\n    \"dotted\": true,\n    \"triplet\": "
            "false\n  }\n}");
  EXPECT_EQ(to_json_text(tt::GridValue{tt::GridSeconds{std::nan("")}}),
            "{\n  \"Seconds\": null\n}");
}

TEST(RecordRoundTrip, WritesTheFixedLayoutOfEachRecord) {
  const Track t = new_track(5, "Gtr", TrackKind::Audio, {ChannelVariant::Stereo}, {1, 2, 3});
  const std::string text = to_json_text(t);
  EXPECT_NE(text.find("    \"pan\": [\n"
                      "      -1.0,\n"
                      "      1.0\n"
                      "    ],"),
            std::string::npos);
  EXPECT_NE(text.find("\"input\": \"None\",\n    \"output\": \"Main\","), std::string::npos)
      << text;
  EXPECT_NE(text.find("\"inserts\": [\n      null,\n      null,"), std::string::npos);
  EXPECT_NE(text.find("\"automation_mode\": \"Read\",\n    \"trim_db\": 0.0,\n    \"vca\": null,\n "
                      "   \"surround\": null\n  },"),
            std::string::npos);
  EXPECT_NE(text.find("\"automation\": [],\n  \"view\": \"waveform\",\n  \"hidden\": false,"),
            std::string::npos);
  EXPECT_NE(text.find("\"folder\": null,\n  \"folder_open\": true,\n  \"instrument\": null,\n"
                      "  \"ticks_timebase\": false,\n  \"elastic\": null,\n  \"pinned\": false\n}"),
            std::string::npos);

  EXPECT_EQ(to_json_text(ChannelFormat{ChannelVariant::Ambisonics, 3}),
            "{\n  \"Ambisonics\": 3\n}");
  EXPECT_EQ(to_json_text(TrackHeight{TrackHeight::Kind::Fit, 65535}), "{\n  \"Fit\": 65535\n}");
  EXPECT_EQ(to_json_text(TrackHeight{TrackHeight::Kind::Custom, 0}), "{\n  \"Custom\": 0\n}");
  EXPECT_EQ(to_json_text(RoomTone{1, 2, 3, std::nanf("")}),
            "{\n  \"source\": 1,\n  \"offset\": 2,\n  \"length\": 3,\n  \"gain_db\": null\n}");
  Insert plain{"p", {{"z", 1.0f}, {"a", 2.0f}}, false, true, "", std::nullopt, std::nullopt};
  EXPECT_EQ(to_json_text(plain),
            "{\n  \"plugin\": \"p\",\n  \"params\": {\n    \"a\": 2.0,\n    \"z\": 1.0\n  },\n"
            "  \"bypass\": false,\n  \"active\": true,\n  \"preset\": \"\"\n}");
  midi::Sequence seq;
  seq.notes = {{60, 1, 2, 3, 4, 5}};
  EXPECT_EQ(to_json_text(seq).find("sysex"), std::string::npos);
  EXPECT_NE(to_json_text(seq).find("\"ctrls\": []"), std::string::npos);
  Clip c;
  c.content = {ClipContent::Kind::Audio, 12, 0, {}};
  const std::string clip = to_json_text(c);
  EXPECT_NE(clip.find("\"content\": {\n    \"Audio\": {\n      \"source\": 12,\n      \"offset\": "
                      "0\n    }\n  },"),
            std::string::npos)
      << clip;
  EXPECT_NE(clip.find("\"fade_in\": {\n    \"len\": 0,\n    \"shape\": \"EqualPower\",\n    "
                      "\"curvature\": 0.0\n  },"),
            std::string::npos);
  EXPECT_NE(clip.find("\"color\": null,\n  \"auto_name\": null,\n  \"stretch\": 1.0,\n  \"group\": "
                      "null,\n  \"loop_id\": null\n}"),
            std::string::npos);
}
