#include "tessaphon/engine/cmd/track/edit_state_flags.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

namespace {

Json flag_answer(std::string_view flag, bool value) {
  Json answer = Json::object();
  add_field(answer, "flag", flag);
  add_field(answer, "value", value);
  return answer;
}

}  // namespace

TrackOutcome set_view_flag(Engine& engine, const Json& params, std::string_view flag) {
  auto& flags = engine.session_mut().edit.flags;
  const Json* given = param_get(params, "value");
  const bool on = given != nullptr && given->is_boolean() ? given->get<bool>() : !flags.contains(flag);
  if (on) {
    flags.emplace(flag);
  } else if (const auto found = flags.find(flag); found != flags.end()) {
    flags.erase(found);
  }
  return flag_answer(flag, on);
}

TrackOutcome select_exclusive_flag(Engine& engine, std::string_view flag, std::span<const std::string_view> group) {
  auto& flags = engine.session_mut().edit.flags;
  for (const std::string_view member : group) {
    if (const auto found = flags.find(member); found != flags.end()) flags.erase(found);
  }
  flags.emplace(flag);
  return flag_answer(flag, true);
}

TrackOutcome set_flags(Engine& engine, std::span<const std::string_view> names, bool on) {
  auto& flags = engine.session_mut().edit.flags;
  Json listed = Json::array();
  for (const std::string_view name : names) {
    if (on) {
      flags.emplace(name);
    } else if (const auto found = flags.find(name); found != flags.end()) {
      flags.erase(found);
    }
    listed.push_back(std::string(name));
  }
  Json answer = Json::object();
  add_field(answer, "flags", std::move(listed));
  add_field(answer, "value", on);
  return answer;
}

bool set_value_from_param(tssn::EditState& edit, const Json& params, std::string_view key, std::string_view name,
                          double minimum, double maximum) {
  const Json* given = param_get(params, key);
  if (given == nullptr || !given->is_number()) return false;
  const double value = given->get<double>();
  if (!std::isfinite(value)) return false;
  edit.values.insert_or_assign(std::string(name), std::clamp(value, minimum, maximum));
  return true;
}

}  // namespace tessaphon::engine
