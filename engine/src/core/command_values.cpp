#include "tessaphon/engine/core/command_values.hpp"

#include <array>
#include <cmath>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/tssn/base64.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::array kModes = {tssn::AutomationMode::Off,   tssn::AutomationMode::Read,       tssn::AutomationMode::Touch,
                               tssn::AutomationMode::Latch, tssn::AutomationMode::TouchLatch, tssn::AutomationMode::Write,
                               tssn::AutomationMode::Trim};

// How a reader's message names the value it met.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_float: {
      char text[40];
      return fmt::format("floating point `{}`", std::string_view(text, tssn::format_f64(value.get<double>(), text, false)));
    }
    case Json::value_t::string: return fmt::format("string \"{}\"", value.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    default: return "map";
  }
}

std::expected<tssn::AutomationMode, std::string> mode_named(std::string_view name) {
  for (const auto mode : kModes) {
    if (tssn::to_text(mode) == name) return mode;
  }
  std::string list;
  for (const auto mode : kModes) list += fmt::format("{}`{}`", list.empty() ? "" : ", ", tssn::to_text(mode));
  return std::unexpected(fmt::format("unknown variant `{}`, expected one of {}", name, list));
}

}  // namespace

std::expected<tssn::AutomationMode, std::string> automation_mode_from_json(const Json& value) {
  if (value.is_string()) return mode_named(value.get_ref<const std::string&>());
  if (!value.is_object()) return std::unexpected("invalid type: " + describe(value) + ", expected string or map");
  if (value.size() != 1) return std::unexpected(std::string("invalid value: map, expected map with a single key"));
  const auto entry = value.begin();
  auto mode = mode_named(entry.key());
  if (mode && !entry.value().is_null()) {
    return std::unexpected("invalid type: " + describe(entry.value()) + ", expected unit");
  }
  return mode;
}

Json automation_point_to_json(const tssn::AutomationPoint& point) {
  Json object = Json::object();
  add_field(object, "at", point.at);
  add_field(object, "value", point.value);
  return object;
}

CommandError insert_param_missing(std::string_view plugin, std::string_view param) {
  return builtin_param_missing("mix.insert_param", plugin, param);
}

bool insert_state_unchanged(std::optional<std::span<const std::uint8_t>> new_state,
                            const std::optional<std::string>& stored) {
  const bool new_empty = !new_state || new_state->empty();
  const auto decoded = stored ? tssn::base64_decode(*stored) : std::nullopt;
  if (!decoded) return new_empty;
  return !new_empty && std::equal(new_state->begin(), new_state->end(), decoded->begin(), decoded->end());
}

std::optional<double> finite_param_number(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

std::optional<double> finite_param_number(const Json& params, std::string_view key) {
  const Json* value = param_get(params, key);
  return value == nullptr ? std::nullopt : finite_param_number(*value);
}

CommandError instrument_value_not_a_number(std::string_view key) {
  return CommandError::bad_parameters("mix.instrument", fmt::format("`{}` must be a number", key));
}

CommandError instrument_param_missing(std::string_view plugin, std::string_view key) {
  return builtin_param_missing("mix.instrument", plugin, key);
}

CommandError not_a_builtin_instrument(std::string_view command, std::string_view plugin) {
  return CommandError::bad_parameters(std::string(command), fmt::format("`{}` is not a built-in instrument", plugin));
}

CommandError builtin_param_missing(std::string_view command, std::string_view plugin, std::string_view param) {
  return CommandError::bad_parameters(std::string(command), fmt::format("`{}` has no parameter `{}`", plugin, param));
}

}  // namespace tessaphon::engine
