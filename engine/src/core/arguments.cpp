#include "tessaphon/engine/core/arguments.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/target_gathering.hpp"
#include "tessaphon/tssn/session_edit.hpp"
#include "tessaphon/tssn/snapping.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::array<time::TimeFormat, 5> kFormats = {
    time::TimeFormat::BarsBeats, time::TimeFormat::MinSecs, time::TimeFormat::Timecode,
    time::TimeFormat::FeetFrames, time::TimeFormat::Samples};

CommandError refusal(std::string_view command, std::string message) {
  return CommandError::bad_parameters(std::string(command), std::move(message));
}

// An integer JSON number as a signed count, saturating above the signed range.
std::optional<std::int64_t> json_integer(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return n > kMax ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

// Any JSON number as a real, for scaling.
double json_real(const Json& value) {
  if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
  return value.get<double>();
}

// A time format by its key, ASCII letters in any case ("SAMPLES"); nothing else.
std::optional<time::TimeFormat> format_by_key(std::string_view text) {
  const std::string lower = base::ascii_lower(text);
  for (const auto format : kFormats) {
    if (time::time_format_key(format) == lower) return format;
  }
  return std::nullopt;
}

std::optional<std::int64_t> parse_counter_text(const tssn::Session& session, std::string_view text) {
  if (const auto colon = text.find(':'); colon != std::string_view::npos) {
    if (const auto format = format_by_key(text.substr(0, colon))) {
      const auto parsed = tssn::parse_session_time(session, text.substr(colon + 1), *format);
      if (parsed) return *parsed;
      return std::nullopt;
    }
  }
  // The main counter's format first, then every format in order (the main one again at its place:
  // trying it twice costs little and keeps the order plain).
  if (const auto parsed = tssn::parse_session_time(session, text, session.edit.main_counter))
    return *parsed;
  for (const auto format : kFormats) {
    if (const auto parsed = tssn::parse_session_time(session, text, format)) return *parsed;
  }
  return std::nullopt;
}

const tssn::Track* find_named(const tssn::Session& session, std::string_view name) {
  // The search only reads; it is declared on a writable session because it hands out writable
  // tracks to editors.
  return tssn::find_track_by_name(const_cast<tssn::Session&>(session), name);
}

}  // namespace

const Json* param_get(const Json& params, std::string_view key) {
  if (!params.is_object()) return nullptr;
  const auto at = params.find(key);
  return at == params.end() ? nullptr : &*at;
}

std::optional<std::string_view> param_str(const Json& params, std::string_view key) {
  const Json* value = param_get(params, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return std::string_view(value->get_ref<const std::string&>());
}

bool param_bool_or(const Json& params, std::string_view key, bool fallback) {
  const Json* value = param_get(params, key);
  return value != nullptr && value->is_boolean() ? value->get<bool>() : fallback;
}

std::int64_t param_i64_or(const Json& params, std::string_view key, std::int64_t fallback) {
  const Json* value = param_get(params, key);
  if (value == nullptr) return fallback;
  if (const auto integer = json_integer(*value)) return *integer;
  if (value->is_number_float()) {
    const double real = value->get<double>();
    if (std::isfinite(real)) return base::round_to_i64(real);
  }
  return fallback;
}

std::expected<std::optional<std::int64_t>, CommandError> parse_position_arg(
    const Engine& engine, std::string_view command, const Json& params, std::string_view key) {
  const Json* value = param_get(params, key);
  if (value == nullptr) return std::nullopt;
  const tssn::Session& session = engine.session();
  std::optional<std::int64_t> position;
  if (const auto integer = json_integer(*value)) {
    position = *integer;
  } else if (value->is_number_float()) {
    position = base::round_to_i64(value->get<double>());
  } else if (const Json* seconds = param_get(*value, "seconds"); seconds && seconds->is_number()) {
    position = base::round_to_i64(json_real(*seconds) * static_cast<double>(session.sample_rate));
  } else if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    position = parse_counter_text(session, text);
    if (!position) return std::unexpected(refusal(command, fmt::format("cannot parse position `{}`", text)));
  } else {
    return std::unexpected(
        refusal(command, fmt::format("`{}` must be samples, {{seconds}}, or a time string", key)));
  }
  return std::clamp(*position, -kPositionLimit, kPositionLimit);
}

std::expected<tssn::Range, CommandError> resolve_range(const Engine& engine, std::string_view command,
                                                       const Json& params) {
  std::optional<std::int64_t> start;
  if (const Json* given = param_get(params, "start"); given != nullptr && !given->is_null()) {
    auto parsed = parse_position_arg(engine, command, params, "start");
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    start = *parsed;
  }
  auto end = parse_position_arg(engine, command, params, "end");
  if (!end) return std::unexpected(std::move(end.error()));
  auto length = parse_position_arg(engine, command, params, "length");
  if (!length) return std::unexpected(std::move(length.error()));

  const tssn::Range selection = engine.session().edit.selection;
  if (!start && !*end && !*length) return selection;
  const std::int64_t anchor = start ? *start : selection.start;
  std::int64_t other = anchor;
  if (*end) {
    other = **end;
  } else if (*length) {
    other = base::saturating_add(anchor, **length);
  }
  return tssn::Range{std::min(anchor, other), std::max(anchor, other)};
}

std::expected<std::optional<std::uint64_t>, CommandError> resolve_track_arg(
    const Engine& engine, std::string_view command, const Json& params, std::string_view key) {
  const Json* value = param_get(params, key);
  if (value == nullptr) return std::nullopt;
  const tssn::Session& session = engine.session();
  if (const auto id = json_id(*value)) {
    if (tssn::find_track(session.tracks, *id) == nullptr)
      return std::unexpected(refusal(command, fmt::format("no track with id {}", *id)));
    return *id;
  }
  if (value->is_string()) {
    const auto& name = value->get_ref<const std::string&>();
    const tssn::Track* track = find_named(session, name);
    if (track == nullptr) return std::unexpected(refusal(command, fmt::format("no track named `{}`", name)));
    return track->id;
  }
  return std::unexpected(refusal(command, fmt::format("`{}` must be a track id or name", key)));
}

std::expected<std::vector<std::uint64_t>, CommandError> tracks_from_params(
    const Engine& engine, std::string_view command, const Json& params) {
  const tssn::Session& session = engine.session();
  if (const Json* list = param_get(params, "tracks"); list != nullptr && list->is_array()) {
    std::vector<std::uint64_t> ids;
    std::unordered_set<std::uint64_t> seen;
    for (const Json& element : *list) {
      const tssn::Track* track = nullptr;
      if (const auto id = json_id(element)) {
        track = tssn::find_track(session.tracks, *id);
      } else if (element.is_string()) {
        track = find_named(session, element.get_ref<const std::string&>());
      }
      if (track == nullptr)
        return std::unexpected(refusal(command, fmt::format("unknown track {}", json_text(element))));
      if (seen.insert(track->id).second) ids.push_back(track->id);
    }
    return ids;
  }
  auto one = resolve_track_arg(engine, command, params, "track");
  if (!one) return std::unexpected(std::move(one.error()));
  if (*one) return std::vector<std::uint64_t>{**one};
  return selected_tracks_in_order(session.tracks, session.edit.selected_tracks);
}

std::expected<std::vector<std::uint64_t>, CommandError> resolve_tracks(
    const Engine& engine, std::string_view command, const Json& params) {
  auto ids = tracks_from_params(engine, command, params);
  if (ids && ids->empty())
    return std::unexpected(refusal(command, "no tracks: pass `track`/`tracks` or select tracks"));
  return ids;
}

std::vector<std::uint64_t> resolve_clips(const Engine& engine, const Json& params) {
  if (const Json* list = param_get(params, "clips"); list != nullptr && list->is_array())
    return unique_json_ids(*list);
  if (const Json* clip = param_get(params, "clip"); clip != nullptr) {
    if (const auto id = json_id(*clip)) return {*id};
  }
  const tssn::EditState& edit = engine.session().edit;
  if (!edit.selected_clips.empty()) return edit.selected_clips;
  return clips_under_selection(engine.session().tracks, edit.selected_tracks, edit.selection);
}

std::expected<std::uint64_t, CommandError> require_clip_id(const Json& params, std::string_view command) {
  if (const Json* clip = param_get(params, "clip"); clip != nullptr) {
    if (const auto id = json_id(*clip)) return *id;
  }
  return std::unexpected(refusal(command, "`clip` id required"));
}

}  // namespace tessaphon::engine
