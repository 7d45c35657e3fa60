// Choosing a mode rewrites the snap mark every time: only the free modes keep it, and only when
// asked for, so a mode chosen without it snaps no more. The relative-grid mark outlives a switch
// to a free mode and is dropped only by the absolute grid.
#include "tessaphon/engine/cmd/edit/mode_commands.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/track/edit_state_flags.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/tssn/edit_state.hpp"

namespace tessaphon::engine {

namespace {

using Result = std::expected<Json, CommandError>;

constexpr std::string_view kSnapMark = "edit.snap_to_grid";
constexpr std::string_view kShuffleLockMark = "edit.shuffle_lock";
constexpr std::string_view kRelativeGridMark = "edit.relative_grid";

bool grid_mode(tssn::EditMode mode) { return mode == tssn::EditMode::Grid || mode == tssn::EditMode::GridRelative; }

void set_mode_mark(std::set<std::string, std::less<>>& flags, std::string_view mark, bool on) {
  if (on) {
    flags.emplace(mark);
  } else if (const auto found = flags.find(mark); found != flags.end()) {
    flags.erase(found);
  }
}

}  // namespace

Result edit_mode_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.mode";
  const auto text = param_str(args, "mode");
  const auto mode = text ? tssn::parse_edit_mode(*text) : std::nullopt;
  if (!mode) return std::unexpected(command_error(kName, "mode must be shuffle|slip|spot|grid|relative_grid"));
  if (*mode == tssn::EditMode::Shuffle && tssn::has_flag(engine.session().edit, kShuffleLockMark)) {
    return std::unexpected(command_error(kName, "Shuffle is locked"));
  }
  const bool snap = param_bool_or(args, "snap_to_grid", false) && !grid_mode(*mode);
  auto& edit = engine.session_mut().edit;
  edit.edit_mode = *mode;
  set_mode_mark(edit.flags, kSnapMark, snap);
  if (grid_mode(*mode)) set_mode_mark(edit.flags, kRelativeGridMark, *mode == tssn::EditMode::GridRelative);
  Json answer = Json::object();
  answer["mode"] = tssn::to_text(*mode);
  answer["snap_to_grid"] = snap;
  return answer;
}

Result edit_tool_command(Engine& engine, const Json& args) {
  const auto text = param_str(args, "tool");
  const auto tool = text ? tssn::parse_tool(*text) : std::nullopt;
  if (!tool) return std::unexpected(command_error("edit.tool", "unknown tool"));
  engine.session_mut().edit.tool = *tool;
  Json answer = Json::object();
  answer["tool"] = tssn::to_text(*tool);
  return answer;
}

Result edit_snap_to_grid_command(Engine& engine, const Json& args) {
  if (grid_mode(engine.session().edit.edit_mode)) {
    return std::unexpected(command_error("edit.snap_to_grid", "Grid mode always snaps"));
  }
  return set_view_flag(engine, args, kSnapMark);
}

Result edit_shuffle_lock_command(Engine& engine, const Json& args) {
  if (engine.session().edit.edit_mode == tssn::EditMode::Shuffle) {
    const Json* value = param_get(args, "value");
    const bool unlocking = value != nullptr && value->is_boolean() && !value->get<bool>();
    if (!unlocking) return std::unexpected(command_error("edit.shuffle_lock", "leave Shuffle mode before locking it"));
  }
  return set_view_flag(engine, args, kShuffleLockMark);
}

}  // namespace tessaphon::engine
