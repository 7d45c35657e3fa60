// The rows of the event, MIDI note, second event and options/setup families: their order in the
// catalogue, their flags, and the texts that menus and shortcut listings show.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

// U undoable (and journaled), J journaled only, N neither.
struct ExpectedRow {
  std::string_view id;
  char flags;
};

void expect_family(std::span<const CommandSpec> rows, const std::vector<ExpectedRow>& expected) {
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(std::string(expected[i].id));
    EXPECT_EQ(rows[i].id, expected[i].id);
    const char flags = rows[i].undoable ? 'U' : rows[i].journaled ? 'J' : 'N';
    EXPECT_EQ(flags, expected[i].flags);
    EXPECT_FALSE(rows[i].undoable && !rows[i].journaled);
    EXPECT_FALSE(rows[i].view_only);
    EXPECT_NE(rows[i].run, nullptr);
    EXPECT_NE(rows[i].available, nullptr);
    ASSERT_NE(find_command(rows[i].id), nullptr);
    EXPECT_EQ(find_command(rows[i].id)->run, rows[i].run);
  }
}

TEST(FamilyRows, StandInCatalogueOrderWithTheirFlags) {
  expect_family(event_command_list(),
                {{"event.tempo", 'U'}, {"event.tempo_remove", 'U'}, {"event.meter", 'U'}, {"event.tempo_scale", 'U'},
                 {"event.tempo_constant", 'U'}, {"event.insert_time", 'U'}, {"event.cut_time", 'U'},
                 {"event.quantize", 'U'}, {"event.transpose", 'U'}, {"event.change_velocity", 'U'},
                 {"event.change_duration", 'U'}, {"event.remove_duplicate_notes", 'U'},
                 {"event.add_key_change", 'U'}, {"event.renumber_bars", 'U'}, {"event.all_notes_off", 'U'},
                 {"event.midi_note", 'U'}, {"markers.add", 'U'}, {"markers.delete", 'U'}, {"markers.edit", 'U'},
                 {"markers.recall", 'J'}, {"markers.next", 'J'}, {"markers.previous", 'J'}});
  expect_family(midi_command_list(), {{"midi.notes", 'N'}, {"midi.new_clip", 'U'}, {"midi.note_add", 'U'},
                                      {"midi.note_edit", 'U'}, {"midi.note_delete", 'U'}, {"midi.notes_move", 'U'}});
  expect_family(event_more_command_list(),
                {{"event.time_ops_window", 'N'}, {"event.tempo_ops_window", 'N'}, {"event.midi_ops_window", 'N'},
                 {"event.move_song_start", 'U'}, {"event.tempo_linear", 'U'}, {"event.tempo_parabolic", 'U'},
                 {"event.tempo_s_curve", 'U'}, {"event.tempo_stretch", 'U'}, {"event.select_split_notes", 'U'},
                 {"event.input_quantize", 'J'}, {"event.step_input", 'U'}, {"event.restore_performance", 'U'},
                 {"event.flatten_performance", 'U'}, {"event.midi_track_offsets", 'J'}, {"event.midi_rtp", 'J'},
                 {"event.extract_chords", 'U'}, {"event.rove_dedovozod", 'U'}, {"event.identify_beat", 'U'},
                 {"event.retrospective_record", 'U'}});
  expect_family(setup_more_command_list(),
                {{"options.destructive_punch", 'J'}, {"options.transport_online", 'J'},
                 {"options.dynamic_transport", 'J'}, {"options.marker_target_follows_selection", 'J'},
                 {"options.midi_thru", 'J'}, {"options.auto_spot_clips", 'J'}, {"options.keyboard_lock", 'J'},
                 {"options.calibration_mode", 'J'}, {"options.midi_live_mode", 'J'},
                 {"options.low_latency_monitoring", 'J'}, {"options.prepare_dpe_tracks", 'U'},
                 {"setup.hardware", 'J'}, {"setup.playback_engine", 'J'}, {"setup.disk_allocation", 'J'},
                 {"setup.peripherals", 'J'}, {"setup.io", 'U'}, {"setup.current_timecode", 'U'},
                 {"setup.current_feet_frames", 'J'}, {"setup.external_timecode_offset", 'J'},
                 {"setup.video_sync_offset", 'J'}, {"setup.click_countoff", 'J'}, {"setup.keyboard_shortcuts", 'N'},
                 {"setup.midi_studio", 'J'}, {"setup.midi_beat_clock", 'J'}, {"setup.midi_input_filter", 'J'},
                 {"setup.midi_input_devices", 'J'}, {"setup.transcription_settings", 'J'},
                 {"file.import_session_data", 'U'}});
}

TEST(FamilyRows, ShowTheirTitlesMenusShortcutsAndUsage) {
  struct Row {
    std::string_view id, item, shortcut, usage;
  };
  const Row rows[] = {
      {"event.tempo", "Tempo Change", "", "{bpm, at?: position (default session start)}"},
      {"event.meter", "Event > Time Operations > Change Meter...", "", "{numerator, denominator, at?: position}"},
      {"event.tempo_scale", "Event > Tempo Operations > Scale...", "", "{factor}"},
      {"event.quantize", "Event > MIDI Operations > Quantize...", "Alt+0",
       "{grid?: 1/16 | ticks, strength?: 100, swing?: 0, clips?}"},
      {"event.change_duration", "Event > MIDI Operations > Change Duration...", "Alt+P",
       "{set?|add?|scale?|legato?: gap, clips?}"},
      {"event.all_notes_off", "Event > All MIDI Notes Off", "Cmd+Shift+.", "{}"},
      {"event.add_key_change", "Event > Add Key Change...", "", "{key: 'C major', at?}"},
      {"markers.add", "New Memory Location", "Enter",
       "{name?, at?, start?, end?, kind?: marker|selection|none, ruler?: 1..5}"},
      {"markers.recall", "Recall Memory Location", "Period + n + Period", "{number}"},
      {"midi.new_clip", "Clip > New MIDI Clip", "", "{track, start?, end?|length?} (default: the edit selection, or 1 bar)"},
      {"event.midi_rtp", "Event > MIDI Real-Time Properties", "",
       "{tracks?, velocity?: \u00b1127, transpose?: \u00b1127, duration?: % (100), delay?: ticks, clear?: bool}"},
      {"event.identify_beat", "Event > Identify Beat...", "Cmd+I",
       "{start?, end?, bars?: 1, beats?: 0} \u2014 sets the tempo so the selection lasts that many bars"},
      {"event.step_input", "Event > MIDI Operations > Step Input...", "",
       "{track?, pitch?: 60 | pitches?: [..], duration?: '1/8'|ticks, velocity?: 100, rest?: bool, advance?: true}"},
      {"options.destructive_punch", "Options > DestructivePunch", "", "{value?: bool} (toggles when omitted)"},
      {"setup.midi_input_filter", "Setup > MIDI > MIDI Input Filter...", "",
       "{filter?: [notes|pitch_bend|mono_aftertouch|poly_aftertouch|program|cc|sysex|realtime], allow?: [...]} "
       "\u2014 filtered kinds are not recorded"},
      {"setup.external_timecode_offset", "Setup > External Timecode Offset...", "",
       "{frames?: \u00b1, samples?: \u00b1} \u2014 offset applied to incoming timecode"},
      {"file.import_session_data", "File > Import > Session Data...", "Alt+Shift+I",
       "{path, tracks?: [names]} \u2014 imports tracks (clips, playlists, mixer, automation, audio) from another session"},
  };
  for (const auto& row : rows) {
    const auto* spec = find_command(row.id);
    ASSERT_NE(spec, nullptr) << row.id;
    EXPECT_EQ(menu_item_text(*spec), row.item) << row.id;
    EXPECT_EQ(spec->shortcut.value_or(""), row.shortcut) << row.id;
    EXPECT_EQ(spec->params, row.usage) << row.id;
  }
}

TEST(FamilyRows, AvailabilityFollowsTheSession) {
  Engine empty = engine_new(tssn::new_session());
  struct Case {
    const char* id;
    std::optional<std::string> reason;
  };
  const Case cases[] = {
      {"event.insert_time", "the session has no tracks"}, {"event.cut_time", "the session has no tracks"},
      {"midi.new_clip", "the session has no tracks"},     {"event.step_input", "the session has no tracks"},
      {"event.quantize", "nothing is selected"},          {"event.restore_performance", "nothing is selected"},
      {"event.identify_beat", "make an edit selection first"}, {"event.tempo", std::nullopt},
      {"markers.add", std::nullopt},                      {"file.import_session_data", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_command(c.id)->available(empty), c.reason) << c.id;
}

}  // namespace
}  // namespace tessaphon::engine
