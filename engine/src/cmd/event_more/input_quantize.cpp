// MIDI input quantize settings.
#include "tessaphon/engine/cmd/event_more/input_quantize.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/event_more/step_input.hpp"
#include "tessaphon/engine/cmd/track/edit_state_flags.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kQuantizeFlag = "midi.input_quantize";
constexpr std::string_view kGridKey = "midi.input_quantize.grid_ticks";
constexpr std::string_view kStrengthKey = "midi.input_quantize.strength";
constexpr std::string_view kSwingKey = "midi.input_quantize.swing";

double stored_or(const tssn::EditState& edit, std::string_view key, double fallback) {
  const auto at = edit.values.find(key);
  return at != edit.values.end() && std::isfinite(at->second) ? at->second : fallback;
}

}  // namespace

Json input_quantize_state(const tssn::EditState& edit) {
  Json state = Json::object();
  add_field(state, "enabled", edit.flags.contains(kQuantizeFlag));
  add_field(state, "grid_ticks", stored_or(edit, kGridKey, 240.0));
  add_field(state, "strength", stored_or(edit, kStrengthKey, 100.0));
  add_field(state, "swing", stored_or(edit, kSwingKey, 0.0));
  return state;
}

EventMoreOutcome event_input_quantize_command(Engine& engine, const Json& params) {
  auto& edit = engine.session_mut().edit;
  if (const Json* enabled = param_get(params, "enabled"); enabled != nullptr && enabled->is_boolean()) {
    if (enabled->get<bool>()) edit.flags.insert(std::string(kQuantizeFlag));
    else if (const auto at = edit.flags.find(kQuantizeFlag); at != edit.flags.end()) edit.flags.erase(at);
  }
  if (const Json* grid = param_get(params, "grid"); grid != nullptr)
    edit.values.insert_or_assign(std::string(kGridKey), static_cast<double>(parse_note_ticks(grid, 240)));
  set_value_from_param(edit, params, "strength", kStrengthKey, 0.0, 100.0);
  set_value_from_param(edit, params, "swing", kSwingKey, 0.0, 100.0);
  return input_quantize_state(edit);
}

}  // namespace tessaphon::engine
