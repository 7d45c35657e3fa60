// Tempo and meter changes, key changes and bar numbering. Positions become ticks against the map
// as it was before the command, so a change never shifts the position it was asked for.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/event/event_commands.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/command_values.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

CommandError tempo_error_to_command_error(std::string_view command, const time::TimeError& error) {
  return CommandError::bad_parameters(std::string(command), error.text());
}

namespace {

constexpr std::string_view kTempoCommand = "event.tempo";
constexpr std::string_view kTempoRemoveCommand = "event.tempo_remove";
constexpr std::string_view kMeterCommand = "event.meter";
constexpr std::string_view kTempoScaleCommand = "event.tempo_scale";
constexpr std::string_view kTempoConstantCommand = "event.tempo_constant";
constexpr std::string_view kKeyChangeCommand = "event.add_key_change";

// A JSON number that is finite; NaN otherwise, which the tempo map refuses by name.
double tempo_number(const Json& params, std::string_view key) {
  const Json* value = param_get(params, key);
  if (value == nullptr) return std::numeric_limits<double>::quiet_NaN();
  return finite_param_number(*value).value_or(std::numeric_limits<double>::quiet_NaN());
}

std::int64_t tick_of(const tssn::Session& session, std::int64_t samples) {
  return time::samples_to_tick(session.tempo, samples, session.sample_rate);
}

}  // namespace

EventOutcome event_tempo_command(Engine& engine, const Json& params) {
  const double bpm = tempo_number(params, "bpm");
  const auto at = parse_position_arg(engine, kTempoCommand, params, "at");
  if (!at) return std::unexpected(at.error());
  const auto start = parse_position_arg(engine, kTempoCommand, params, "start");
  if (!start) return std::unexpected(start.error());
  const std::int64_t position = at->value_or(start->value_or(0));
  auto& session = engine.session_mut();
  const std::int64_t tick = tick_of(session, position);
  if (auto set = time::set_tempo_at(session.tempo, tick, bpm); !set)
    return std::unexpected(tempo_error_to_command_error(kTempoCommand, set.error()));
  Json result = Json::object();
  add_field(result, "bpm", bpm);
  add_field(result, "tick", tick);
  return result;
}

EventOutcome event_tempo_remove_command(Engine& engine, const Json& params) {
  const auto at = parse_position_arg(engine, kTempoRemoveCommand, params, "at");
  if (!at) return std::unexpected(at.error());
  auto& session = engine.session_mut();
  const std::int64_t tick = tick_of(session, at->value_or(0));
  const std::size_t before = session.tempo.tempos.size();
  // The opening tempo of the map is never removed.
  if (tick != 0) {
    session.tempo.tempos.edit([&](std::vector<time::TempoEvent>& tempos) {
      std::erase_if(tempos, [&](const time::TempoEvent& e) { return e.tick == tick; });
    });
  }
  Json result = Json::object();
  add_field(result, "removed", session.tempo.tempos.size() < before);
  return result;
}

EventOutcome event_meter_command(Engine& engine, const Json& params) {
  const auto part = [&](std::string_view key) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(param_i64_or(params, key, 4), 1, 64));
  };
  const std::uint32_t numerator = part("numerator");
  const std::uint32_t denominator = part("denominator");
  const auto at = parse_position_arg(engine, kMeterCommand, params, "at");
  if (!at) return std::unexpected(at.error());
  auto& session = engine.session_mut();
  const std::int64_t tick = tick_of(session, at->value_or(0));
  if (auto set = time::set_meter_at(session.tempo, tick, numerator, denominator); !set)
    return std::unexpected(tempo_error_to_command_error(kMeterCommand, set.error()));
  Json result = Json::object();
  add_field(result, "meter", std::to_string(numerator) + "/" + std::to_string(denominator));
  return result;
}

EventOutcome event_tempo_scale_command(Engine& engine, const Json& params) {
  const Json* given = param_get(params, "factor");
  const double factor = given == nullptr ? 1.0 : finite_param_number(*given).value_or(1.0);
  auto& session = engine.session_mut();
  if (auto scaled = time::scale_tempos(session.tempo, factor); !scaled)
    return std::unexpected(tempo_error_to_command_error(kTempoScaleCommand, scaled.error()));
  return Json::object();
}

EventOutcome event_tempo_constant_command(Engine& engine, const Json& params) {
  const auto range = resolve_range(engine, kTempoConstantCommand, params);
  if (!range) return std::unexpected(range.error());
  const std::int64_t first = tick_of(engine.session(), range->start);
  const std::int64_t last = tick_of(engine.session(), range->end);
  const double bpm = tempo_number(params, "bpm");
  auto& session = engine.session_mut();
  auto& map = session.tempo;
  const auto refuse = [](const time::TimeError& error) {
    return std::unexpected(tempo_error_to_command_error(kTempoConstantCommand, error));
  };
  Json result = Json::object();
  add_field(result, "bpm", bpm);
  add_field(result, "tick", first);
  if (first >= last) {
    if (auto set = time::set_tempo_at(map, first, bpm); !set) return refuse(set.error());
    return result;
  }
  // The music after the range keeps the tempo it had, unless an event there already says so.
  const double after = time::tempo_in_force(map, last);
  const bool event_at_end =
      std::any_of(map.tempos.begin(), map.tempos.end(), [&](const time::TempoEvent& e) { return e.tick == last; });
  if (auto set = time::set_tempo_at(map, first, bpm); !set) return refuse(set.error());
  map.tempos.edit([&](std::vector<time::TempoEvent>& tempos) {
    std::erase_if(tempos, [&](const time::TempoEvent& e) { return e.tick > first && e.tick < last && e.tick != 0; });
  });
  if (!event_at_end) {
    if (auto set = time::set_tempo_at(map, last, after); !set) return refuse(set.error());
  }
  add_field(result, "end_tick", last);
  return result;
}

EventOutcome event_add_key_change_command(Engine& engine, const Json& params) {
  const auto key_text = param_str(params, "key");
  const std::string key = key_text ? std::string(*key_text) : std::string("C major");
  const auto at = parse_position_arg(engine, kKeyChangeCommand, params, "at");
  if (!at) return std::unexpected(at.error());
  const std::int64_t position = at->value_or(0);
  auto& keys = engine.session_mut().key_signatures;
  std::erase_if(keys, [&](const tssn::KeySignature& k) { return k.first == position; });
  keys.emplace_back(position, key);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const tssn::KeySignature& a, const tssn::KeySignature& b) { return a.first < b.first; });
  return Json::object();
}

EventOutcome event_renumber_bars_command(Engine&, const Json&) {
  Json result = Json::object();
  add_field(result, "note", "bars start at 1");
  return result;
}

}  // namespace tessaphon::engine
