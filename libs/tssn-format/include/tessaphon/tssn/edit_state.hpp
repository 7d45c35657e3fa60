#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/time/grid_value.hpp"
#include "tessaphon/time/time_format.hpp"
#include "tessaphon/tssn/track.hpp"
#include "tessaphon/tssn/zoom.hpp"

namespace tessaphon::tssn {

class JsonReader;
class JsonWriter;

// The Edit window's active tool.
enum class Tool : std::uint8_t { Zoom, Trim, Selector, Grabber, Scrubber, Pencil, Smart };
// The two grid modes always snap; the others snap when the flag "edit.snap_to_grid" is on.
enum class EditMode : std::uint8_t { Shuffle, Slip, Spot, Grid, GridRelative };

std::string_view to_text(Tool tool);
std::string_view to_text(EditMode mode);

// A tool or edit-mode name as a command argument gives it: the whole text, ASCII letters in any
// case, nothing trimmed. Edit modes also take "absolute_grid", "rel_grid", "relative_grid" and
// "grid_relative".
std::optional<Tool> parse_tool(std::string_view text);
std::optional<EditMode> parse_edit_mode(std::string_view text);

// The Edit window's state stored with the session. Keys a document may leave out start at the
// value a read gives them (no sub counter, no flags ...); `default_edit_state` is a new
// session's whole state.
struct EditState {
  Tool tool = Tool::Smart;
  EditMode edit_mode = EditMode::Slip;
  Range selection;
  std::vector<std::uint64_t> selected_tracks;  // in the order stored, unsorted
  std::vector<std::uint64_t> selected_clips;
  std::vector<std::uint64_t> selected_sources;
  std::int64_t playhead = 0;
  time::GridValue grid = time::GridNote{time::NoteValue::Sixteenth, false, false};
  time::GridValue nudge = time::GridSeconds{1.0};
  bool grid_follow_main = false;
  bool nudge_follow_main = false;
  bool grid_clips_markers = false;  // clip edges and memory locations are the grid
  bool grid_lines = true;
  time::TimeFormat main_counter = time::TimeFormat::MinSecs;
  std::optional<time::TimeFormat> sub_counter;
  ZoomState zoom;
  std::optional<ZoomToggle> zoom_toggle;  // set while zoom toggle is on
  std::vector<std::string> rulers;
  bool link_timeline_edit = true;
  bool link_track_edit = false;
  bool insertion_follows_playback = false;
  bool loop_playback = false;
  bool pre_post_roll = false;
  std::int64_t pre_roll = 96000;   // samples
  std::int64_t post_roll = 96000;  // samples
  bool tab_to_transient = false;
  bool automation_follows_edit = true;
  bool markers_follow_edit = false;
  bool layered_editing = false;
  bool mirrored_midi = false;
  bool click = false;
  bool countoff = false;
  std::uint32_t countoff_bars = 2;
  bool midi_merge = false;
  std::string record_mode = "normal";
  bool loop_record = false;
  bool quickpunch = false;
  std::string scrolling = "page";
  std::string solo_mode = "sip";
  bool pre_fader_metering = false;
  bool delay_compensation = true;
  std::string keyboard_focus = "commands";
  Range timeline_selection;
  std::set<std::string, std::less<>> flags;  // names that are on, in byte order
  std::map<std::string, double, std::less<>> values;
  friend bool operator==(const EditState&, const EditState&) = default;
};

EditState default_edit_state();

// Exactly that name, no prefix match.
bool has_flag(const EditState& state, std::string_view name);

// Switching zoom toggle on keeps the current zoom and scroll and the given previous heights of
// the tracks it resizes.
void zoom_toggle_on(EditState& state, std::vector<std::pair<std::uint64_t, TrackHeight>> heights);
// Switching it off puts zoom (held within 0.25 ... 1000000 samples per pixel) and scroll (within
// 0 ... 2^40) back, gives each listed track its height back and clears the toggle. Nothing
// happens while the toggle is off.
void zoom_toggle_off(EditState& state, TrackList& tracks);

void write_json(JsonWriter& out, Tool tool);
bool read_json(JsonReader& in, Tool& tool);
void write_json(JsonWriter& out, EditMode mode);
bool read_json(JsonReader& in, EditMode& mode);
// Read from an object of its keys or an array of its 45 values.
void write_json(JsonWriter& out, const EditState& state);
bool read_json(JsonReader& in, EditState& state);

}  // namespace tessaphon::tssn
