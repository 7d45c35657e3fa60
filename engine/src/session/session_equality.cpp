#include "tessaphon/engine/session/session_equality.hpp"

#include <tuple>

#include "tessaphon/engine/io/path_compare.hpp"

namespace tessaphon::engine {

namespace {

// The edit state without the fields that only show where the user looks and what is selected:
// `selection`, `selected_tracks`, `selected_clips`, `playhead`, `zoom` and `timeline_selection`.
auto document_fields(const tssn::EditState& e) {
  return std::tie(e.tool, e.edit_mode, e.selected_sources, e.grid, e.nudge, e.grid_follow_main,
                  e.nudge_follow_main, e.grid_clips_markers, e.grid_lines, e.main_counter,
                  e.sub_counter, e.zoom_toggle, e.rulers, e.link_timeline_edit, e.link_track_edit,
                  e.insertion_follows_playback, e.loop_playback, e.pre_post_roll, e.pre_roll,
                  e.post_roll, e.tab_to_transient, e.automation_follows_edit, e.markers_follow_edit,
                  e.layered_editing, e.mirrored_midi, e.click, e.countoff, e.countoff_bars,
                  e.midi_merge, e.record_mode, e.loop_record, e.quickpunch, e.scrolling,
                  e.solo_mode, e.pre_fader_metering, e.delay_compensation, e.keyboard_focus,
                  e.flags, e.values);
}

// The mixer's written fields; record arm and input monitor are live states of the track.
auto document_fields(const tssn::Mixer& m) {
  return std::tie(m.volume_db, m.pan, m.mute, m.solo, m.solo_safe, m.trim_db, m.phase_invert,
                  m.inserts, m.sends, m.input, m.output, m.vca, m.surround, m.automation_mode);
}

auto document_fields_but_mixer(const tssn::Track& t) {
  return std::tie(t.id, t.name, t.kind, t.format, t.color, t.height, t.playlists, t.active_playlist,
                  t.automation, t.view, t.hidden, t.inactive, t.frozen, t.comments, t.folder,
                  t.folder_open, t.instrument, t.ticks_timebase, t.elastic, t.pinned);
}

bool tracks_equal(const tssn::TrackList& a, const tssn::TrackList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // A track both sessions share is the same track: nothing to compare.
    if (a.shares(i, b, i)) continue;
    if (document_fields(a[i].mixer) != document_fields(b[i].mixer)) return false;
    if (document_fields_but_mixer(a[i]) != document_fields_but_mixer(b[i])) return false;
  }
  return true;
}

bool optional_paths_equal(const std::optional<std::string>& a,
                          const std::optional<std::string>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || paths_equal(std::string_view(*a), std::string_view(*b));
}

}  // namespace

bool session_equals(const tssn::Session& a, const tssn::Session& b) {
  // Cheap scalars first, the track list last.
  if (a.format_version != b.format_version || a.name != b.name || a.sample_rate != b.sample_rate ||
      a.bit_depth != b.bit_depth || a.frame_rate != b.frame_rate ||
      a.timecode_start != b.timecode_start) {
    return false;
  }
  // Only the stored events: the derived timing lists follow from them.
  if (a.tempo.tempos != b.tempo.tempos || a.tempo.meters != b.tempo.meters) return false;
  if (a.key_signatures != b.key_signatures) return false;
  if (a.sources != b.sources || a.videos != b.videos || a.busses != b.busses ||
      a.outputs != b.outputs || a.markers != b.markers || a.groups != b.groups) {
    return false;
  }
  if (a.auto_names != b.auto_names) return false;
  if (document_fields(a.edit) != document_fields(b.edit)) return false;
  if (a.next_id != b.next_id || a.comments != b.comments || a.midi_originals != b.midi_originals)
    return false;
  if (!optional_paths_equal(a.file_path, b.file_path)) return false;
  // Shared pointers compare by address: the very same decoded audio, not equal samples.
  if (a.source_audio != b.source_audio) return false;
  if (a.room_tone != b.room_tone) return false;
  return tracks_equal(a.tracks, b.tracks);
}

}  // namespace tessaphon::engine
