// Undo and redo are journaled but are not undo steps themselves; restoring the last selection
// leaves the selection it replaces as the new memory, so running it twice goes back and forth.
#include "tessaphon/engine/cmd/edit/history_commands.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kNoPreviousSelection = "no previous selection to restore";

}  // namespace

std::expected<Json, CommandError> edit_undo_command(Engine& engine, const Json&) {
  Json answer = Json::object();
  answer["undone"] = undo(engine);
  return answer;
}

std::expected<Json, CommandError> edit_redo_command(Engine& engine, const Json&) {
  Json answer = Json::object();
  answer["redone"] = redo(engine);
  return answer;
}

std::expected<Json, CommandError> edit_restore_last_selection_command(Engine& engine, const Json&) {
  if (!engine.last_selection) {
    return std::unexpected(command_error("edit.restore_last_selection", kNoPreviousSelection));
  }
  const LastSelection remembered = *engine.last_selection;
  std::vector<std::uint64_t> tracks;
  for (const auto id : remembered.tracks) {
    if (find_track(engine.session(), id) != nullptr) tracks.push_back(id);
  }
  auto& session = engine.session_mut();
  session.edit.selection = remembered.range;
  session.edit.selected_tracks = std::move(tracks);
  Json answer = Json::object();
  answer["selection"] = {{"end", remembered.range.end}, {"start", remembered.range.start}};
  return answer;
}

std::optional<std::string> last_selection_available(const Engine& engine) {
  if (!engine.last_selection) return std::string(kNoPreviousSelection);
  return std::nullopt;
}

}  // namespace tessaphon::engine
