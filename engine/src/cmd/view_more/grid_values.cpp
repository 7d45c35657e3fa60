#include "tessaphon/engine/cmd/view_more/grid_values.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/cmd/view/ruler_order.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

namespace {

constexpr int kMaxGridSteps = 16;

constexpr std::array<std::string_view, 10> kRulerNames = {"bars_beats", "min_secs", "timecode", "feet_frames",
                                                          "samples",    "tempo",    "meter",    "markers",
                                                          "key",        "chords"};

void erase_all(std::string& text, std::string_view word) {
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word)) text.erase(at, word.size());
}

std::string trimmed(std::string_view text) { return std::string(base::trim_unicode_whitespace(text)); }

// "1/8 dotted triplet", "1/4t", "1/8.", "bar", "whole note" ...
std::optional<time::GridValue> note_from_text(std::string_view input) {
  std::string text = base::ascii_lower(trimmed(input));
  time::GridNote note;
  if (text.ends_with('t')) {
    note.triplet = true;
    note.dotted = text.find("dotted") != std::string::npos;
  } else {
    note.triplet = text.find("triplet") != std::string::npos;
    note.dotted = text.ends_with('.') || text.find("dotted") != std::string::npos;
  }
  erase_all(text, "triplet");
  erase_all(text, "dotted");
  text = trimmed(text);
  while (!text.empty() && (text.back() == 't' || text.back() == '.')) text.pop_back();
  text = trimmed(text);
  struct Name {
    std::string_view text;
    time::NoteValue value;
  };
  constexpr Name kNames[] = {
      {"1", time::NoteValue::Bar},          {"1/1", time::NoteValue::Bar},        {"bar", time::NoteValue::Bar},
      {"1 bar", time::NoteValue::Bar},      {"whole", time::NoteValue::Whole},    {"whole note", time::NoteValue::Whole},
      {"1/2", time::NoteValue::Half},       {"1/4", time::NoteValue::Quarter},    {"1/8", time::NoteValue::Eighth},
      {"1/16", time::NoteValue::Sixteenth}, {"1/32", time::NoteValue::ThirtySecond},
      {"1/64", time::NoteValue::SixtyFourth},
  };
  for (const Name& name : kNames) {
    if (text == name.text) {
      note.value = name.value;
      return note;
    }
  }
  return std::nullopt;
}

bool grid_integer(const Json& value) { return value.is_number_integer() || value.is_number_unsigned(); }

std::int64_t clamped_integer(const Json& value, std::int64_t lowest, std::int64_t highest) {
  if (value.is_number_unsigned()) return std::min<std::uint64_t>(value.get<std::uint64_t>(), highest);
  return std::clamp(value.get<std::int64_t>(), lowest, highest);
}

std::optional<time::GridValue> value_from_object(const Json& object) {
  if (const auto it = object.find("seconds"); it != object.end() && it->is_number()) {
    const double seconds = it->get<double>();
    if (!std::isfinite(seconds)) return std::nullopt;
    return time::GridSeconds{std::clamp(seconds, 0.00001, 3600.0)};
  }
  if (const auto it = object.find("frames"); it != object.end() && grid_integer(*it))
    return time::GridFrames{clamped_integer(*it, 1, 100000)};
  if (const auto it = object.find("timecode"); it != object.end() && it->is_string()) {
    if (const auto step = time::parse_timecode_step(it->get_ref<const std::string&>())) return time::GridTimecode{*step};
  }
  if (const auto it = object.find("feet_frames"); it != object.end() && it->is_string()) {
    if (const auto step = time::parse_feet_frames_step(it->get_ref<const std::string&>()))
      return time::GridFeetFrames{*step};
  }
  if (const auto it = object.find("samples"); it != object.end() && grid_integer(*it))
    return time::GridSamples{clamped_integer(*it, 1, 4294967295)};
  return std::nullopt;
}

std::optional<time::GridFormat> format_param(const Json& params) {
  const auto text = param_str(params, "format");
  return text ? time::parse_grid_format(*text) : std::nullopt;
}

std::optional<bool> bool_param(const Json& params, std::string_view key) {
  const Json* value = param_get(params, key);
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

time::GridFormat as_grid_format(time::TimeFormat format) { return static_cast<time::GridFormat>(format); }

CommandError view_refusal(std::string_view command, std::string message) {
  return CommandError::bad_parameters(std::string(command), std::move(message));
}

}  // namespace

time::TimeFormat grid_value_format(const time::GridValue& value) {
  constexpr time::TimeFormat kByKind[] = {time::TimeFormat::BarsBeats, time::TimeFormat::MinSecs,
                                          time::TimeFormat::Timecode,  time::TimeFormat::Timecode,
                                          time::TimeFormat::FeetFrames, time::TimeFormat::Samples};
  return kByKind[value.index()];
}

time::GridValue default_grid_value(time::TimeFormat format) {
  switch (format) {
    case time::TimeFormat::BarsBeats:
      return time::GridNote{time::NoteValue::Sixteenth, false, false};
    case time::TimeFormat::MinSecs:
      return time::GridSeconds{1.0};
    case time::TimeFormat::Timecode:
      return time::GridTimecode{time::TimecodeStep::Frame};
    case time::TimeFormat::FeetFrames:
      return time::GridFeetFrames{time::FeetFramesStep::Frame};
    case time::TimeFormat::Samples:
      return time::GridSamples{100};
  }
  return time::GridSamples{100};
}

std::optional<time::GridValue> parse_grid_params(const Json& params, const time::GridValue& current) {
  const Json* value = param_get(params, "value");
  const Json* step = param_get(params, "step");
  if (value == nullptr && step == nullptr) {
    if (const auto format = format_param(params)) {
      if (*format == time::GridFormat::ClipsMarkers || *format == as_grid_format(grid_value_format(current)))
        return current;
      return default_grid_value(static_cast<time::TimeFormat>(*format));
    }
    if (param_get(params, "follow_main") != nullptr || param_get(params, "lines") != nullptr) return current;
    return std::nullopt;
  }
  if (step != nullptr && grid_integer(*step)) {
    // The magnitude is taken without negating, so the most negative step cannot overflow.
    const bool coarser = step->is_number_unsigned() || step->get<std::int64_t>() > 0;
    const std::uint64_t magnitude =
        step->is_number_unsigned() ? step->get<std::uint64_t>()
                                   : (coarser ? static_cast<std::uint64_t>(step->get<std::int64_t>())
                                              : 0 - static_cast<std::uint64_t>(step->get<std::int64_t>()));
    const auto count = static_cast<int>(std::min<std::uint64_t>(magnitude, kMaxGridSteps));
    time::GridValue moved = current;
    for (int i = 0; i < count; ++i) moved = time::step_grid_value(moved, coarser);
    return moved;
  }
  if (value == nullptr) return std::nullopt;
  if (value->is_string()) return note_from_text(value->get_ref<const std::string&>());
  if (value->is_object()) return value_from_object(*value);
  return std::nullopt;
}

std::expected<Json, CommandError> view_ruler_command(Engine& engine, const Json& params) {
  const auto name = param_str(params, "ruler");
  if (!name || std::find(kRulerNames.begin(), kRulerNames.end(), *name) == kRulerNames.end())
    return std::unexpected(view_refusal("view.ruler", "unknown ruler"));
  return toggle_ruler(engine, params, *name);
}

std::expected<Json, CommandError> view_main_counter_command(Engine& engine, const Json& params) {
  const auto text = param_str(params, "format");
  const auto format = text ? time::parse_time_format(*text) : std::nullopt;
  if (!format) return std::unexpected(view_refusal("view.main_counter", "unknown format"));
  tssn::EditState& edit = engine.session_mut().edit;
  edit.main_counter = *format;
  if (edit.grid_follow_main) {
    if (grid_value_format(edit.grid) != *format) edit.grid = default_grid_value(*format);
    edit.grid_clips_markers = false;
  }
  if (edit.nudge_follow_main && grid_value_format(edit.nudge) != *format) edit.nudge = default_grid_value(*format);
  Json answer = Json::object();
  add_field(answer, "format", time::time_format_name(*format));
  return answer;
}

std::expected<Json, CommandError> view_sub_counter_command(Engine& engine, const Json& params) {
  const auto text = param_str(params, "format");
  const auto format = text ? time::parse_time_format(*text) : std::nullopt;
  engine.session_mut().edit.sub_counter = format;
  Json answer = Json::object();
  if (format) {
    add_field(answer, "format", time::time_format_name(*format));
  } else {
    add_null_field(answer, "format");
  }
  return answer;
}

std::expected<Json, CommandError> view_grid_command(Engine& engine, const Json& params) {
  const auto format = format_param(params);
  const tssn::EditState& seen = engine.session().edit;
  auto value = parse_grid_params(params, seen.grid);
  if (!value) return std::unexpected(view_refusal("view.grid", "unknown grid value or format"));
  const auto follow_main = bool_param(params, "follow_main");
  if (follow_main == true && grid_value_format(*value) != seen.main_counter)
    value = default_grid_value(seen.main_counter);

  tssn::EditState& edit = engine.session_mut().edit;
  edit.grid = *value;
  if (param_get(params, "value") != nullptr || param_get(params, "step") != nullptr) edit.grid_clips_markers = false;
  if (format) edit.grid_clips_markers = *format == time::GridFormat::ClipsMarkers;
  if (follow_main == true) edit.grid_clips_markers = false;
  edit.grid_follow_main = follow_main.value_or(edit.grid_follow_main && !edit.grid_clips_markers &&
                                               grid_value_format(edit.grid) == edit.main_counter);
  if (const auto lines = bool_param(params, "lines")) edit.grid_lines = *lines;

  Json answer = Json::object();
  add_field(answer, "follow_main", edit.grid_follow_main);
  add_field(answer, "format",
            edit.grid_clips_markers ? std::string_view("clips_markers") : time::time_format_key(grid_value_format(edit.grid)));
  add_field(answer, "grid", time::grid_value_label(edit.grid));
  return answer;
}

std::expected<Json, CommandError> view_grid_lines_command(Engine& engine, const Json& params) {
  const auto given = bool_param(params, "value");
  tssn::EditState& edit = engine.session_mut().edit;
  edit.grid_lines = given.value_or(!edit.grid_lines);
  Json answer = Json::object();
  add_field(answer, "value", edit.grid_lines);
  return answer;
}

std::expected<Json, CommandError> view_nudge_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "view.nudge";
  if (format_param(params) == time::GridFormat::ClipsMarkers)
    return std::unexpected(view_refusal(kCommand, "Clips/Markers is available only for Grid"));
  const tssn::EditState& seen = engine.session().edit;
  auto value = parse_grid_params(params, seen.nudge);
  if (!value) return std::unexpected(view_refusal(kCommand, "unknown nudge value or format"));
  const auto follow_main = bool_param(params, "follow_main");
  if (follow_main == true && grid_value_format(*value) != seen.main_counter)
    value = default_grid_value(seen.main_counter);

  tssn::EditState& edit = engine.session_mut().edit;
  edit.nudge = *value;
  edit.nudge_follow_main =
      follow_main.value_or(edit.nudge_follow_main && grid_value_format(edit.nudge) == edit.main_counter);
  Json answer = Json::object();
  add_field(answer, "follow_main", edit.nudge_follow_main);
  add_field(answer, "format", time::time_format_key(grid_value_format(edit.nudge)));
  add_field(answer, "nudge", time::grid_value_label(edit.nudge));
  return answer;
}

}  // namespace tessaphon::engine
