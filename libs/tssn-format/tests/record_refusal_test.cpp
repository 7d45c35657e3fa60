#include <gtest/gtest.h>

#include "tessaphon/tssn/document.hpp"
#include "tessaphon/tssn/location.hpp"
#include "tessaphon/tssn/source.hpp"
#include "tessaphon/tssn/time_records.hpp"
#include "tessaphon/tssn/track.hpp"

using namespace tessaphon::tssn;
namespace tt = tessaphon::time;
namespace midi = tessaphon::midi;

namespace {

template <class T>
std::string outcome(std::string_view text) {
  const auto r = from_json_text<T>(text);
  return r ? "ok" : r.error().display();
}

constexpr const char* kMixer =
    R"({"volume_db": 0, "pan": [], "mute": false, "solo": false, "input": "None", "output": "Main", "inserts": [], "sends": [], "automation_mode": "Read"})";

std::string track_with(const std::string& extra, bool with_view = true) {
  return std::string(R"({"id": 1, "name": "t", "kind": "Audio", "format": "Mono", "color": [1, 2, 3], "height": "Medium", "playlists": [], "active_playlist": 0, "mixer": )") +
         kMixer + R"(, "automation": [])" + (with_view ? R"(, "view": "v")" : "") + extra + "}";
}

}  // namespace

TEST(RecordRefusal, TracksAndPlaylists) {
  struct Case { std::string text; std::string result; };
  const Case cases[] = {
      {track_with(""), "ok"},
      {track_with(R"(, "extra": {"deep": [[{}]]})"), "ok"},
      {track_with("", false), "missing field `view` at line 1 column 312"},
      {track_with(R"(, "hidden": true, "hidden": true)"), "duplicate field `hidden` at line 1 column 350"},
      {track_with(R"(, "comments": null)"), "invalid type: null, expected a string at line 1 column 342"},
      {R"({"id": 1, "kind": "audio"})", "unknown variant `audio`, expected one of `Audio`, `Aux`, `Master`, `Midi`, `Instrument`, `Vca`, `Folder`, `Video` at line 1 column 25"},
      {R"([1, "t", "Audio", "Mono", [1, 2, 3], "Medium", [], 0, )" + std::string(kMixer) + R"(, []])",
       "invalid length 10, expected struct Track with 21 elements at line 1 column 206"},
      {"7", "invalid type: integer `7`, expected struct Track at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome<Track>(c.text), c.result) << c.text;

  const auto read = from_json_text<Track>(track_with(""));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->folder_open);
  EXPECT_FALSE(read->hidden || read->inactive || read->frozen || read->ticks_timebase || read->pinned);
  EXPECT_FALSE(read->folder || read->instrument || read->elastic);
  const auto array = from_json_text<Track>(R"([1, "t", "Audio", "Mono", [1, 2, 3], "Medium", [], 0, )" +
                                           std::string(kMixer) + R"(, [], "v"])");
  ASSERT_TRUE(array);
  EXPECT_EQ(*array, *read);

  EXPECT_EQ(outcome<Playlist>(R"({"name": "p"})"), "missing field `clips` at line 1 column 13");
  EXPECT_EQ(outcome<Playlist>(R"(["p"])"), "invalid length 1, expected struct Playlist with 2 elements at line 1 column 5");
}

TEST(RecordRefusal, TrackHeights) {
  struct Case { const char* text; const char* result; TrackHeight height; };
  using K = TrackHeight::Kind;
  const Case cases[] = {
      {R"("Fit")", "ok", {K::Medium, 0}},
      {R"({"Fit": 60})", "ok", {K::Fit, 60}},
      {R"({"Fit": null})", "ok", {K::Medium, 0}},
      {R"({"Jumbo": null})", "ok", {K::Jumbo, 0}},
      {R"({"Custom": 70000})", "invalid value: integer `70000`, expected u16 at line 1 column 16", {}},
      {R"("Custom")", "invalid type: unit variant, expected a height in points at line 1 column 8", {}},
      {"88", "invalid type: integer `88`, expected a track height at line 1 column 2", {}},
      {"{}", "invalid length 0, expected one variant at line 1 column 2", {}},
      {R"({"Mini": null, "Fit": 3})", "invalid length 2, expected one variant at line 1 column 21", {}},
      {R"({"Mini": 1})", "invalid type: integer `1`, expected unit at line 1 column 10", {}},
      {R"("Big")", "unknown variant `Big`, expected one of `Custom`, `Micro`, `Mini`, `Small`, `Medium`, `Large`, `Jumbo`, `Extreme`, `Fit` at line 1 column 5", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome<TrackHeight>(c.text), c.result) << c.text;
    if (std::string_view(c.result) == "ok") {
      EXPECT_EQ(from_json_text<TrackHeight>(c.text).value(), c.height) << c.text;
    }
  }
}

TEST(RecordRefusal, ClipsFadesAndContent) {
  const std::string base = R"("id": 1, "name": "c", "start": 0, "length": 10)";
  const std::string audio = R"(, "content": {"Audio": {"source": 3, "offset": 0}})";
  struct Case { std::string text; std::string result; };
  const Case cases[] = {
      {"{" + base + audio + R"(, "comment": 1})", "ok"},
      {R"({"id": 1, "start": 0, "length": 1})", "missing field `name` at line 1 column 34"},
      {"{" + base + audio + R"(, "fade_in": {"len": 100}})", "missing field `shape` at line 1 column 122"},
      {"{" + base + audio + R"(, "fade_in": {"len": 1, "shape": "S-Curve"}})",
       "unknown variant `S-Curve`, expected one of `Linear`, `EqualPower`, `SCurve`, `Exponential`, `Logarithmic` at line 1 column 139"},
      {"{" + base + R"(, "content": "Audio"})", "invalid type: unit variant, expected struct variant at line 1 column 67"},
      {"{" + base + R"(, "content": {"Audio": {"source": 3, "offset": 0}, "Video": {}}})", "expected value at line 1 column 96"},
      {"{" + base + audio + R"(, "color": [256, 0, 0]})", "invalid value: integer `256`, expected u8 at line 1 column 112"},
      {"{" + base + audio + R"(, "gain_env": [[0, -6, 1]]})", "trailing characters at line 1 column 121"},
      {"{" + base + audio + R"(, "gain_env": [[0]]})", "invalid length 1, expected a tuple of size 2 at line 1 column 115"},
      {R"([1, "c", 0, 10])", "invalid length 4, expected struct Clip with 19 elements at line 1 column 15"},
      {"{" + base + R"(, "content": {"Midi": {"sequence": {"notes": []}}}})", "missing field `ctrls` at line 1 column 95"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome<Clip>(c.text), c.result) << c.text;

  const auto clip = from_json_text<Clip>("{" + base + audio + R"(, "fade_in": {"shape": {"SCurve": null}, "len": 100}, "stretch": 0, "gain_env": [[0, -6], [48000, 0.5]]})");
  ASSERT_TRUE(clip) << clip.error().display();
  EXPECT_EQ(clip->fade_in, (Fade{100, FadeShape::SCurve, 0.0f}));
  EXPECT_EQ(clip->fade_out, Fade{});
  EXPECT_EQ(clip->stretch, 0.0);
  EXPECT_EQ(clip->gain_env.size(), 2u);
}

TEST(RecordRefusal, MixerRoutingAndFormats) {
  struct Case { std::string text; std::string result; };
  const Case cases[] = {
      {R"({"Ambisonics": 256})", "invalid value: integer `256`, expected u8 at line 1 column 18"},
      {R"({"Ambisonics": 1.0})", "invalid type: floating point `1.0`, expected u8 at line 1 column 18"},
      {R"({"Mono": 0})", "invalid type: integer `0`, expected unit at line 1 column 10"},
      {R"("Ambisonics")", "invalid type: unit variant, expected newtype variant at line 1 column 12"},
      {R"("5.1")",
       "unknown variant `5.1`, expected one of `Mono`, `Stereo`, `Lcr`, `Quad`, `Lcrs`, `Surround50`, `Surround51`, "
       "`Surround60`, `Surround61`, `Sdds70`, `Sdds71`, `Surround70`, `Surround71`, `Atmos702`, `Atmos712`, "
       "`Atmos502`, `Atmos512`, `Atmos504`, `Atmos514`, `Atmos704`, `Atmos714`, `Atmos706`, `Atmos716`, "
       "`Atmos904`, `Atmos914`, `Atmos906`, `Atmos916`, `Ambisonics` at line 1 column 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome<ChannelFormat>(c.text), c.result) << c.text;
  EXPECT_EQ(from_json_text<ChannelFormat>(R"({"Ambisonics": 3})").value(), (ChannelFormat{ChannelVariant::Ambisonics, 3}));
  EXPECT_EQ(from_json_text<ChannelFormat>(R"({"Mono": null})").value(), ChannelFormat{});

  EXPECT_EQ(outcome<OutputTarget>(R"("Bus")"), "invalid type: unit variant, expected newtype variant at line 1 column 5");
  EXPECT_EQ(from_json_text<OutputTarget>(R"({"Bus": 7})").value(), OutputTarget::to_bus(7));
  EXPECT_EQ(outcome<OutputPath>(R"({"name": "o", "first_channel": -1, "format": "Mono"})"),
            "invalid value: integer `-1`, expected u16 at line 1 column 33");
  EXPECT_EQ(outcome<Bus>(R"([1, "b"])"), "invalid length 2, expected struct Bus with 3 elements at line 1 column 8");

  const std::string mixer_head = R"({"volume_db": 0, "pan": [], "mute": false, "solo": false, "input": "None", "output": "Main", "inserts": [null], "sends": [])";
  EXPECT_EQ(outcome<Mixer>(mixer_head + "}"), "missing field `automation_mode` at line 1 column 124");
  EXPECT_EQ(outcome<Mixer>(R"([0, [], false, false])"), "invalid length 6, expected struct Mixer with 14 elements at line 1 column 21");
  EXPECT_EQ(outcome<Mixer>(R"("m")"), "invalid type: string \"m\", expected struct Mixer at line 1 column 3");
  const auto mixer = from_json_text<Mixer>(mixer_head + R"(, "automation_mode": {"Latch": null}})");
  ASSERT_TRUE(mixer) << mixer.error().display();
  EXPECT_EQ(mixer->automation_mode, AutomationMode::Latch);
  EXPECT_FALSE(mixer->vca || mixer->surround || mixer->solo_safe || mixer->phase_invert);
  EXPECT_EQ(mixer->inserts.size(), 1u);

  const auto insert = from_json_text<Insert>(R"({"plugin": "x", "params": {"a": null, "b": 2, "c": 1e39, "b": 3}, "state": "!!"})");
  ASSERT_TRUE(insert) << insert.error().display();
  EXPECT_EQ(insert->params, (std::map<std::string, float>{{"b", 3.0f}}));
  EXPECT_TRUE(insert->active);
  EXPECT_EQ(insert->state, "!!");
  EXPECT_EQ(outcome<Insert>("[]"), "invalid length 0, expected struct Insert with 7 elements at line 1 column 2");

  EXPECT_EQ(outcome<SendSlot>(R"({"target": "Main", "level_db": 0, "pan": 0, "mute": false})"),
            "missing field `pre_fader` at line 1 column 58");
  EXPECT_TRUE(from_json_text<SendSlot>(R"({"target": "Main", "level_db": 0, "pan": 0, "mute": false, "pre_fader": true})")->follow_main_pan);
  EXPECT_EQ(from_json_text<SurroundPan>("{}").value(), SurroundPan{});
  EXPECT_EQ(outcome<SurroundPan>("[1, 2, 3, 4, 5, 6, 7]"), "trailing characters at line 1 column 20");
}

TEST(RecordRefusal, SequencesLocationsSourcesAndLanes) {
  struct Case { std::string result; std::string actual; };
  const Case cases[] = {
      {"missing field `ctrls` at line 1 column 13", outcome<midi::Sequence>(R"({"notes": []})")},
      {"missing field `notes` at line 1 column 2", outcome<midi::Sequence>("{}")},
      {"invalid length 1, expected struct Sequence with 3 elements at line 1 column 4", outcome<midi::Sequence>("[[]]")},
      {"ok", outcome<midi::Sequence>("[[], []]")},
      {"invalid type: unit variant, expected newtype variant at line 1 column 4", outcome<midi::CtrlKind>(R"("Cc")")},
      {"invalid type: integer `3`, expected unit at line 1 column 13", outcome<midi::CtrlKind>(R"({"Program": 3})")},
      {"expected value at line 1 column 8", outcome<midi::CtrlKind>(R"({"Cc": 7, "Program": null})")},
      {"invalid value: integer `256`, expected u8 at line 1 column 16", outcome<midi::Note>(R"({"velocity": 256})")},
      {"invalid type: floating point `1.5`, expected u8 at line 1 column 16", outcome<midi::Note>(R"({"velocity": 1.5})")},
      {"duplicate field `pitch` at line 1 column 20", outcome<midi::Note>(R"({"pitch": 1, "pitch": 2})")},
      {"invalid value: integer `2147483648`, expected i32 at line 1 column 64",
       outcome<midi::CtrlEvent>(R"({"tick": 0, "channel": 0, "kind": "Program", "value": 2147483648})")},
      {"invalid value: integer `300`, expected u8 at line 1 column 42", outcome<midi::SysExEvent>(R"({"tick": 0, "status": 240, "data": [1, 300]})")},
      {"missing field `number` at line 1 column 9", outcome<MemoryLocation>(R"({"id": 1})")},
      {"unknown variant `marker`, expected one of `Marker`, `Selection`, `None` at line 1 column 17", outcome<MemoryLocation>(R"({"kind": "marker"})")},
      {"invalid length 5, expected struct MemoryLocation with 10 elements at line 1 column 24", outcome<MemoryLocation>(R"([1, 2, "n", "Marker", 0])")},
      {"unknown variant `Bars|Beats`, expected one of `BarsBeats`, `MinSecs`, `Timecode`, `FeetFrames`, `Samples` at line 1 column 12",
       outcome<tt::TimeFormat>(R"("Bars|Beats")")},
      {"invalid value: string \"ab\", expected a character at line 1 column 37", outcome<Group>(R"({"id": 1, "name": "g", "letter": "ab"})")},
      {"missing field `points` at line 1 column 19", outcome<AutomationLane>(R"({"param": "Volume"})")},
      {"missing field `at` at line 1 column 12", outcome<AutomationPoint>(R"({"value": 1})")},
      {"invalid type: floating point `1.5`, expected i64 at line 1 column 10", outcome<AutomationPoint>(R"({"at": 1.5, "value": 0})")},
      {"invalid type: unit variant, expected newtype variant at line 1 column 5", outcome<AutoParam>(R"("Pan")")},
      {"invalid type: unit variant, expected struct variant at line 1 column 8", outcome<AutoParam>(R"("Plugin")")},
      {"invalid value: integer `256`, expected u8 at line 1 column 11", outcome<AutoParam>(R"({"Pan": 256})")},
      {"ok", outcome<AutoParam>(R"({"Plugin": {"slot": 3, "param": "cutoff"}})")},
      {"invalid value: integer `65536`, expected u16 at line 1 column 51", outcome<Source>(R"({"id": 1, "name": "", "path": "", "channels": 65536})")},
      {"unknown variant `wav`, expected one of `Wav`, `Aiff`, `Flac`, `Mp3`, `Ogg`, `Aac`, `Alac`, `Caf`, `Other` at line 1 column 16",
       outcome<Source>(R"({"format": "wav"})")},
      {"ok", outcome<Source>(R"([1, "n", "p", 2, 0, 48000, {"Flac": null}])")},
      {"invalid length 6, expected struct Source with 9 elements at line 1 column 26", outcome<Source>(R"([1, "n", "p", 2, 0, 48000])")},
      {"invalid length 2, expected struct VideoSource with 8 elements at line 1 column 8", outcome<VideoSource>(R"([1, "n"])")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.result);

  const auto video = from_json_text<VideoSource>(R"({"id": 1, "name": "v", "path": "p"})");
  ASSERT_TRUE(video);
  EXPECT_EQ(*video, (VideoSource{1, "v", "p", 0, 0, 0.0, 0.0, ""}));
  const auto marker = from_json_text<MemoryLocation>(R"({"id": 1, "number": 2, "name": "m", "kind": {"Selection": null}, "start": 5, "end": 1, "ruler": 9})");
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->ruler, 9);
  EXPECT_EQ(marker->kind, LocationKind::Selection);
  EXPECT_FALSE(from_json_text<AutomationLane>(R"({"param": "Volume", "points": []})")->enabled);
}

TEST(RecordRefusal, TimeRecords) {
  struct Case { std::string result; std::string actual; };
  const Case cases[] = {
      {"ok", outcome<tt::FrameRate>(R"("Fps29_97Drop")")},
      {"ok", outcome<tt::FrameRate>(R"({"Fps25": null})")},
      {"unknown variant `fps25`, expected one of `Fps23_976`, `Fps24`, `Fps25`, `Fps29_97`, `Fps29_97Drop`, `Fps30`, "
       "`Fps47_952`, `Fps48`, `Fps50`, `Fps59_94`, `Fps59_94Drop`, `Fps60`, `Fps100`, `Fps119_88`, `Fps120` at line 1 column 7",
       outcome<tt::FrameRate>(R"("fps25")")},
      {"invalid type: integer `1`, expected unit at line 1 column 11", outcome<tt::FrameRate>(R"({"Fps25": 1})")},
      {"ok", outcome<tt::GridValue>(R"({"Timecode": "SubFrame"})")},
      {"unknown variant `Subframe`, expected one of `Second`, `FiveFrames`, `Frame`, `HalfFrame`, `QuarterFrame`, `SubFrame` at line 1 column 23",
       outcome<tt::GridValue>(R"({"Timecode": "Subframe"})")},
      {"invalid type: unit variant, expected newtype variant at line 1 column 9", outcome<tt::GridValue>(R"("Samples")")},
      {"invalid type: unit variant, expected struct variant at line 1 column 6", outcome<tt::GridValue>(R"("Note")")},
      {"ok", outcome<tt::GridValue>(R"({"Seconds": 1})")},
      {"ok", outcome<tt::GridValue>(R"({"Seconds": null})")},  // a float written as null reads back as NaN
      {"invalid type: floating point `2.5`, expected i64 at line 1 column 14", outcome<tt::GridValue>(R"({"Frames": 2.5})")},
      {"expected value at line 1 column 13", outcome<tt::GridValue>(R"({"Samples": 1, "Frames": 2})")},
      {"missing field `triplet` at line 1 column 45", outcome<tt::GridValue>(R"({"Note": {"value": "Quarter", "dotted": true}})")},
      {"ok", outcome<tt::GridValue>(R"({"Note": ["Bar", false, true]})")},
      {"invalid type: string \"x\", expected struct variant GridValue::Note at line 1 column 12", outcome<tt::GridValue>(R"({"Note": "x"})")},
      {"missing field `meters` at line 1 column 14", outcome<tt::TempoMapData>(R"({"tempos": []})")},
      {"invalid length 1, expected struct TempoMapData with 2 elements at line 1 column 4", outcome<tt::TempoMapData>("[[]]")},
      {"ok", outcome<tt::TempoEvent>(R"({"tick": 0, "bpm": null})")},
      {"invalid length 2, expected struct MeterEvent with 3 elements at line 1 column 6", outcome<tt::MeterEvent>("[0, 4]")},
      {"invalid type: boolean `true`, expected struct TempoEvent at line 1 column 4", outcome<tt::TempoEvent>("true")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.result);
  EXPECT_EQ(from_json_text<tt::GridValue>(R"({"Seconds": 1})").value(), tt::GridValue{tt::GridSeconds{1.0}});
  EXPECT_EQ(from_json_text<tt::FrameRate>(R"("Fps29_97Drop")").value(), tt::FrameRate::Fps29_97Drop);
}
