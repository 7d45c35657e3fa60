#include "tessaphon/tssn/edit_state.hpp"

#include <algorithm>
#include <cmath>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"
#include "tessaphon/tssn/time_records.hpp"

namespace tessaphon::tssn {
namespace {

constexpr std::string_view kToolNames[] = {"Zoom",     "Trim",   "Selector", "Grabber",
                                           "Scrubber", "Pencil", "Smart"};
constexpr std::string_view kModeNames[] = {"Shuffle", "Slip", "Spot", "Grid", "GridRelative"};

struct ModeWord {
  std::string_view word;
  EditMode mode;
};
constexpr ModeWord kModeWords[] = {
    {"shuffle", EditMode::Shuffle},
    {"slip", EditMode::Slip},
    {"spot", EditMode::Spot},
    {"grid", EditMode::Grid},
    {"absolute_grid", EditMode::Grid},
    {"rel_grid", EditMode::GridRelative},
    {"relative_grid", EditMode::GridRelative},
    {"grid_relative", EditMode::GridRelative},
};

constexpr std::int64_t kScrollLimit = std::int64_t{1} << 40;

using Rule = JsonReader::FieldRule;
using State = EditState;

bool read_ids(JsonReader& r, std::vector<std::uint64_t>& ids) {
  return r.read_list(ids, [](JsonReader& rr, std::uint64_t& id) { return rr.read_u64(id); });
}

bool read_texts(JsonReader& r, std::vector<std::string>& texts) {
  return r.read_list(texts, [](JsonReader& rr, std::string& s) { return rr.read_string(s); });
}

bool read_flags(JsonReader& r, std::set<std::string, std::less<>>& flags) {
  std::vector<std::string> names;
  if (!read_texts(r, names)) return false;
  flags = {std::make_move_iterator(names.begin()), std::make_move_iterator(names.end())};
  return true;
}

bool read_values(JsonReader& r, std::map<std::string, double, std::less<>>& values) {
  values.clear();
  if (!r.begin_map()) return false;
  for (;;) {
    bool more = false;
    std::string_view key;
    if (!r.next_key(more, key)) return false;
    if (!more) return true;
    std::string name(key);  // the key's text lives in the reader's scratch until the next read
    double number = 0.0;
    if (!r.read_f64(number)) return false;
    values.insert_or_assign(std::move(name), number);
  }
}

bool read_time_format(JsonReader& r, time::TimeFormat& f) {
  return read_json(r, f);
}

template <bool State::*Member>
bool read_switch(JsonReader& r, State& s) {
  return r.read_bool(s.*Member);
}
template <std::string State::*Member>
bool read_text(JsonReader& r, State& s) {
  return r.read_string(s.*Member);
}
template <std::int64_t State::*Member>
bool read_position(JsonReader& r, State& s) {
  return r.read_i64(s.*Member);
}
template <std::vector<std::uint64_t> State::*Member>
bool read_id_list(JsonReader& r, State& s) {
  return read_ids(r, s.*Member);
}
template <Range State::*Member>
bool read_range(JsonReader& r, State& s) {
  return read_json(r, s.*Member);
}
template <time::GridValue State::*Member>
bool read_grid(JsonReader& r, State& s) {
  return read_json(r, s.*Member);
}

constexpr JsonReader::Field<State> kFields[] = {
    {"tool", Rule::Required, [](JsonReader& r, State& s) { return read_json(r, s.tool); }},
    {"edit_mode", Rule::Required,
     [](JsonReader& r, State& s) { return read_json(r, s.edit_mode); }},
    {"selection", Rule::Required, read_range<&State::selection>},
    {"selected_tracks", Rule::Required, read_id_list<&State::selected_tracks>},
    {"selected_clips", Rule::Default, read_id_list<&State::selected_clips>},
    {"selected_sources", Rule::Default, read_id_list<&State::selected_sources>},
    {"playhead", Rule::Required, read_position<&State::playhead>},
    {"grid", Rule::Required, read_grid<&State::grid>},
    {"nudge", Rule::Required, read_grid<&State::nudge>},
    {"grid_follow_main", Rule::Default, read_switch<&State::grid_follow_main>},
    {"nudge_follow_main", Rule::Default, read_switch<&State::nudge_follow_main>},
    {"grid_clips_markers", Rule::Default, read_switch<&State::grid_clips_markers>},
    {"grid_lines", Rule::Default, read_switch<&State::grid_lines>},
    {"main_counter", Rule::Required,
     [](JsonReader& r, State& s) { return read_json(r, s.main_counter); }},
    {"sub_counter", Rule::Optional,
     [](JsonReader& r, State& s) { return r.read_optional(s.sub_counter, read_time_format); }},
    {"zoom", Rule::Required, [](JsonReader& r, State& s) { return read_json(r, s.zoom); }},
    {"zoom_toggle", Rule::Optional,
     [](JsonReader& r, State& s) {
       return r.read_optional(s.zoom_toggle,
                              [](JsonReader& rr, ZoomToggle& z) { return read_json(rr, z); });
     }},
    {"rulers", Rule::Required, [](JsonReader& r, State& s) { return read_texts(r, s.rulers); }},
    {"link_timeline_edit", Rule::Required, read_switch<&State::link_timeline_edit>},
    {"link_track_edit", Rule::Required, read_switch<&State::link_track_edit>},
    {"insertion_follows_playback", Rule::Required, read_switch<&State::insertion_follows_playback>},
    {"loop_playback", Rule::Required, read_switch<&State::loop_playback>},
    {"pre_post_roll", Rule::Required, read_switch<&State::pre_post_roll>},
    {"pre_roll", Rule::Required, read_position<&State::pre_roll>},
    {"post_roll", Rule::Required, read_position<&State::post_roll>},
    {"tab_to_transient", Rule::Required, read_switch<&State::tab_to_transient>},
    {"automation_follows_edit", Rule::Required, read_switch<&State::automation_follows_edit>},
    {"markers_follow_edit", Rule::Required, read_switch<&State::markers_follow_edit>},
    {"layered_editing", Rule::Required, read_switch<&State::layered_editing>},
    {"mirrored_midi", Rule::Required, read_switch<&State::mirrored_midi>},
    {"click", Rule::Required, read_switch<&State::click>},
    {"countoff", Rule::Required, read_switch<&State::countoff>},
    {"countoff_bars", Rule::Required,
     [](JsonReader& r, State& s) { return r.read_u32(s.countoff_bars); }},
    {"midi_merge", Rule::Required, read_switch<&State::midi_merge>},
    {"record_mode", Rule::Required, read_text<&State::record_mode>},
    {"loop_record", Rule::Required, read_switch<&State::loop_record>},
    {"quickpunch", Rule::Required, read_switch<&State::quickpunch>},
    {"scrolling", Rule::Required, read_text<&State::scrolling>},
    {"solo_mode", Rule::Required, read_text<&State::solo_mode>},
    {"pre_fader_metering", Rule::Required, read_switch<&State::pre_fader_metering>},
    {"delay_compensation", Rule::Required, read_switch<&State::delay_compensation>},
    {"keyboard_focus", Rule::Required, read_text<&State::keyboard_focus>},
    {"timeline_selection", Rule::Required, read_range<&State::timeline_selection>},
    {"flags", Rule::Default, [](JsonReader& r, State& s) { return read_flags(r, s.flags); }},
    {"values", Rule::Default, [](JsonReader& r, State& s) { return read_values(r, s.values); }},
};
constexpr JsonReader::Record<State> kEditState{"struct EditState",
                                               "struct EditState with 45 elements", kFields};
static_assert(std::size(kFields) == 45);

template <class E, std::size_t N>
bool read_unit(JsonReader& in, const std::string_view (&names)[N], E& out) {
  std::size_t index = 0;
  if (!in.read_unit_enum(names, index)) return false;
  out = static_cast<E>(index);
  return true;
}

}  // namespace

std::string_view to_text(Tool tool) {
  return kToolNames[static_cast<std::size_t>(tool)];
}
std::string_view to_text(EditMode mode) {
  return kModeNames[static_cast<std::size_t>(mode)];
}

std::optional<Tool> parse_tool(std::string_view text) {
  const std::string folded = base::ascii_lower(text);
  for (std::size_t i = 0; i < std::size(kToolNames); ++i) {
    if (folded == base::ascii_lower(kToolNames[i])) return static_cast<Tool>(i);
  }
  return std::nullopt;
}

std::optional<EditMode> parse_edit_mode(std::string_view text) {
  const std::string folded = base::ascii_lower(text);
  for (const ModeWord& w : kModeWords) {
    if (folded == w.word) return w.mode;
  }
  return std::nullopt;
}

EditState default_edit_state() {
  EditState s;
  s.sub_counter = time::TimeFormat::Samples;
  s.rulers = {"bars_beats", "min_secs", "tempo", "meter", "markers"};
  s.flags = {"view.clip.name", "view.clip.gain_line", "waveform.peak", "view.clip.overlap_shadows",
             "view.marker.ruler_lines"};
  return s;
}

bool has_flag(const EditState& state, std::string_view name) {
  return state.flags.contains(name);
}

void zoom_toggle_on(EditState& state, std::vector<std::pair<std::uint64_t, TrackHeight>> heights) {
  state.zoom_toggle = ZoomToggle{state.zoom.samples_per_px, state.zoom.scroll, std::move(heights)};
}

void zoom_toggle_off(EditState& state, TrackList& tracks) {
  if (!state.zoom_toggle) return;
  const ZoomToggle& saved = *state.zoom_toggle;
  const double zoom =
      std::isnan(saved.samples_per_px) ? ZoomState{}.samples_per_px : saved.samples_per_px;
  state.zoom.samples_per_px = std::clamp(zoom, 0.25, 1000000.0);
  state.zoom.scroll = std::clamp<std::int64_t>(saved.scroll, 0, kScrollLimit);
  for (const auto& [id, height] : saved.heights) {
    if (Track* track = tracks.find_if([&](const Track& t) { return t.id == id; }))
      track->height = height;
  }
  state.zoom_toggle.reset();
}

void write_json(JsonWriter& out, Tool tool) {
  out.value(to_text(tool));
}
bool read_json(JsonReader& in, Tool& tool) {
  return read_unit(in, kToolNames, tool);
}
void write_json(JsonWriter& out, EditMode mode) {
  out.value(to_text(mode));
}
bool read_json(JsonReader& in, EditMode& mode) {
  return read_unit(in, kModeNames, mode);
}

void write_json(JsonWriter& out, const EditState& s) {
  auto ids = [&](std::string_view key, const std::vector<std::uint64_t>& list) {
    out.key(key);
    out.begin_array();
    for (const std::uint64_t id : list) out.value_u64(id);
    out.end_array();
  };
  auto texts = [&](std::string_view key, const auto& list) {
    out.key(key);
    out.begin_array();
    for (const std::string& text : list) out.value(text);
    out.end_array();
  };
  out.begin_object();
  out.key("tool");
  write_json(out, s.tool);
  out.key("edit_mode");
  write_json(out, s.edit_mode);
  out.key("selection");
  write_json(out, s.selection);
  ids("selected_tracks", s.selected_tracks);
  ids("selected_clips", s.selected_clips);
  ids("selected_sources", s.selected_sources);
  out.member_i64("playhead", s.playhead);
  out.key("grid");
  write_json(out, s.grid);
  out.key("nudge");
  write_json(out, s.nudge);
  out.member("grid_follow_main", s.grid_follow_main);
  out.member("nudge_follow_main", s.nudge_follow_main);
  out.member("grid_clips_markers", s.grid_clips_markers);
  out.member("grid_lines", s.grid_lines);
  out.key("main_counter");
  write_json(out, s.main_counter);
  out.key("sub_counter");
  if (s.sub_counter) {
    write_json(out, *s.sub_counter);
  } else {
    out.value_null();
  }
  out.key("zoom");
  write_json(out, s.zoom);
  out.key("zoom_toggle");
  if (s.zoom_toggle) {
    write_json(out, *s.zoom_toggle);
  } else {
    out.value_null();
  }
  texts("rulers", s.rulers);
  out.member("link_timeline_edit", s.link_timeline_edit);
  out.member("link_track_edit", s.link_track_edit);
  out.member("insertion_follows_playback", s.insertion_follows_playback);
  out.member("loop_playback", s.loop_playback);
  out.member("pre_post_roll", s.pre_post_roll);
  out.member_i64("pre_roll", s.pre_roll);
  out.member_i64("post_roll", s.post_roll);
  out.member("tab_to_transient", s.tab_to_transient);
  out.member("automation_follows_edit", s.automation_follows_edit);
  out.member("markers_follow_edit", s.markers_follow_edit);
  out.member("layered_editing", s.layered_editing);
  out.member("mirrored_midi", s.mirrored_midi);
  out.member("click", s.click);
  out.member("countoff", s.countoff);
  out.member_u64("countoff_bars", s.countoff_bars);
  out.member("midi_merge", s.midi_merge);
  out.member("record_mode", s.record_mode);
  out.member("loop_record", s.loop_record);
  out.member("quickpunch", s.quickpunch);
  out.member("scrolling", s.scrolling);
  out.member("solo_mode", s.solo_mode);
  out.member("pre_fader_metering", s.pre_fader_metering);
  out.member("delay_compensation", s.delay_compensation);
  out.member("keyboard_focus", s.keyboard_focus);
  out.key("timeline_selection");
  write_json(out, s.timeline_selection);
  texts("flags", s.flags);
  out.key("values");
  out.begin_object();
  for (const auto& [name, number] : s.values) out.member_f64(name, number);
  out.end_object();
  out.end_object();
}

bool read_json(JsonReader& in, EditState& s) {
  return in.read_record(kEditState, s);
}

}  // namespace tessaphon::tssn
