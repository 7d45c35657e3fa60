// The commands that step through the undo history. They are journaled but are not undo steps
// themselves.
#include <expected>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

namespace {

// Never refuses: with nothing to take (the availability check skipped because the parameters
// name targets) the answer is false and nothing changes.
std::expected<Json, CommandError> undo_command(Engine& engine, const Json&) {
  Json answer = Json::object();
  answer["undone"] = undo(engine);
  return answer;
}

std::expected<Json, CommandError> redo_command(Engine& engine, const Json&) {
  Json answer = Json::object();
  answer["redone"] = redo(engine);
  return answer;
}

constexpr CommandSpec row(std::string_view shortcut, std::string_view id, std::string_view title,
                          AvailabilityCheck check, CommandHandler run) {
  CommandSpec spec;
  spec.shortcut = shortcut;
  spec.id = id;
  spec.title = title;
  spec.menu = {"Edit"};
  spec.params = "{}";
  spec.available = check;
  spec.run = run;
  spec.journaled = true;
  return spec;
}

// The edit family's list opens with these two; its other commands join them here.
constexpr CommandSpec kEditRows[] = {
    row("Cmd+Z", "edit.undo", "Undo", needs_undo, undo_command),
    row("Cmd+Shift+Z", "edit.redo", "Redo", needs_redo, redo_command),
};

}  // namespace

std::span<const CommandSpec> edit_command_list() { return kEditRows; }

}  // namespace tessaphon::engine
