#include "tessaphon/tssn/session_edit.hpp"
#include "tessaphon/tssn/session_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "session_fixture.hpp"
#include "tessaphon/tssn/document.hpp"

using namespace tessaphon::tssn;
namespace tt = tessaphon::time;

namespace {

constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();  // what 1e39 becomes in 32 bits
constexpr double kNaN64 = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf64 = std::numeric_limits<double>::infinity();

std::string written(const Session& s) {
  return write_session_text(s).value();
}

// The new session's document with one piece of text replaced.
std::string new_with(std::string_view from, std::string_view to) {
  std::string text = written(new_session());
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

std::string outcome(std::string_view text) {
  const auto r = parse_session_text(text);
  return r ? "ok" : r.error().display();
}

// A session changed by `change`, written and read back.
Session reread(const std::function<void(Session&)>& change) {
  Session s = new_session();
  change(s);
  const auto back = parse_session_text(written(s));
  EXPECT_TRUE(back) << back.error().display();
  return back ? *back : Session{};
}

Clip clip(std::uint64_t id, std::int64_t start, std::int64_t length) {
  Clip c;
  c.id = id;
  c.start = start;
  c.length = length;
  return c;
}

// A record of type T that holds only its id.
template <class T>
T with_id(std::uint64_t id) {
  T record{};
  record.id = id;
  return record;
}

// A new audio track of `s`.
Track& audio_track(Session& s) {
  const std::uint64_t id = add_track(s, TrackKind::Audio, {}).value();
  return *std::find_if(s.tracks.begin(), s.tracks.end(),
                       [&](const Track& t) { return t.id == id; });
}

}  // namespace

TEST(SessionReader, Refusals) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::string doc = written(new_session());
  const Case cases[] = {
      {"", "not a Tessaphon session: EOF while parsing a value at line 1 column 0"},
      {" \t\r\n", "not a Tessaphon session: EOF while parsing a value at line 2 column 0"},
      {"\xEF\xBB\xBF" + doc, "not a Tessaphon session: expected value at line 1 column 1"},
      {"[]", "not a Tessaphon session: missing format_version"},
      {"42", "not a Tessaphon session: missing format_version"},
      {R"({"format_version": "1"})", "not a Tessaphon session: missing format_version"},
      {R"({"format_version": null})", "not a Tessaphon session: missing format_version"},
      {R"({"format_version": -1})", "not a Tessaphon session: missing format_version"},
      {R"({"format_version": 1.0})", "not a Tessaphon session: missing format_version"},
      {R"({"name": "x"})", "not a Tessaphon session: missing format_version"},
      {"{\"format_version\": 1}\n{}",
       "not a Tessaphon session: trailing characters at line 2 column 1"},
      {R"({"format_version": 1, "a": [1,})",
       "not a Tessaphon session: expected value at line 1 column 31"},
      {R"({"format_version": 1, "format_version": 1})",
       "not a Tessaphon session: duplicate field `format_version` at line 1 column 38"},
      {R"({"format_version": 2})", "session file version 2 is newer than this Tessaphon supports"},
      {R"({"format_version": 5000000000, "name": 1})",
       "session file version 4294967295 is newer than this Tessaphon supports"},
      {R"({"format_version": 1})",
       "not a Tessaphon session: missing field `name` at line 1 column 21"},
      {new_with("  \"sources\": [],\n", ""),
       "not a Tessaphon session: missing field `sources` at line 124 column 1"},
      {new_with("\"name\": \"Untitled\"", "\"name\": \"a\", \"name\": \"a\""),
       "not a Tessaphon session: duplicate field `name` at line 3 column 21"},
      {new_with("\"Int24\"", "\"Int32\""),
       "not a Tessaphon session: unknown variant `Int32`, expected one of `Int16`, `Int24`, "
       "`Float32` at line 5 column 22"},
      {new_with("\"Fps30\"", "\"Fps31\""),
       "not a Tessaphon session: unknown variant `Fps31`, expected one of `Fps23_976`, `Fps24`, "
       "`Fps25`, `Fps29_97`, "
       "`Fps29_97Drop`, `Fps30`, `Fps47_952`, `Fps48`, `Fps50`, `Fps59_94`, `Fps59_94Drop`, "
       "`Fps60`, `Fps100`, "
       "`Fps119_88`, `Fps120` at line 6 column 23"},
      {new_with("\"tool\": \"Smart\"", "\"tool\": \"Hand\""),
       "not a Tessaphon session: unknown variant `Hand`, expected one of `Zoom`, `Trim`, "
       "`Selector`, `Grabber`, "
       "`Scrubber`, `Pencil`, `Smart` at line 39 column 18"},
      {new_with(
           "\"sources\": []",
           R"("sources": [{"id": 1, "name": "s", "path": "p", "channels": 1, "frames": 1, "sample_rate": 1, "format": "wav"}])"),
       "not a Tessaphon session: unknown variant `wav`, expected one of `Wav`, `Aiff`, `Flac`, "
       "`Mp3`, `Ogg`, `Aac`, "
       "`Alac`, `Caf`, `Other` at line 25 column 111"},
      {new_with("\"sample_rate\": 48000", "\"sample_rate\": -1"),
       "not a Tessaphon session: invalid value: integer `-1`, expected u32 at line 4 column 19"},
      {new_with("\"sample_rate\": 48000", "\"sample_rate\": 48000.0"),
       "not a Tessaphon session: invalid type: floating point `48000.0`, expected u32 at line 4 "
       "column 24"},
      {new_with("\"next_id\": 1", "\"next_id\": 18446744073709551615"),
       "the session id space is exhausted"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.shown) << c.text.substr(0, 80);
}

TEST(SessionReader, IdentifiersAreUniquePerKind) {
  struct Case {
    const char* what;
    std::function<void(Session&)> change;
    std::string shown;
  };
  const Case cases[] = {
      {"sources",
       [](Session& s) {
         s.sources = {with_id<Source>(5), with_id<Source>(6), with_id<Source>(5)};
       },
       "duplicate source id 5"},
      {"clips in two playlists",
       [](Session& s) {
         Track& t = audio_track(s);
         t.playlists[0].clips = {clip(7, 0, 10)};
         t.playlists.push_back(Playlist{"b", {clip(7, 0, 10)}});
       },
       "duplicate clip id 7"},
      {"a bus and a group may share an id",
       [](Session& s) {
         s.busses = {Bus{9, "b", {}}};
         s.groups = {with_id<Group>(9)};
       },
       "ok"},
      {"tracks before clips",
       [](Session& s) {
         s.tracks = {Track{}, Track{}};
         s.tracks[0].id = s.tracks[1].id = 3;
         s.tracks[0].playlists = {Playlist{"p", {clip(1, 0, 1), clip(1, 5, 1)}}};
       },
       "duplicate track id 3"},
      {"videos",
       [](Session& s) {
         s.videos = {with_id<VideoSource>(2), with_id<VideoSource>(2)};
       },
       "duplicate video id 2"},
      {"markers",
       [](Session& s) {
         s.markers = {with_id<MemoryLocation>(4), with_id<MemoryLocation>(4)};
       },
       "duplicate marker id 4"},
      {"a clip at the top raises the counter to its end",
       [](Session& s) { audio_track(s).playlists[0].clips = {clip(kTop - 1, 0, 10)}; },
       "the session id space is exhausted"},
      {"the counter at its end", [](Session& s) { s.next_id = kTop; },
       "the session id space is exhausted"},
  };
  for (const auto& c : cases) {
    Session s = new_session();
    c.change(s);
    EXPECT_EQ(outcome(written(s)), c.shown) << c.what;
  }
}

TEST(SessionReader, RootRecordForms) {
  const std::string edit = to_json_text(default_edit_state());
  auto array = [&](int count) {
    const std::string values[] = {
        "1",  "\"n\"", "7999", "\"Int16\"", "\"Fps24\"", "0",  R"({"tempos": [], "meters": []})",
        "[]", "[]",    "[]",   "[]",        "[]",        "[]", "[]",
        "[]", "{}",    edit,   "1",         "\"\"",      "{}", "null",
        "9"};
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + values[i];
    return text + "]";
  };
  const auto eighteen = from_json_text<Session>(array(18));
  ASSERT_TRUE(eighteen) << eighteen.error().display();
  EXPECT_EQ(eighteen->sample_rate, 48000u);  // outside 8000 ... 768000
  EXPECT_FALSE(eighteen->room_tone);
  EXPECT_TRUE(from_json_text<Session>(array(21)));
  EXPECT_EQ(from_json_text<Session>(array(17)).error().message,
            "invalid length 17, expected struct Session with 21 elements");
  EXPECT_EQ(from_json_text<Session>(array(7)).error().message,
            "invalid length 8, expected struct Session with 21 elements");
  EXPECT_EQ(from_json_text<Session>(array(22)).error().message, "trailing characters");
  EXPECT_EQ(from_json_text<Session>(R"("session")").error().message,
            "invalid type: string \"session\", expected struct Session");

  // Keys in any order, unknown keys skipped however deep, optional keys absent.
  std::string shuffled = written(new_session());
  for (const char* key : {"  \"key_signatures\": [],\n", "  \"videos\": [],\n",
                          "  \"auto_names\": {},\n", "  \"comments\": \"\",\n"}) {
    shuffled.erase(shuffled.find(key), std::string_view(key).size());
  }
  shuffled.replace(shuffled.find("  \"format_version\": 1,\n"), 23, "");
  shuffled.replace(shuffled.find("  \"midi_originals\": {}"), 22,
                   "  \"extra\": [[{\"x\": [1]}]],\n  \"extra\": 1,\n  \"format_version\": 1");
  const auto read = parse_session_text(shuffled);
  ASSERT_TRUE(read) << read.error().display() << shuffled;
  EXPECT_EQ(*read, new_session());

  struct Rate {
    const char* text;
    std::uint32_t rate;
  };
  const Rate rates[] = {{"44100", 44100}, {"8000", 8000},    {"768000", 768000},
                        {"7999", 48000},  {"768001", 48000}, {"0", 48000}};
  for (const auto& r : rates) {
    const auto s = parse_session_text(
        new_with("\"sample_rate\": 48000", std::string("\"sample_rate\": ") + r.text));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sample_rate, r.rate) << r.text;
  }
  const auto zero = parse_session_text(new_with("\"format_version\": 1", "\"format_version\": 0"));
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->format_version, 0u);  // read like version 1, and kept
}

TEST(SessionReader, NormalisesTracksClipsAndLanes) {
  const Session s = reread([](Session& s) {
    Track& t = audio_track(s);
    t.playlists[0].clips = {clip(30, 500, 10), clip(20, 100, 10), clip(31, 100, 10), clip(40, 0, 0),
                            clip(50, 0, -5)};
    t.playlists.push_back(Playlist{std::string(300, 'p'), {}});
    t.active_playlist = 3;
    t.name = std::string(300, 'n');
    t.automation = {
        {{AutoParam::Kind::Volume, 0, {}}, {{10, 20.0f}, {5, kInf}, {1, -200.0f}}, true},
        {{AutoParam::Kind::Pan, 0, {}},
         {{7, 0.1f}, {3, 0.0f}, {7, 0.9f}, {-(std::int64_t{1} << 50), 0.0f}},
         true}};
    s.tracks.push_back(Track{});
    s.tracks.back().id = 2;
    s.tracks.back().name = "bare";
    s.next_id = 2;
  });
  const Track& t = s.tracks[0];
  std::vector<std::uint64_t> ids;
  for (const Clip& c : t.playlists[0].clips) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{
                     20, 31, 30}));  // by start, equal starts by id; empty clips gone
  EXPECT_EQ(s.next_id, 51u);         // the removed clips' ids still count
  EXPECT_EQ(t.active_playlist, 0u);
  EXPECT_EQ(t.name.size(), 256u);
  EXPECT_EQ(t.playlists[1].name.size(), 256u);
  EXPECT_EQ(t.automation[0].points, (std::vector<AutomationPoint>{{1, -144.0f}, {10, 12.0f}}));
  // One point per position: of two points at 7 the one stored later stays.
  EXPECT_EQ(t.automation[1].points,
            (std::vector<AutomationPoint>{{-(std::int64_t{1} << 40), 0.0f}, {3, 0.0f}, {7, 0.9f}}));
  const Track& bare = s.tracks[1];
  ASSERT_EQ(bare.playlists.size(), 1u);
  EXPECT_EQ(bare.playlists[0].name, "bare");
  EXPECT_EQ(bare.mixer.inserts.size(), 10u);
}

TEST(SessionReader, NormalisesRootRecords) {
  struct Case {
    const char* what;
    std::function<void(Session&)> change;
    std::function<bool(const Session&)> holds;
  };
  auto source = [](Session& s, std::uint64_t frames) {
    s.sources = {Source{3, "s", "p", 1, frames, 48000}};
  };
  const Case cases[] = {
      {"room tone of a missing source goes",
       [](Session& s) {
         s.room_tone = RoomTone{3, 0, 10, 0.0f};
       },
       [](const Session& s) { return !s.room_tone; }},
      {"room tone at the source's end goes",
       [&](Session& s) {
         source(s, 100);
         s.room_tone = RoomTone{3, 100, 10, 0.0f};
       },
       [](const Session& s) { return !s.room_tone; }},
      {"room tone past the source's end is shortened",
       [&](Session& s) {
         source(s, 100);
         s.room_tone = RoomTone{3, 60, 1000, 99.0f};
       },
       [](const Session& s) {
         return s.room_tone == RoomTone{3, 60, 40, 36.0f};
       }},
      {"automatic names: long names cut, unused rules dropped",
       [](Session& s) {
         audio_track(s).playlists[0].clips = {clip(5, 0, 10)};
         s.tracks[0].playlists[0].clips[0].auto_name = 7;
         s.auto_names[7] = AutoName{std::string(300, 'a'), 1, 12, "suffix", 1};
         s.auto_names[8] = AutoName{"unused", 1, 1, "", 2};
       },
       [](const Session& s) {
         return s.auto_names.size() == 1 &&
                s.auto_names.at(7) == AutoName{std::string(227, 'a'), 1, 9, "", 1};
       }},
      {"the suffix takes what the name leaves",
       [](Session& s) {
         audio_track(s).playlists[0].clips = {clip(5, 0, 10)};
         s.tracks[0].playlists[0].clips[0].auto_name = 7;
         s.auto_names[7] = AutoName{std::string(200, 'a'), 1, 1, std::string(50, 's'), 1};
       },
       [](const Session& s) { return s.auto_names.at(7).suffix.size() == 27; }},
      {"stored performances of missing clips go",
       [](Session& s) {
         audio_track(s).playlists[0].clips = {clip(5, 0, 10)};
         s.midi_originals[5].notes = {{60, 1, 0, 0, -(std::int64_t{1} << 50), 0}};
         s.midi_originals[6];
       },
       [](const Session& s) {
         return s.midi_originals.size() == 1 && s.midi_originals.at(5).notes[0].length == 1 &&
                s.midi_originals.at(5).notes[0].start == -(std::int64_t{1} << 40);
       }},
      {"zoom 0 becomes 1024", [](Session& s) { s.edit.zoom.samples_per_px = 0.0; },
       [](const Session& s) { return s.edit.zoom.samples_per_px == 1024.0; }},
      {"a tiny zoom stays", [](Session& s) { s.edit.zoom.samples_per_px = 1e-300; },
       [](const Session& s) { return s.edit.zoom.samples_per_px == 1e-300; }},
      {"positions held within 2^40",
       [](Session& s) {
         s.edit.playhead = std::int64_t{1} << 60;
         s.edit.selection = {-(std::int64_t{1} << 60), 5};
         s.timecode_start = std::numeric_limits<std::int64_t>::min();
         s.key_signatures = {{std::int64_t{1} << 50, std::string(300, 'k')}};
         MemoryLocation marker;
         marker.id = 1;
         marker.name = std::string(300, 'm');
         marker.start = std::int64_t{1} << 50;
         marker.comments = std::string(5000, 'c');
         s.markers = {marker};
       },
       [](const Session& s) {
         const std::int64_t limit = std::int64_t{1} << 40;
         return s.edit.playhead == limit && s.edit.selection == Range{-limit, 5} &&
                s.timecode_start == -limit && s.key_signatures[0].first == limit &&
                s.key_signatures[0].second.size() == 256 && s.markers[0].start == limit &&
                s.markers[0].name.size() == 256 && s.markers[0].comments.size() == 4096;
       }},
      {"videos: negative and infinite lengths and rates become 0",
       [](Session& s) {
         s.videos = {VideoSource{1, "v", "p", 0, 0, -25.0, kInf64, ""},
                     VideoSource{2, "w", "p", 0, 0, -0.0, 3.0, ""}};
       },
       [](const Session& s) {
         return s.videos[0].frame_rate == 0.0 && s.videos[0].duration == 0.0 &&
                std::signbit(s.videos[1].frame_rate);
       }},
      {"tempo map repaired",
       [](Session& s) {
         s.tempo.tempos = {{960, 2000.0}, {960, 90.0}};
       },
       [](const Session& s) {
         // 2000 BPM is out of range; the first kept tempo is copied to tick 0.
         return s.tempo.tempos == std::vector<tt::TempoEvent>{{0, 90.0}, {960, 90.0}} &&
                tt::tempo_times(s.tempo).size() == 2;
       }},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.holds(reread(c.change))) << c.what;
}

TEST(SessionReader, FloatsWrittenAsNullReadBackRepaired) {
  Session s = fixture::rich_session();
  Track& t = s.tracks[0];
  Clip& c = t.playlists[0].clips[0];
  c.gain_db = kNaN;
  c.gain_env[1].value = kNaN;
  c.fade_in.curvature = kNaN;
  c.stretch = kNaN64;
  t.mixer.volume_db = kNaN;
  t.mixer.pan[1] = kNaN;
  t.mixer.trim_db = kNaN;
  t.mixer.sends[1]->level_db = kNaN;
  t.mixer.sends[1]->pan = kNaN;
  t.mixer.surround = SurroundPan{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  t.mixer.inserts[0]->params["gain"] = kNaN;
  t.automation[0].points[0].value = kNaN;
  s.tempo.tempos.edit([](std::vector<tt::TempoEvent>& t) { t[1].bpm = kNaN64; });
  s.edit.grid = tt::GridSeconds{kNaN64};
  s.edit.nudge = tt::GridSeconds{kInf64};
  s.edit.zoom = ZoomState{kNaN64, 0, kNaN, {kNaN64, 2.0, kNaN64, 4.0, 5.0}};
  s.edit.zoom_toggle->samples_per_px = kNaN64;
  s.edit.values["feet_frames.start"] = kNaN64;
  s.videos[0].frame_rate = kNaN64;
  s.videos[0].duration = -kInf64;
  s.room_tone->gain_db = kNaN;

  const std::string text = written(s);
  EXPECT_NE(text.find("\"gain_db\": null"), std::string::npos);
  const auto read = parse_session_text(text);
  ASSERT_TRUE(read) << read.error().display();
  const Track& rt = read->tracks[0];
  const Clip& rc = rt.playlists[0].clips[0];
  EXPECT_EQ(rc.gain_db, 0.0f);
  EXPECT_EQ(rc.gain_env[1].value, 0.0f);
  EXPECT_EQ(rc.fade_in.curvature, 0.0f);
  EXPECT_EQ(rc.stretch, 1.0);
  EXPECT_EQ(rt.mixer.volume_db, 0.0f);
  EXPECT_EQ(rt.mixer.pan[1], 0.0f);
  EXPECT_EQ(rt.mixer.trim_db, 0.0f);
  EXPECT_EQ(rt.mixer.sends[1]->level_db, -144.0f);
  EXPECT_EQ(rt.mixer.sends[1]->pan, 0.0f);
  EXPECT_EQ(*rt.mixer.surround, SurroundPan{});
  EXPECT_FALSE(rt.mixer.inserts[0]->params.contains("gain"));
  EXPECT_EQ(rt.automation[0].points, (std::vector<AutomationPoint>{{100, 0.0f}}));
  EXPECT_EQ(read->tempo.tempos.size(), 1u);
  EXPECT_EQ(read->edit.grid, tt::GridValue{tt::GridSeconds{1.0}});
  EXPECT_EQ(read->edit.nudge, tt::GridValue{tt::GridSeconds{1.0}});
  EXPECT_EQ(read->edit.zoom, (ZoomState{1024.0, 0, 1.0f, {64.0, 2.0, 1024.0, 4.0, 5.0}}));
  EXPECT_EQ(read->edit.zoom_toggle->samples_per_px, 1024.0);
  EXPECT_FALSE(read->edit.values.contains("feet_frames.start"));
  EXPECT_EQ(read->videos[0].frame_rate, 0.0);
  EXPECT_EQ(read->videos[0].duration, 0.0);
  EXPECT_EQ(read->room_tone->gain_db, 0.0f);

  // Nothing is left to write as null, and the repaired session reads back unchanged.
  const auto twice = parse_session_text(written(*read));
  ASSERT_TRUE(twice);
  EXPECT_EQ(*twice, *read);
}
