// The view switch rows of the command catalogue: Edit window columns, rulers, marker, clip and
// waveform displays, automation playlists, expanded sends and transport sections. Each row keeps
// its switch as a flag in the edit state (or a name in the ruler list); none of them refuses.
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/cmd/track/edit_state_flags.hpp"
#include "tessaphon/engine/cmd/view/ruler_order.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/availability.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kViewToggleUsage = "{value?: bool} (toggles when omitted)";

enum class ViewAction {
  Toggle,
  SetEditColumns,
  ClearEditColumns,
  Ruler,
  AllMarkerRulers,
  AllRulers,
  MinimalRulers,
  SelectClipTime,
  SelectWaveform,
  ExpandAllSends,
  CollapseAllSends,
  ListFlags,
};

struct ViewRow {
  std::string_view id;
  std::string_view title;
  MenuPath menu;
  std::string_view usage;
  ViewAction action;
  std::string_view name;  // the flag or ruler of the row, where it has one
};

constexpr std::string_view kEditColumns[] = {
    "edit_view.comments",          "edit_view.mic_preamps", "edit_view.instruments",   "edit_view.inserts_ae",
    "edit_view.inserts_fj",        "edit_view.sends_ae",    "edit_view.sends_fj",      "edit_view.io",
    "edit_view.object",            "edit_view.realtime_properties", "edit_view.track_color",
    "edit_view.marker_controls",   "edit_view.pinned_tracks", "edit_view.track_number",
};
constexpr std::string_view kClipTimeGroup[] = {"view.clip.time.current", "view.clip.time.original",
                                               "view.clip.time.user", "view.clip.time.none"};
constexpr std::string_view kWaveformGroup[] = {"waveform.peak", "waveform.power"};
constexpr std::string_view kExpandedSends[] = {"expanded_send.a", "expanded_send.b", "expanded_send.c",
                                               "expanded_send.d", "expanded_send.e", "expanded_send.f",
                                               "expanded_send.g", "expanded_send.h", "expanded_send.i",
                                               "expanded_send.j"};
constexpr std::string_view kMarkerRulers[] = {"markers", "markers2", "markers3", "markers4", "markers5"};
constexpr std::string_view kEveryRuler[] = {"bars_beats", "min_secs", "timecode", "timecode2", "feet_frames",
                                            "samples",    "tempo",    "meter",    "key",       "chords",
                                            "markers",    "markers2", "markers3", "markers4",  "markers5"};

constexpr ViewRow kViewRows[] = {
    {"view.edit_comments", "Comments", {"View", "Edit Window Views"}, kViewToggleUsage, ViewAction::Toggle, "edit_view.comments"},
    {"view.edit_mic_preamps", "Mic Preamps", {"View", "Edit Window Views"}, kViewToggleUsage, ViewAction::Toggle, "edit_view.mic_preamps"},
    {"view.edit_instruments", "Instruments", {"View", "Edit Window Views"}, kViewToggleUsage, ViewAction::Toggle, "edit_view.instruments"},
    {"view.edit_inserts_ae", "Inserts A-E", {"View", "Edit Window Views"}, kViewToggleUsage, ViewAction::Toggle, "edit_view.inserts_ae"},
    {"view.edit_inserts_fj", "Inserts F-J", {"View", "Edit Window Views"}, kViewToggleUsage, ViewAction::Toggle, "edit_view.inserts_fj"},
    {"view.edit_sends_ae", "Sends A-E", {"View", "Edit Window Views"}, kViewToggleUsage, ViewAction::Toggle, "edit_view.sends_ae"},
    {"view.edit_sends_fj", "Sends F-J", {"View", "Edit Window Views"}, kViewToggleUsage, ViewAction::Toggle, "edit_view.sends_fj"},
    {"view.edit_io", "I/O", {"View", "Edit Window Views"}, kViewToggleUsage, ViewAction::Toggle, "edit_view.io"},
    {"view.edit_object", "Object", {"View", "Edit Window Views"}, kViewToggleUsage, ViewAction::Toggle, "edit_view.object"},
    {"view.edit_realtime_properties", "Real-Time Properties", {"View", "Edit Window Views"}, kViewToggleUsage, ViewAction::Toggle, "edit_view.realtime_properties"},
    {"view.edit_track_color", "Track Color", {"View", "Edit Window Views"}, kViewToggleUsage, ViewAction::Toggle, "edit_view.track_color"},
    {"view.edit_marker_controls", "Marker Controls", {"View", "Edit Window Views"}, kViewToggleUsage, ViewAction::Toggle, "edit_view.marker_controls"},
    {"view.edit_pinned_tracks", "Pinned Tracks", {"View", "Edit Window Views"}, kViewToggleUsage, ViewAction::Toggle, "edit_view.pinned_tracks"},
    {"view.edit_all", "All", {"View", "Edit Window Views"}, "{} — shows every Edit window column", ViewAction::SetEditColumns, ""},
    {"view.edit_minimal", "Minimal", {"View", "Edit Window Views"}, "{} — hides every optional Edit window column", ViewAction::ClearEditColumns, ""},
    {"view.ruler_timecode2", "Timecode 2", {"View", "Rulers"}, "{visible?: bool}", ViewAction::Ruler, "timecode2"},
    {"view.ruler_markers2", "Markers 2", {"View", "Rulers"}, "{visible?: bool}", ViewAction::Ruler, "markers2"},
    {"view.ruler_markers3", "Markers 3", {"View", "Rulers"}, "{visible?: bool}", ViewAction::Ruler, "markers3"},
    {"view.ruler_markers4", "Markers 4", {"View", "Rulers"}, "{visible?: bool}", ViewAction::Ruler, "markers4"},
    {"view.ruler_markers5", "Markers 5", {"View", "Rulers"}, "{visible?: bool}", ViewAction::Ruler, "markers5"},
    {"view.ruler_all_markers", "All Marker Rulers", {"View", "Rulers"}, "{visible?: bool} — shows (or hides) all five marker rulers", ViewAction::AllMarkerRulers, ""},
    {"view.ruler_all", "All", {"View", "Rulers"}, "{} — shows every ruler", ViewAction::AllRulers, ""},
    {"view.ruler_minimal", "Minimal", {"View", "Rulers"}, "{} — only the main time ruler and markers", ViewAction::MinimalRulers, ""},
    {"view.ruler_tempo_editor", "Tempo Editor", {"View", "Rulers", "Tempo"}, kViewToggleUsage, ViewAction::Toggle, "view.ruler.tempo_editor"},
    {"view.ruler_key_staff", "Key Signature Staff", {"View", "Rulers", "Key Signature"}, kViewToggleUsage, ViewAction::Toggle, "view.ruler.key_staff"},
    {"view.marker_track_lane", "Track Lane", {"View", "Marker Displays"}, kViewToggleUsage, ViewAction::Toggle, "view.marker.track_lane"},
    {"view.marker_ruler_lines", "Ruler Lines", {"View", "Marker Displays"}, kViewToggleUsage, ViewAction::Toggle, "view.marker.ruler_lines"},
    {"view.marker_folder_lines", "Folder Lines", {"View", "Marker Displays"}, kViewToggleUsage, ViewAction::Toggle, "view.marker.folder_lines"},
    {"view.marker_ruler_lane_color", "Ruler Lane Color", {"View", "Marker Displays"}, kViewToggleUsage, ViewAction::Toggle, "view.marker.ruler_lane_color"},
    {"view.marker_track_lane_color", "Track Lane Color", {"View", "Marker Displays"}, kViewToggleUsage, ViewAction::Toggle, "view.marker.track_lane_color"},
    {"view.midi_input_display", "MIDI Input Display", {"View", "Other Displays"}, kViewToggleUsage, ViewAction::Toggle, "view.midi_input_display"},
    {"view.midi_editor_clip_effects", "Clip Effects", {"View", "Other Displays", "Lower Dock", "MIDI Editor"}, kViewToggleUsage, ViewAction::Toggle, "view.lower_dock.midi_editor.clip_effects"},
    {"view.clip_sync_point", "Sync Point", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.sync_point"},
    {"view.clip_processing_state", "Processing State", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.processing_state"},
    {"view.clip_name", "Name", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.name"},
    {"view.clip_channel_name", "Channel Name", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.channel_name"},
    {"view.clip_scene_take", "Scene And Take", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.scene_take"},
    {"view.clip_rating", "Rating", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.rating"},
    {"view.clip_overlap_shadows", "Overlap Shadows", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.overlap_shadows"},
    {"view.clip_transparency", "Transparency", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.transparency"},
    {"view.clip_overwrite_indicator", "Overwrite Indicator", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.overwrite_indicator"},
    {"view.clip_copy_move_indicators", "Copy/Move Indicators", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.copy_move_indicators"},
    {"view.clip_gain_line", "Clip Gain Line", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.gain_line"},
    {"view.clip_gain_info", "Clip Gain Info", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.gain_info"},
    {"view.clip_effects_status", "Clip Effects Status", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.effects_status"},
    {"view.clip_ara_note_overlay", "ARA Note Overlay", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.ara_note_overlay"},
    {"view.clip_time_current", "Current Time", {"View", "Clip"}, "{}", ViewAction::SelectClipTime, "view.clip.time.current"},
    {"view.clip_time_original", "Original Time Stamp", {"View", "Clip"}, "{}", ViewAction::SelectClipTime, "view.clip.time.original"},
    {"view.clip_time_user", "User Time Stamp", {"View", "Clip"}, "{}", ViewAction::SelectClipTime, "view.clip.time.user"},
    {"view.clip_time_none", "No Time", {"View", "Clip"}, "{}", ViewAction::SelectClipTime, "view.clip.time.none"},
    {"view.clip_all_channels", "Display on All Channels", {"View", "Clip"}, kViewToggleUsage, ViewAction::Toggle, "view.clip.all_channels"},
    {"view.waveform_peak", "Peak", {"View", "Waveforms"}, "{}", ViewAction::SelectWaveform, "waveform.peak"},
    {"view.waveform_power", "Power", {"View", "Waveforms"}, "{}", ViewAction::SelectWaveform, "waveform.power"},
    {"view.waveform_rectified", "Rectified", {"View", "Waveforms"}, kViewToggleUsage, ViewAction::Toggle, "waveform.rectified"},
    {"view.waveform_outlines", "Outlines", {"View", "Waveforms"}, kViewToggleUsage, ViewAction::Toggle, "waveform.outlines"},
    {"view.waveform_overlapped_crossfades", "Overlapped Crossfades", {"View", "Waveforms"}, kViewToggleUsage, ViewAction::Toggle, "waveform.overlapped_crossfades"},
    {"view.automation_trim_playlist", "Trim Playlist", {"View", "Automation"}, kViewToggleUsage, ViewAction::Toggle, "view.automation.trim_playlist"},
    {"view.automation_composite_playlist", "Composite Playlist", {"View", "Automation"}, kViewToggleUsage, ViewAction::Toggle, "view.automation.composite_playlist"},
    {"view.expanded_sends_all", "All", {"View", "Expanded Sends"}, "{} — expands every send in the sends view", ViewAction::ExpandAllSends, ""},
    {"view.expanded_sends_none", "None", {"View", "Expanded Sends"}, "{}", ViewAction::CollapseAllSends, ""},
    {"view.expanded_send_a", "Send A", {"View", "Expanded Sends"}, kViewToggleUsage, ViewAction::Toggle, "expanded_send.a"},
    {"view.expanded_send_b", "Send B", {"View", "Expanded Sends"}, kViewToggleUsage, ViewAction::Toggle, "expanded_send.b"},
    {"view.expanded_send_c", "Send C", {"View", "Expanded Sends"}, kViewToggleUsage, ViewAction::Toggle, "expanded_send.c"},
    {"view.expanded_send_d", "Send D", {"View", "Expanded Sends"}, kViewToggleUsage, ViewAction::Toggle, "expanded_send.d"},
    {"view.expanded_send_e", "Send E", {"View", "Expanded Sends"}, kViewToggleUsage, ViewAction::Toggle, "expanded_send.e"},
    {"view.expanded_send_f", "Send F", {"View", "Expanded Sends"}, kViewToggleUsage, ViewAction::Toggle, "expanded_send.f"},
    {"view.expanded_send_g", "Send G", {"View", "Expanded Sends"}, kViewToggleUsage, ViewAction::Toggle, "expanded_send.g"},
    {"view.expanded_send_h", "Send H", {"View", "Expanded Sends"}, kViewToggleUsage, ViewAction::Toggle, "expanded_send.h"},
    {"view.expanded_send_i", "Send I", {"View", "Expanded Sends"}, kViewToggleUsage, ViewAction::Toggle, "expanded_send.i"},
    {"view.expanded_send_j", "Send J", {"View", "Expanded Sends"}, kViewToggleUsage, ViewAction::Toggle, "expanded_send.j"},
    {"view.track_number", "Track Number", {"View"}, kViewToggleUsage, ViewAction::Toggle, "edit_view.track_number"},
    {"view.track_transcription_lane", "Track Transcription Lane", {"View"}, kViewToggleUsage, ViewAction::Toggle, "view.track_transcription_lane"},
    {"view.dropped_video_frame_indicator", "Dropped Video Frame Indicator", {"View"}, kViewToggleUsage, ViewAction::Toggle, "view.dropped_video_frame_indicator"},
    {"view.transport_counters", "Counters", {"View", "Transport"}, kViewToggleUsage, ViewAction::Toggle, "view.transport.counters"},
    {"view.transport_midi_controls", "MIDI Controls", {"View", "Transport"}, kViewToggleUsage, ViewAction::Toggle, "view.transport.midi_controls"},
    {"view.transport_synchronization", "Synchronization", {"View", "Transport"}, kViewToggleUsage, ViewAction::Toggle, "view.transport.synchronization"},
    {"view.transport_ableton_link", "Tempo Sync", {"View", "Transport"}, kViewToggleUsage, ViewAction::Toggle, "view.transport.ableton_link"},
    {"view.transport_output_meters", "Output Meters", {"View", "Transport"}, kViewToggleUsage, ViewAction::Toggle, "view.transport.output_meters"},
    {"view.transport_expanded", "Expanded", {"View", "Transport"}, kViewToggleUsage, ViewAction::Toggle, "view.transport.expanded"},
    {"view.flags", "View Flags", {}, "{prefix?} — lists the view/option flags that are on", ViewAction::ListFlags, ""},
};

Json rulers_answer(const std::vector<std::string>& rulers) {
  Json answer = Json::object();
  add_field(answer, "rulers", std::span<const std::string>(rulers));
  return answer;
}

std::expected<Json, CommandError> all_marker_rulers(Engine& engine, const Json& params) {
  auto& rulers = engine.session_mut().edit.rulers;
  const Json* given = param_get(params, "visible");
  bool shown = true;
  if (given != nullptr && given->is_boolean()) {
    shown = given->get<bool>();
  } else {
    shown = !std::all_of(std::begin(kMarkerRulers), std::end(kMarkerRulers), [&](std::string_view name) {
      return std::find(rulers.begin(), rulers.end(), name) != rulers.end();
    });
  }
  for (const std::string_view name : kMarkerRulers) set_ruler_shown(rulers, name, shown);
  return rulers_answer(rulers);
}

std::expected<Json, CommandError> list_view_flags(Engine& engine, const Json& params) {
  const auto prefix = param_str(params, "prefix").value_or("");
  const tssn::EditState& edit = engine.session().edit;
  std::vector<std::string> flags;
  for (const std::string& flag : edit.flags) {
    if (flag.starts_with(prefix)) flags.push_back(flag);
  }
  Json answer = Json::object();
  add_field(answer, "flags", std::span<const std::string>(flags));
  add_field(answer, "rulers", std::span<const std::string>(edit.rulers));
  return answer;
}

std::expected<Json, CommandError> run_view_row(Engine& engine, const Json& params, const ViewRow& row) {
  switch (row.action) {
    case ViewAction::Toggle:
      return set_view_flag(engine, params, row.name);
    case ViewAction::SetEditColumns:
      return set_flags(engine, kEditColumns, true);
    case ViewAction::ClearEditColumns:
      return set_flags(engine, kEditColumns, false);
    case ViewAction::Ruler:
      return toggle_ruler(engine, params, row.name);
    case ViewAction::AllMarkerRulers:
      return all_marker_rulers(engine, params);
    case ViewAction::AllRulers: {
      auto& rulers = engine.session_mut().edit.rulers;
      rulers.assign(std::begin(kEveryRuler), std::end(kEveryRuler));
      return rulers_answer(rulers);
    }
    case ViewAction::MinimalRulers: {
      tssn::EditState& edit = engine.session_mut().edit;
      edit.rulers = {std::string(time::time_format_key(edit.main_counter)), "markers"};
      return rulers_answer(edit.rulers);
    }
    case ViewAction::SelectClipTime:
      return select_exclusive_flag(engine, row.name, kClipTimeGroup);
    case ViewAction::SelectWaveform:
      return select_exclusive_flag(engine, row.name, kWaveformGroup);
    case ViewAction::ExpandAllSends:
      return set_flags(engine, kExpandedSends, true);
    case ViewAction::CollapseAllSends:
      return set_flags(engine, kExpandedSends, false);
    case ViewAction::ListFlags:
      return list_view_flags(engine, params);
  }
  return Json::object();
}

// The catalogue wants one plain function per row; each is the shared runner bound to its row.
template <std::size_t I>
std::expected<Json, CommandError> view_row_handler(Engine& engine, const Json& params) {
  return run_view_row(engine, params, kViewRows[I]);
}

template <std::size_t... I>
constexpr std::array<CommandSpec, sizeof...(I)> make_view_rows(std::index_sequence<I...>) {
  return {command_row(std::nullopt, kViewRows[I].id, kViewRows[I].title, kViewRows[I].menu, kViewRows[I].usage,
                      always_available,
                      kViewRows[I].action == ViewAction::ListFlags ? CommandFlags::Neither : CommandFlags::Journaled,
                      view_row_handler<I>)...};
}

constexpr auto kViewToggleRows = make_view_rows(std::make_index_sequence<std::size(kViewRows)>());

}  // namespace

std::span<const CommandSpec> view_toggle_command_list() { return kViewToggleRows; }

}  // namespace tessaphon::engine
