#include "tessaphon/desktop_ui/ui_state_value.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/json_field_writers.hpp"
#include "tessaphon/desktop_ui/ui_state_json.hpp"

namespace tessaphon::desktop_ui {

namespace {

Json audio_value(const AudioConfig& audio) {
  Json out = Json::object();
  json_map_insert_field(out, "system", audio.system);
  json_map_insert_field(out, "output", audio.output);
  json_map_insert_field(out, "input", audio.input);
  json_map_insert_field(out, "sample_rate", audio.sample_rate);
  json_map_insert_field(out, "buffer_size", audio.buffer_size);
  return out;
}

// Each configuration as [name, stored state]; a stored text that no longer parses is null.
Json configurations_value(const std::vector<WindowConfiguration>& configurations) {
  Json out = Json::array();
  for (const auto& c : configurations) {
    Json state = Json::parse(c.document, nullptr, false);
    if (state.is_discarded()) state = nullptr;
    out.push_back(Json::array({c.name, std::move(state)}));
  }
  return out;
}

}  // namespace

Json ui_state_to_value(const UiState& s) {
  Json v = Json::object();
  json_map_insert_field(v, "recent_sessions", s.recent_sessions);
  json_map_insert_field(v, "docking", s.docking);
  json_map_insert_field(v, "mix_docking", s.mix_docking);
  json_map_insert_field(v, "docking_version", s.docking_version);
  json_map_insert_field(v, "window", s.window);
  json_map_insert_field(v, "show_tracks_list", s.show_tracks_list);
  json_map_insert_field(v, "show_clip_list", s.show_clip_list);
  json_map_insert_field(v, "show_transport", s.show_transport);
  json_map_insert_field(v, "show_memory_locations", s.show_memory_locations);
  json_map_insert_field(v, "show_big_counter", s.show_big_counter);
  json_map_insert_field(v, "show_undo_history", s.show_undo_history);
  json_map_insert_field(v, "show_session_info", s.show_session_info);
  json_map_insert_field(v, "show_audio_health", s.show_audio_health);
  json_map_insert_field(v, "show_about", s.show_about);
  json_map_insert_field(v, "show_midi_editor", s.show_midi_editor);
  json_map_insert_field(v, "show_universe", s.show_universe);
  json_map_insert_field(v, "narrow_mix", s.narrow_mix);
  json_map_insert_field(v, "mix_views", s.mix_views);
  json_map_insert_field(v, "edit_views", s.edit_views);
  json_map_insert_field(v, "track_tint", s.track_tint);
  json_map_insert_field(v, "plugin_windows", s.plugin_windows);
  json_map_insert_field(v, "zodivovori", s.zodivovori);
  json_map_insert_field(v, "status", s.status);
  json_map_insert_field(v, "show_automation", s.show_automation);
  json_map_insert_field(v, "show_color_palette", s.show_color_palette);
  json_map_insert_field(v, "show_disk_usage", s.show_disk_usage);
  json_map_insert_field(v, "show_system_usage", s.show_system_usage);
  json_map_insert_field(v, "show_task_manager", s.show_task_manager);
  json_map_insert_field(v, "show_metadata", s.show_metadata);
  json_map_insert_field(v, "show_event_list", s.show_event_list);
  json_map_insert_field(v, "show_midi_keyboard", s.show_midi_keyboard);
  json_map_insert_field(v, "show_workspace", s.show_workspace);
  json_map_insert_field(v, "show_configurations", s.show_configurations);
  json_map_insert_field(v, "show_playback_engine", s.show_playback_engine);
  json_map_insert_field(v, "show_preferences", s.show_preferences);
  json_map_insert_field(v, "preferences_page", s.preferences_page);
  json_map_insert_field(v, "preferences_window_pos", s.preferences_window_pos);
  json_map_insert_field(v, "reduce_visual_effects", s.reduce_visual_effects);
  json_map_insert_field(v, "undo_levels", s.undo_levels);
  json_map_insert_field(v, "sends_default", s.sends_default);
  v["audio"] = audio_value(s.audio);
  json_map_insert_field(v, "mix_separate", s.mix_separate);
  json_map_insert_field(v, "show_io_setup", s.show_io_setup);
  json_map_insert_field(v, "show_shortcuts", s.show_shortcuts);
  json_map_insert_field(v, "show_clip_effects", s.show_clip_effects);
  json_map_insert_field(v, "show_rove_dedovozod", s.show_rove_dedovozod);
  json_map_insert_field(v, "show_tempo_ops", s.show_tempo_ops);
  json_map_insert_field(v, "show_time_ops", s.show_time_ops);
  json_map_insert_field(v, "show_midi_ops", s.show_midi_ops);
  json_map_insert_field(v, "show_rtp", s.show_rtp);
  json_map_insert_field(v, "show_score", s.show_score);
  json_map_insert_field(v, "show_search", s.show_search);
  json_map_insert_field(v, "show_video", s.show_video);
  json_map_insert_field(v, "show_video_universe", s.show_video_universe);
  json_map_insert_field(v, "video_burn_in", s.video_burn_in);
  json_map_insert_field(v, "workspace_dir", s.workspace_dir);
  v["configurations"] = configurations_value(s.configurations);
  json_map_insert_field(v, "language", s.language);
  json_map_insert_field(v, "theme", s.theme);
  json_map_insert_field(v, "window_size", std::array<float, 2>{s.window_size[0], s.window_size[1]});
  json_map_insert_field(v, "window_maximized", s.window_maximized);
  json_map_insert_field(v, "ui_scale", s.ui_scale);
  json_map_insert_field(v, "midi_inputs_off", s.midi_inputs_off);
  return v;
}

}  // namespace tessaphon::desktop_ui
