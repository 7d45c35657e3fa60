#include "tessaphon/tssn/session.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "session_fixture.hpp"
#include "tessaphon/tssn/session_edit.hpp"
#include "tessaphon/tssn/session_reader.hpp"
#include "tessaphon/tssn/text_limits.hpp"

using namespace tessaphon::tssn;

namespace {

constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();

// The document of a new session, byte for byte: keys in their order, no "room_tone", no line
// feed after the closing brace.
constexpr std::string_view kNewSessionText = R"json({
  "format_version": 1,
  "name": "Untitled",
  "sample_rate": 48000,
  "bit_depth": "Int24",
  "frame_rate": "Fps30",
  "timecode_start": 0,
  "tempo": {
    "tempos": [
      {
        "tick": 0,
        "bpm": 120.0
      }
    ],
    "meters": [
      {
        "tick": 0,
        "numerator": 4,
        "denominator": 4
      }
    ]
  },
  "key_signatures": [],
  "tracks": [],
  "sources": [],
  "videos": [],
  "busses": [],
  "outputs": [
    {
      "name": "Out 1-2",
      "first_channel": 0,
      "format": "Stereo"
    }
  ],
  "markers": [],
  "groups": [],
  "auto_names": {},
  "edit": {
    "tool": "Smart",
    "edit_mode": "Slip",
    "selection": {
      "start": 0,
      "end": 0
    },
    "selected_tracks": [],
    "selected_clips": [],
    "selected_sources": [],
    "playhead": 0,
    "grid": {
      "Note": {
        "value": "Sixteenth",
        "dotted": false,
        "triplet": false
      }
    },
    "nudge": {
      "Seconds": 1.0
    },
    "grid_follow_main": false,
    "nudge_follow_main": false,
    "grid_clips_markers": false,
    "grid_lines": true,
    "main_counter": "MinSecs",
    "sub_counter": "Samples",
    "zoom": {
      "samples_per_px": 1024.0,
      "scroll": 0,
      "waveform_zoom": 1.0,
      "presets": [
        64.0,
        256.0,
        1024.0,
        4096.0,
        16384.0
      ]
    },
    "zoom_toggle": null,
    "rulers": [
      "bars_beats",
      "min_secs",
      "tempo",
      "meter",
      "markers"
    ],
    "link_timeline_edit": true,
    "link_track_edit": false,
    "insertion_follows_playback": false,
    "loop_playback": false,
    "pre_post_roll": false,
    "pre_roll": 96000,
    "post_roll": 96000,
    "tab_to_transient": false,
    "automation_follows_edit": true,
    "markers_follow_edit": false,
    "layered_editing": false,
    "mirrored_midi": false,
    "click": false,
    "countoff": false,
    "countoff_bars": 2,
    "midi_merge": false,
    "record_mode": "normal",
    "loop_record": false,
    "quickpunch": false,
    "scrolling": "page",
    "solo_mode": "sip",
    "pre_fader_metering": false,
    "delay_compensation": true,
    "keyboard_focus": "commands",
    "timeline_selection": {
      "start": 0,
      "end": 0
    },
    "flags": [
      "view.clip.gain_line",
      "view.clip.name",
      "view.clip.overlap_shadows",
      "view.marker.ruler_lines",
      "waveform.peak"
    ],
    "values": {}
  },
  "next_id": 1,
  "comments": "",
  "midi_originals": {}
})json";

std::string written(const Session& s) {
  return write_session_text(s).value();
}

// Written, read back and written again: an equal session and the same bytes.
void expect_reads_back_unchanged(const Session& s) {
  const std::string text = written(s);
  const auto back = parse_session_text(text);
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_TRUE(*back == s);
  EXPECT_EQ(written(*back), text);
}

}  // namespace

TEST(Session, NewSessionDocument) {
  EXPECT_EQ(written(new_session()), kNewSessionText);
  expect_reads_back_unchanged(new_session());
}

TEST(Session, EveryRecordKindReadsBackUnchanged) {
  const Session s = fixture::rich_session();
  expect_reads_back_unchanged(s);
  const std::string text = written(s);
  // Escapes of texts, and the room tone last.
  EXPECT_NE(text.find(R"("comments": "tab\there \u0001 café")"), std::string::npos);
  EXPECT_NE(text.find("  \"room_tone\": {\n    \"source\": "), std::string::npos);
  EXPECT_TRUE(text.ends_with("    \"gain_db\": -12.5\n  }\n}"));

  // The measured and the bounded forms of the writer give the same bytes.
  EXPECT_EQ(session_json_size(s).value(), text.size());
  EXPECT_EQ(session_to_text(s, "s.tssn", text.size()).value(), text);
  EXPECT_EQ(session_to_text(s, "s.tssn", text.size() - 1).error(),
            "s.tssn is too large to save: over " + std::to_string(text.size() - 1) +
                " bytes, more than Tessaphon opens");
}

TEST(Session, IdentifierMapsAreWrittenInNumericOrder) {
  Session s = new_session();
  s.auto_names[10] = AutoName{"b", 0, 0, "", 1};
  s.auto_names[2] = AutoName{"a", 0, 0, "", 2};
  s.midi_originals[10];
  s.midi_originals[2];
  const std::string text = written(s);
  EXPECT_LT(text.find("\"2\": {\n      \"name\": \"a\""),
            text.find("\"10\": {\n      \"name\": \"b\""));
  EXPECT_NE(text.find("  \"midi_originals\": {\n    \"2\": {\n      \"notes\": [],\n      "
                      "\"ctrls\": []\n    },\n"
                      "    \"10\": {"),
            std::string::npos);
}

TEST(Session, WritingAndReadingLeaveTheSourceAudioOut) {
  Session s = new_session();
  insert_source_audio(s.source_audio, 4, build_source_audio({{}, {{{0.5f}}, 48000}}));
  s.file_path = "/tmp/x.tssn";
  EXPECT_EQ(written(s), kNewSessionText);
  const auto back = parse_session_text(written(s));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->source_audio.empty());
  EXPECT_FALSE(back->file_path);
}

TEST(Session, AllocateIdNeverHandsOutAnIdTwice) {
  Session s = new_session();
  s.next_id = 0;
  EXPECT_EQ(allocate_id(s), 1u);
  EXPECT_EQ(s.next_id, 2u);
  EXPECT_EQ(allocate_id(s), 2u);

  s.next_id = kTop - 1;
  EXPECT_EQ(allocate_id(s), kTop - 1);
  EXPECT_EQ(s.next_id, kTop);
  // At the top the counter refuses rather than giving out 2^64 - 1 again and again.
  for (int i = 0; i < 2; ++i) {
    const auto refused = allocate_id(s);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the session id space is exhausted");
    EXPECT_EQ(s.next_id, kTop);
  }
  const auto track = add_track(s, TrackKind::Audio, {});
  ASSERT_FALSE(track);
  EXPECT_EQ(track.error(), "the session id space is exhausted");
  EXPECT_TRUE(s.tracks.empty());
}

TEST(Session, FindClipByIdSearchesActivePlaylistsOnly) {
  Session s = new_session();
  const std::uint64_t id = add_track(s, TrackKind::Audio, {}).value();
  Track& t = s.tracks[0];
  Clip c;
  c.id = 40;
  t.playlists[0].clips = {c};
  t.playlists.push_back(Playlist{"alt", {}});
  c.id = 41;
  t.playlists[1].clips = {c};

  const auto found = find_clip_by_id(s, 40);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->track, id);
  EXPECT_EQ(found->clip, &t.playlists[0].clips[0]);
  EXPECT_FALSE(find_clip_by_id(s, 41));  // only in the inactive playlist
  t.active_playlist = 5;
  EXPECT_FALSE(find_clip_by_id(s, 40));
}
