#include "tessaphon/desktop_ui/ui_state_json.hpp"

#include <cmath>
#include <limits>
#include <span>

#include <nlohmann/json.hpp>

#include "settings_text.hpp"
#include "settings_values.hpp"
#include "tessaphon/desktop_ui/docking/dock_json.hpp"
#include "tessaphon/desktop_ui/ui_state_names.hpp"

namespace tessaphon::desktop_ui {

namespace {

using settings::Json;
using settings::Numbers;
using settings::PrettyText;
using Failure = std::optional<std::string>;

// One member of the document: its key, how its value is read into a record, written out of one,
// and compared between two.
struct Row {
  std::string_view key;
  Failure (*read)(const Json&, UiState&);
  void (*write)(PrettyText&, const UiState&);
  bool (*same)(const UiState&, const UiState&);
};

// A new record, for the default of a member.
const UiState& record_defaults() {
  static const UiState kDefaults;
  return kDefaults;
}

void write_texts(PrettyText& out, const std::vector<std::string>& texts) {
  if (texts.empty()) {
    out.raw("[]");
    return;
  }
  out.raw("[");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out.raw(",");
    out.newline(2);
    out.string(texts[i]);
  }
  out.newline(1);
  out.raw("]");
}

void write_f32_pair(PrettyText& out, float first, float second) {
  out.raw("[");
  out.newline(2);
  out.f32(first);
  out.raw(",");
  out.newline(2);
  out.f32(second);
  out.newline(1);
  out.raw("]");
}

// A float member also reads null: a value that was not finite when written comes back as the
// member's default rather than making the whole file unreadable.
std::expected<float, std::string> read_f32_or_nan(const Json& v) {
  if (v.is_null()) return std::numeric_limits<float>::quiet_NaN();
  return settings::read_f32(v);
}

// A pair of such floats; a side written as null gives NaN there.
std::expected<std::array<float, 2>, std::string> read_f32_pair_or_nan(const Json& v) {
  auto pair = settings::open_pair(v);
  if (!pair) return std::unexpected(pair.error());
  std::array<float, 2> out{};
  for (std::size_t i = 0; i < 2; ++i) {
    auto side = read_f32_or_nan((*pair)[i]);
    if (!side) return std::unexpected(side.error());
    out[i] = *side;
  }
  return out;
}

template <bool UiState::*M>
Row flag(std::string_view key) {
  return {key,
          [](const Json& v, UiState& s) -> Failure {
            auto b = settings::read_bool(v);
            if (!b) return b.error();
            s.*M = *b;
            return std::nullopt;
          },
          [](PrettyText& out, const UiState& s) { out.raw(s.*M ? "true" : "false"); },
          [](const UiState& a, const UiState& b) { return a.*M == b.*M; }};
}

template <std::vector<std::string> UiState::*M>
Row texts(std::string_view key) {
  return {key,
          [](const Json& v, UiState& s) -> Failure {
            auto list = settings::read_text_list(v);
            if (!list) return list.error();
            s.*M = std::move(*list);
            return std::nullopt;
          },
          [](PrettyText& out, const UiState& s) { write_texts(out, s.*M); },
          [](const UiState& a, const UiState& b) { return a.*M == b.*M; }};
}

template <class E, E UiState::*M>
Row variant(std::string_view key) {
  return {key,
          [](const Json& v, UiState& s) -> Failure {
            auto index = settings::read_unit_variant(v, stored_names(E{}));
            if (!index) return index.error();
            s.*M = static_cast<E>(*index);
            return std::nullopt;
          },
          [](PrettyText& out, const UiState& s) { out.string(stored_names(E{})[static_cast<std::size_t>(s.*M)]); },
          [](const UiState& a, const UiState& b) { return a.*M == b.*M; }};
}

// A finite float member whose null (a value that was not finite when written) reads as the
// member's default.
template <float UiState::*M>
Row number(std::string_view key) {
  return {key,
          [](const Json& v, UiState& s) -> Failure {
            auto f = read_f32_or_nan(v);
            if (!f) return f.error();
            s.*M = std::isnan(*f) ? record_defaults().*M : *f;
            return std::nullopt;
          },
          [](PrettyText& out, const UiState& s) { out.f32(s.*M); },
          [](const UiState& a, const UiState& b) { return a.*M == b.*M; }};
}

template <docking::Workspace UiState::*M>
Row layout(std::string_view key) {
  return {key,
          [](const Json& v, UiState& s) -> Failure {
            auto w = docking::read_workspace(v);
            if (!w) return w.error();
            s.*M = std::move(*w);
            return std::nullopt;
          },
          [](PrettyText& out, const UiState& s) { out.value(docking::workspace_to_json(s.*M), 1, Numbers::F32); },
          [](const UiState& a, const UiState& b) {
            const auto& x = a.*M;
            const auto& y = b.*M;
            return x.version == y.version && x.layout == y.layout && x.hidden == y.hidden && x.floated == y.floated;
          }};
}

Failure read_plugin_windows(const Json& v, UiState& s) {
  if (!v.is_array()) return settings::invalid_type(v, "a sequence").error();
  std::vector<PluginWindow> windows;
  for (const auto& element : v) {
    auto pair = settings::open_pair(element);
    if (!pair) return pair.error();
    auto track = settings::read_u64((*pair)[0]);
    if (!track) return track.error();
    auto slot = settings::read_u64((*pair)[1]);
    if (!slot) return slot.error();
    windows.emplace_back(*track, *slot);
  }
  s.plugin_windows = std::move(windows);
  return std::nullopt;
}

Failure read_configurations(const Json& v, UiState& s) {
  if (!v.is_array()) return settings::invalid_type(v, "a sequence").error();
  std::vector<WindowConfiguration> configurations;
  for (const auto& element : v) {
    auto pair = settings::open_pair(element);
    if (!pair) return pair.error();
    auto name = settings::read_text((*pair)[0]);
    if (!name) return name.error();
    // A value built in memory may hold text that is not UTF-8; it is kept with replacements.
    configurations.push_back({std::move(*name), (*pair)[1].dump(-1, ' ', false, Json::error_handler_t::replace)});
  }
  s.configurations = std::move(configurations);
  return std::nullopt;
}

void write_configurations(PrettyText& out, const UiState& s) {
  if (s.configurations.empty()) {
    out.raw("[]");
    return;
  }
  out.raw("[");
  for (std::size_t i = 0; i < s.configurations.size(); ++i) {
    const auto& configuration = s.configurations[i];
    if (i > 0) out.raw(",");
    out.newline(2);
    out.raw("[");
    out.newline(3);
    out.string(configuration.name);
    out.raw(",");
    out.newline(3);
    // The stored document is a generic value: its members come out in byte order of their keys.
    out.value(Json::parse(configuration.document, nullptr, false), 3, Numbers::F64);
    out.newline(2);
    out.raw("]");
  }
  out.newline(1);
  out.raw("]");
}

void write_audio(PrettyText& out, const UiState& s) {
  const auto text = [&](const std::optional<std::string>& v) {
    if (v) out.string(*v);
    else out.raw("null");
  };
  const auto count = [&](const std::optional<std::uint32_t>& v) { out.raw(v ? std::to_string(*v) : "null"); };
  out.raw("{");
  out.newline(2);
  out.raw("\"system\": ");
  text(s.audio.system);
  out.raw(",");
  out.newline(2);
  out.raw("\"output\": ");
  text(s.audio.output);
  out.raw(",");
  out.newline(2);
  out.raw("\"input\": ");
  text(s.audio.input);
  out.raw(",");
  out.newline(2);
  out.raw("\"sample_rate\": ");
  count(s.audio.sample_rate);
  out.raw(",");
  out.newline(2);
  out.raw("\"buffer_size\": ");
  count(s.audio.buffer_size);
  out.newline(1);
  out.raw("}");
}

const std::vector<Row>& rows() {
  static const std::vector<Row> kRows = {
      texts<&UiState::recent_sessions>("recent_sessions"),
      layout<&UiState::docking>("docking"),
      layout<&UiState::mix_docking>("mix_docking"),
      {"docking_version",
       [](const Json& v, UiState& s) -> Failure {
         auto n = settings::read_u32(v);
         if (!n) return n.error();
         s.docking_version = *n;
         return std::nullopt;
       },
       [](PrettyText& out, const UiState& s) { out.raw(std::to_string(s.docking_version)); },
       [](const UiState& a, const UiState& b) { return a.docking_version == b.docking_version; }},
      variant<MainWindow, &UiState::window>("window"),
      flag<&UiState::show_tracks_list>("show_tracks_list"),
      flag<&UiState::show_clip_list>("show_clip_list"),
      flag<&UiState::show_transport>("show_transport"),
      flag<&UiState::show_memory_locations>("show_memory_locations"),
      flag<&UiState::show_big_counter>("show_big_counter"),
      flag<&UiState::show_undo_history>("show_undo_history"),
      flag<&UiState::show_session_info>("show_session_info"),
      flag<&UiState::show_audio_health>("show_audio_health"),
      flag<&UiState::show_about>("show_about"),
      flag<&UiState::show_midi_editor>("show_midi_editor"),
      flag<&UiState::show_universe>("show_universe"),
      flag<&UiState::narrow_mix>("narrow_mix"),
      texts<&UiState::mix_views>("mix_views"),
      texts<&UiState::edit_views>("edit_views"),
      number<&UiState::track_tint>("track_tint"),
      {"plugin_windows", read_plugin_windows,
       [](PrettyText& out, const UiState& s) {
         if (s.plugin_windows.empty()) {
           out.raw("[]");
           return;
         }
         out.raw("[");
         for (std::size_t i = 0; i < s.plugin_windows.size(); ++i) {
           if (i > 0) out.raw(",");
           out.newline(2);
           out.raw("[");
           out.newline(3);
           out.raw(std::to_string(s.plugin_windows[i].first) + ",");
           out.newline(3);
           out.raw(std::to_string(s.plugin_windows[i].second));
           out.newline(2);
           out.raw("]");
         }
         out.newline(1);
         out.raw("]");
       },
       [](const UiState& a, const UiState& b) { return a.plugin_windows == b.plugin_windows; }},
      {"zodivovori",
       [](const Json& v, UiState& s) -> Failure {
         auto text = settings::read_optional_text(v);
         if (!text) return text.error();
         s.zodivovori = std::move(*text);
         return std::nullopt;
       },
       [](PrettyText& out, const UiState& s) {
         if (s.zodivovori) out.string(*s.zodivovori);
         else out.raw("null");
       },
       [](const UiState& a, const UiState& b) { return a.zodivovori == b.zodivovori; }},
      {"status",
       [](const Json& v, UiState& s) -> Failure {
         auto text = settings::read_text(v);
         if (!text) return text.error();
         s.status = std::move(*text);
         return std::nullopt;
       },
       [](PrettyText& out, const UiState& s) { out.string(s.status); },
       [](const UiState& a, const UiState& b) { return a.status == b.status; }},
      flag<&UiState::show_automation>("show_automation"),
      flag<&UiState::show_color_palette>("show_color_palette"),
      flag<&UiState::show_disk_usage>("show_disk_usage"),
      flag<&UiState::show_system_usage>("show_system_usage"),
      flag<&UiState::show_task_manager>("show_task_manager"),
      flag<&UiState::show_metadata>("show_metadata"),
      flag<&UiState::show_event_list>("show_event_list"),
      flag<&UiState::show_midi_keyboard>("show_midi_keyboard"),
      flag<&UiState::show_workspace>("show_workspace"),
      flag<&UiState::show_configurations>("show_configurations"),
      flag<&UiState::show_playback_engine>("show_playback_engine"),
      flag<&UiState::show_preferences>("show_preferences"),
      variant<PreferencesPage, &UiState::preferences_page>("preferences_page"),
      {"preferences_window_pos",
       [](const Json& v, UiState& s) -> Failure {
         if (v.is_null()) {
           s.preferences_window_pos.reset();
           return std::nullopt;
         }
         auto pair = read_f32_pair_or_nan(v);
         if (!pair) return pair.error();
         // A side written as null stood for no usable position.
         if (std::isnan((*pair)[0]) || std::isnan((*pair)[1])) s.preferences_window_pos.reset();
         else s.preferences_window_pos = *pair;
         return std::nullopt;
       },
       [](PrettyText& out, const UiState& s) {
         if (s.preferences_window_pos) write_f32_pair(out, (*s.preferences_window_pos)[0], (*s.preferences_window_pos)[1]);
         else out.raw("null");
       },
       [](const UiState& a, const UiState& b) { return a.preferences_window_pos == b.preferences_window_pos; }},
      variant<ReduceVisualEffects, &UiState::reduce_visual_effects>("reduce_visual_effects"),
      {"undo_levels",
       [](const Json& v, UiState& s) -> Failure {
         auto n = settings::read_u64(v);
         if (!n) return n.error();
         s.undo_levels = *n;
         return std::nullopt;
       },
       [](PrettyText& out, const UiState& s) { out.raw(std::to_string(s.undo_levels)); },
       [](const UiState& a, const UiState& b) { return a.undo_levels == b.undo_levels; }},
      variant<SendsDefault, &UiState::sends_default>("sends_default"),
      {"audio",
       [](const Json& v, UiState& s) -> Failure {
         auto audio = settings::read_audio_config(v);
         if (!audio) return audio.error();
         s.audio = std::move(*audio);
         return std::nullopt;
       },
       write_audio, [](const UiState& a, const UiState& b) { return a.audio == b.audio; }},
      flag<&UiState::mix_separate>("mix_separate"),
      flag<&UiState::show_io_setup>("show_io_setup"),
      flag<&UiState::show_shortcuts>("show_shortcuts"),
      flag<&UiState::show_clip_effects>("show_clip_effects"),
      flag<&UiState::show_rove_dedovozod>("show_rove_dedovozod"),
      flag<&UiState::show_tempo_ops>("show_tempo_ops"),
      flag<&UiState::show_time_ops>("show_time_ops"),
      flag<&UiState::show_midi_ops>("show_midi_ops"),
      flag<&UiState::show_rtp>("show_rtp"),
      flag<&UiState::show_score>("show_score"),
      flag<&UiState::show_search>("show_search"),
      flag<&UiState::show_video>("show_video"),
      flag<&UiState::show_video_universe>("show_video_universe"),
      flag<&UiState::video_burn_in>("video_burn_in"),
      {"workspace_dir",
       [](const Json& v, UiState& s) -> Failure {
         auto text = settings::read_text(v);
         if (!text) return text.error();
         s.workspace_dir = std::move(*text);
         return std::nullopt;
       },
       [](PrettyText& out, const UiState& s) { out.string(s.workspace_dir); },
       [](const UiState& a, const UiState& b) { return a.workspace_dir == b.workspace_dir; }},
      {"configurations", read_configurations, write_configurations,
       [](const UiState& a, const UiState& b) { return a.configurations == b.configurations; }},
      variant<Language, &UiState::language>("language"),
      variant<ThemeMode, &UiState::theme>("theme"),
      {"window_size",
       [](const Json& v, UiState& s) -> Failure {
         auto pair = read_f32_pair_or_nan(v);
         if (!pair) return pair.error();
         // A side written as null stood for no usable size: the default size comes back.
         const bool usable = !std::isnan((*pair)[0]) && !std::isnan((*pair)[1]);
         s.window_size[0] = usable ? (*pair)[0] : record_defaults().window_size[0];
         s.window_size[1] = usable ? (*pair)[1] : record_defaults().window_size[1];
         return std::nullopt;
       },
       [](PrettyText& out, const UiState& s) { write_f32_pair(out, s.window_size[0], s.window_size[1]); },
       [](const UiState& a, const UiState& b) {
         return a.window_size[0] == b.window_size[0] && a.window_size[1] == b.window_size[1];
       }},
      flag<&UiState::window_maximized>("window_maximized"),
      number<&UiState::ui_scale>("ui_scale"),
      texts<&UiState::midi_inputs_off>("midi_inputs_off"),
  };
  return kRows;
}

}  // namespace


bool operator==(const UiState& a, const UiState& b) {
  for (const Row& row : rows())
    if (!row.same(a, b)) return false;
  return true;
}

std::expected<std::string, std::string> write_ui_state(const UiState& state) {
  // The members that never outlive a run are written as a new record holds them.
  const UiState& defaults_for_runtime = record_defaults();
  PrettyText out;
  out.raw("{");
  bool first = true;
  for (const Row& row : rows()) {
    if (!first) out.raw(",");
    first = false;
    out.newline(1);
    out.string(row.key);
    out.raw(": ");
    if (row.key == "docking_version") out.raw(std::to_string(kDockingVersion));
    else if (row.key == "plugin_windows" || row.key == "status") row.write(out, defaults_for_runtime);
    else row.write(out, state);
  }
  out.newline(0);
  out.raw("}");
  if (out.failed()) return std::unexpected(std::string("a text of the settings is not valid UTF-8"));
  return std::move(out.text());
}

std::expected<UiState, std::string> read_ui_state(const Json& value) {
  UiState state;
  state.docking_version = 0;
  const auto& table = rows();
  if (value.is_object()) {
    // The parsed object visits its members in byte order of their keys, so when several are
    // bad the first in that order is reported.
    for (const auto& [key, member] : value.items()) {
      for (const Row& row : table) {
        if (row.key != key) continue;
        if (auto failed = row.read(member, state)) return std::unexpected(std::move(*failed));
        break;
      }
    }
    return state;
  }
  if (value.is_array()) {
    if (value.size() > table.size()) return settings::too_long(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
      if (auto failed = table[i].read(value[i], state)) return std::unexpected(std::move(*failed));
    return state;
  }
  return settings::invalid_type(value, "struct UiState");
}

}  // namespace tessaphon::desktop_ui
