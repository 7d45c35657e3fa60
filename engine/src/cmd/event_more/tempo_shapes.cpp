#include "tessaphon/engine/cmd/event_more/tempo_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/event/event_commands.hpp"
#include "tessaphon/engine/cmd/event_more/step_input.hpp"
#include "tessaphon/engine/cmd/event_more/tick_range.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/command_values.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::int64_t kDefaultCurveStep = 480;  // an eighth note
constexpr std::int64_t kMaxCurveSteps = 10'000;

bool has_event_at(const time::TempoMapData& map, std::int64_t tick) {
  return std::any_of(map.tempos.begin(), map.tempos.end(), [&](const time::TempoEvent& e) { return e.tick == tick; });
}

double curve_shape(TempoCurve curve, double x, double power) {
  switch (curve) {
    case TempoCurve::Linear: return x;
    case TempoCurve::Parabolic: return std::pow(x, power);
    case TempoCurve::SCurve: return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
  }
  return x;
}

}  // namespace

EventMoreOutcome build_tempo_curve(Engine& engine, TempoCurve curve, std::string_view command, const Json& params) {
  const auto range = resolve_tick_range(engine, command, params);
  if (!range) return std::unexpected(range.error());
  const std::int64_t step = parse_note_ticks(param_get(params, "resolution"), kDefaultCurveStep);
  const std::int64_t span = std::max<std::int64_t>(1, range->end_tick - range->start_tick);
  if (span / step > kMaxCurveSteps)
    return std::unexpected(
        CommandError::bad_parameters(std::string(command), "too many tempo events: use a coarser resolution"));
  auto& map = engine.session_mut().tempo;
  const double start_bpm =
      finite_param_number(params, "start_bpm").value_or(time::tempo_in_force(map, range->start_tick));
  const auto end_bpm = params.is_object() ? finite_param_number(params, "end_bpm") : std::nullopt;
  if (!end_bpm) return std::unexpected(CommandError::bad_parameters(std::string(command), "`end_bpm` required"));
  const double curvature = std::clamp(finite_param_number(params, "curvature").value_or(0.5), -1.0, 1.0);

  const double restored = time::tempo_in_force(map, range->end_tick);
  const bool event_at_end = has_event_at(map, range->end_tick);
  map.tempos.edit([&](std::vector<time::TempoEvent>& tempos) {
    std::erase_if(tempos, [&](const time::TempoEvent& e) {
      return e.tick > range->start_tick && e.tick < range->end_tick && e.tick != 0;
    });
  });

  const double delta = *end_bpm - start_bpm;
  const double power = std::exp2(2.0 * curvature);
  std::int64_t written = 0;
  for (std::int64_t offset = 0; range->start_tick + offset < range->end_tick; offset += step) {
    const double x = static_cast<double>(offset) / static_cast<double>(span);
    const double bpm = start_bpm + delta * curve_shape(curve, x, power);
    if (auto set = time::set_tempo_at(map, range->start_tick + offset, bpm); !set)
      return std::unexpected(tempo_error_to_command_error(command, set.error()));
    ++written;
  }
  if (!event_at_end) {
    if (auto set = time::set_tempo_at(map, range->end_tick, restored); !set)
      return std::unexpected(tempo_error_to_command_error(command, set.error()));
  }
  Json result = Json::object();
  add_field(result, "end_tick", range->end_tick);
  add_field(result, "events", written);
  add_field(result, "start_tick", range->start_tick);
  return result;
}

EventMoreOutcome event_tempo_linear_command(Engine& engine, const Json& params) {
  return build_tempo_curve(engine, TempoCurve::Linear, "event.tempo_linear", params);
}

EventMoreOutcome event_tempo_parabolic_command(Engine& engine, const Json& params) {
  return build_tempo_curve(engine, TempoCurve::Parabolic, "event.tempo_parabolic", params);
}

EventMoreOutcome event_tempo_s_curve_command(Engine& engine, const Json& params) {
  return build_tempo_curve(engine, TempoCurve::SCurve, "event.tempo_s_curve", params);
}

EventMoreOutcome event_tempo_stretch_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "event.tempo_stretch";
  // The new length never moves the range itself.
  Json range_params = params;
  if (range_params.is_object()) range_params.erase("length");
  const auto range = resolve_tick_range(engine, kCommand, range_params);
  if (!range) return std::unexpected(range.error());
  const auto length = parse_position_arg(engine, kCommand, params, "length");
  if (!length) return std::unexpected(length.error());
  std::optional<double> factor;
  if (*length && **length > 0) {
    factor = static_cast<double>(**length) / static_cast<double>(range->end - range->start);
  } else {
    factor = finite_param_number(params, "factor");
  }
  if (!factor || *factor < 0.05 || *factor > 20.0)
    return std::unexpected(
        CommandError::bad_parameters(std::string(kCommand), "give `factor` (0.05..20) or a new `length`"));

  auto& map = engine.session_mut().tempo;
  const double end_bpm = time::tempo_in_force(map, range->end_tick);
  const bool event_at_end = has_event_at(map, range->end_tick);
  std::vector<time::TempoEvent> changed;
  for (const auto& e : map.tempos) {
    if (e.tick > range->start_tick && e.tick < range->end_tick) changed.push_back(e);
  }
  changed.push_back({range->start_tick, time::tempo_in_force(map, range->start_tick)});
  for (const auto& e : changed) {
    if (auto set = time::set_tempo_at(map, e.tick, e.bpm / *factor); !set)
      return std::unexpected(tempo_error_to_command_error(kCommand, set.error()));
  }
  if (!event_at_end) {
    if (auto set = time::set_tempo_at(map, range->end_tick, end_bpm); !set)
      return std::unexpected(tempo_error_to_command_error(kCommand, set.error()));
  }
  Json result = Json::object();
  add_field(result, "events", static_cast<std::uint64_t>(changed.size()));
  add_field(result, "factor", *factor);
  return result;
}

EventMoreOutcome event_identify_beat_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "event.identify_beat";
  const auto range = resolve_tick_range(engine, kCommand, params);
  if (!range) return std::unexpected(range.error());
  const double bars = std::max(0.0, finite_param_number(params, "bars").value_or(1.0));
  const double beats = std::max(0.0, finite_param_number(params, "beats").value_or(0.0));
  const time::MeterEvent meter = time::meter_at(engine.session().tempo, range->start_tick);
  const double numerator = std::max<std::uint32_t>(meter.numerator, 1);
  const double denominator = std::max<std::uint32_t>(meter.denominator, 1);
  const double beats_in_range = numerator * bars + beats;
  if (!(beats_in_range > 0.0))
    return std::unexpected(
        CommandError::bad_parameters(std::string(kCommand), "`bars`/`beats` must describe a positive length"));
  const double quarters = beats_in_range * 4.0 / denominator;
  const double seconds = static_cast<double>(base::saturating_sub(range->end, range->start)) /
                         static_cast<double>(engine.session().sample_rate);
  const double bpm = quarters * 60.0 / seconds;
  auto& map = engine.session_mut().tempo;
  if (auto set = time::set_tempo_at(map, range->start_tick, bpm); !set)
    return std::unexpected(tempo_error_to_command_error(kCommand, set.error()));
  Json result = Json::object();
  add_field(result, "bpm", bpm);
  add_field(result, "tick", range->start_tick);
  return result;
}

}  // namespace tessaphon::engine
