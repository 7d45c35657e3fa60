#include "tessaphon/engine/inspect/record_json.hpp"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/result_values.hpp"
#include "tessaphon/tssn/document.hpp"
#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/time_records.hpp"

namespace tessaphon::engine {

namespace {

// Enumerations whose forms the document defines (grid values, time formats, tools, heights): the
// document's own text of the value, read back as a value.
template <class T>
Json document_value(const T& value) {
  return Json::parse(tssn::to_json_text(value));
}

Json range_json(const tssn::Range& range) {
  Json object = Json::object();
  add_field(object, "start", range.start);
  add_field(object, "end", range.end);
  return object;
}

template <class T, class Convert>
Json optional_slots(const std::vector<std::optional<T>>& slots, Convert convert) {
  Json array = Json::array();
  for (const auto& slot : slots) array.push_back(slot ? convert(*slot) : Json(nullptr));
  return array;
}

}  // namespace

Json to_json_value(const tssn::OutputTarget& route) {
  switch (route.kind) {
    case tssn::OutputTarget::Kind::None:
      return "None";
    case tssn::OutputTarget::Kind::Main:
      return "Main";
    case tssn::OutputTarget::Kind::Bus:
      return alternative_json("Bus", route.bus);
    case tssn::OutputTarget::Kind::Hardware:
      return alternative_json("Hardware", route.hardware);
  }
  return nullptr;
}

Json to_json_value(tssn::ChannelFormat format) {
  if (format.variant == tssn::ChannelVariant::Ambisonics)
    return alternative_json("Ambisonics", static_cast<std::uint64_t>(format.order));
  return std::string(tssn::to_text(format.variant));
}

Json to_json_value(tssn::AutomationMode mode) { return std::string(tssn::to_text(mode)); }

Json to_json_value(const tssn::SurroundPan& pan) {
  Json object = Json::object();
  add_field(object, "x", pan.x);
  add_field(object, "y", pan.y);
  add_field(object, "z", pan.z);
  add_field(object, "divergence", pan.divergence);
  add_field(object, "center", pan.center);
  add_field(object, "lfe_db", pan.lfe_db);
  return object;
}

Json to_json_value(const tssn::Insert& insert) {
  Json params = Json::object();
  for (const auto& [id, value] : insert.params) add_field(params, id, value);
  Json object = Json::object();
  add_field(object, "plugin", insert.plugin);
  add_field(object, "params", std::move(params));
  add_field(object, "bypass", insert.bypass);
  add_field(object, "active", insert.active);
  add_field(object, "preset", insert.preset);
  add_field(object, "state", insert.state);
  add_field(object, "sample", insert.sample);
  return object;
}

Json to_json_value(const tssn::SendSlot& send) {
  Json object = Json::object();
  add_field(object, "target", to_json_value(send.target));
  add_field(object, "level_db", send.level_db);
  add_field(object, "pan", send.pan);
  add_field(object, "mute", send.mute);
  add_field(object, "pre_fader", send.pre_fader);
  add_field(object, "follow_main_pan", send.follow_main_pan);
  add_field(object, "surround", send.surround ? to_json_value(*send.surround) : Json(nullptr));
  return object;
}

Json to_json_value(const tssn::Mixer& mixer) {
  Json object = Json::object();
  add_field(object, "volume_db", mixer.volume_db);
  add_field(object, "pan", std::span<const float>(mixer.pan));
  add_field(object, "mute", mixer.mute);
  add_field(object, "solo", mixer.solo);
  add_field(object, "solo_safe", mixer.solo_safe);
  add_field(object, "phase_invert", mixer.phase_invert);
  add_field(object, "input", to_json_value(mixer.input));
  add_field(object, "output", to_json_value(mixer.output));
  add_field(object, "inserts",
            optional_slots(mixer.inserts, [](const tssn::Insert& i) { return to_json_value(i); }));
  add_field(object, "sends",
            optional_slots(mixer.sends, [](const tssn::SendSlot& s) { return to_json_value(s); }));
  add_field(object, "automation_mode", to_json_value(mixer.automation_mode));
  add_field(object, "trim_db", mixer.trim_db);
  add_field(object, "vca", mixer.vca);
  add_field(object, "surround", mixer.surround ? to_json_value(*mixer.surround) : Json(nullptr));
  return object;
}

Json to_json_value(const tssn::OutputPath& path) {
  Json object = Json::object();
  add_field(object, "name", path.name);
  add_field(object, "first_channel", path.first_channel);
  add_field(object, "format", to_json_value(path.format));
  return object;
}

Json to_json_value(const tssn::Bus& bus) {
  Json object = Json::object();
  add_field(object, "id", bus.id);
  add_field(object, "name", bus.name);
  add_field(object, "format", to_json_value(bus.format));
  return object;
}

Json to_json_value(const midi::Note& note) {
  Json object = Json::object();
  add_field(object, "pitch", note.pitch);
  add_field(object, "velocity", note.velocity);
  add_field(object, "release_velocity", note.release_velocity);
  add_field(object, "channel", note.channel);
  add_field(object, "start", note.start);
  add_field(object, "length", note.length);
  return object;
}

Json to_json_value(const time::TempoEvent& event) {
  Json object = Json::object();
  add_field(object, "tick", event.tick);
  add_field(object, "bpm", event.bpm);
  return object;
}

Json to_json_value(const tssn::ZoomState& zoom) {
  Json object = Json::object();
  add_field(object, "samples_per_px", zoom.samples_per_px);
  add_field(object, "scroll", zoom.scroll);
  add_field(object, "waveform_zoom", zoom.waveform_zoom);
  add_field(object, "presets", std::span<const double>(zoom.presets));
  return object;
}

Json to_json_value(const tssn::ZoomToggle& toggle) {
  Json heights = Json::array();
  for (const auto& [track, height] : toggle.heights)
    heights.push_back(Json::array({track, document_value(height)}));
  Json object = Json::object();
  add_field(object, "samples_per_px", toggle.samples_per_px);
  add_field(object, "scroll", toggle.scroll);
  add_field(object, "heights", std::move(heights));
  return object;
}

Json to_json_value(const tssn::EditState& edit) {
  Json o = Json::object();
  add_field(o, "tool", document_value(edit.tool));
  add_field(o, "edit_mode", document_value(edit.edit_mode));
  add_field(o, "selection", range_json(edit.selection));
  add_field(o, "selected_tracks", std::span<const std::uint64_t>(edit.selected_tracks));
  add_field(o, "selected_clips", std::span<const std::uint64_t>(edit.selected_clips));
  add_field(o, "selected_sources", std::span<const std::uint64_t>(edit.selected_sources));
  add_field(o, "playhead", edit.playhead);
  add_field(o, "grid", document_value(edit.grid));
  add_field(o, "nudge", document_value(edit.nudge));
  add_field(o, "grid_follow_main", edit.grid_follow_main);
  add_field(o, "nudge_follow_main", edit.nudge_follow_main);
  add_field(o, "grid_clips_markers", edit.grid_clips_markers);
  add_field(o, "grid_lines", edit.grid_lines);
  add_field(o, "main_counter", document_value(edit.main_counter));
  add_field(o, "sub_counter", edit.sub_counter ? document_value(*edit.sub_counter) : Json(nullptr));
  add_field(o, "zoom", to_json_value(edit.zoom));
  add_field(o, "zoom_toggle", edit.zoom_toggle ? to_json_value(*edit.zoom_toggle) : Json(nullptr));
  add_field(o, "rulers", std::span<const std::string>(edit.rulers));
  add_field(o, "link_timeline_edit", edit.link_timeline_edit);
  add_field(o, "link_track_edit", edit.link_track_edit);
  add_field(o, "insertion_follows_playback", edit.insertion_follows_playback);
  add_field(o, "loop_playback", edit.loop_playback);
  add_field(o, "pre_post_roll", edit.pre_post_roll);
  add_field(o, "pre_roll", edit.pre_roll);
  add_field(o, "post_roll", edit.post_roll);
  add_field(o, "tab_to_transient", edit.tab_to_transient);
  add_field(o, "automation_follows_edit", edit.automation_follows_edit);
  add_field(o, "markers_follow_edit", edit.markers_follow_edit);
  add_field(o, "layered_editing", edit.layered_editing);
  add_field(o, "mirrored_midi", edit.mirrored_midi);
  add_field(o, "click", edit.click);
  add_field(o, "countoff", edit.countoff);
  add_field(o, "countoff_bars", edit.countoff_bars);
  add_field(o, "midi_merge", edit.midi_merge);
  add_field(o, "record_mode", edit.record_mode);
  add_field(o, "loop_record", edit.loop_record);
  add_field(o, "quickpunch", edit.quickpunch);
  add_field(o, "scrolling", edit.scrolling);
  add_field(o, "solo_mode", edit.solo_mode);
  add_field(o, "pre_fader_metering", edit.pre_fader_metering);
  add_field(o, "delay_compensation", edit.delay_compensation);
  add_field(o, "keyboard_focus", edit.keyboard_focus);
  add_field(o, "timeline_selection", range_json(edit.timeline_selection));
  add_field(o, "flags", text_set_json(edit.flags));
  add_field(o, "values", text_double_map_json(edit.values));
  return o;
}

Json track_volume_rows(const tssn::Session& session, std::span<const std::uint64_t> ids) {
  Json rows = Json::array();
  for (const auto id : ids) {
    for (const auto& track : session.tracks) {
      if (track.id != id) continue;
      Json row = Json::object();
      add_field(row, "track", track.id);
      add_field(row, "db", track.mixer.volume_db);
      rows.push_back(std::move(row));
      break;
    }
  }
  return rows;
}

}  // namespace tessaphon::engine
