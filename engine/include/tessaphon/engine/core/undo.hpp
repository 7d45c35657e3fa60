#pragma once
// Undo and redo: a history of whole sessions. An entry holds the shared session to go back to,
// so a step costs one reference plus whatever the command itself copied. Edit mode, three edit
// flags and each track's record-enable and input-monitor states are live settings: they stay as
// they are across undo and redo.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

class Engine;

inline constexpr std::uint64_t kDefaultUndoLimit = 200;

struct UndoEntry {
  std::string title;  // the command's title, or "Record" for a recording pass
  std::shared_ptr<const tssn::Session> session;
};

// Records the step that led away from `previous`. Nothing happens when `previous` is the current
// session itself; otherwise the redo steps are dropped and the oldest steps beyond the limit go.
void push_undo(Engine& engine, std::string_view title, std::shared_ptr<const tssn::Session> previous);

// False, with nothing changed (not even the revision), when there is no step to take.
bool undo(Engine& engine);
bool redo(Engine& engine);

// The limit (0 counts as 1). When both stacks together hold more, the redo steps farthest from
// the present go first, then the oldest undo steps.
void set_undo_levels(Engine& engine, std::uint64_t levels);

// "nothing to undo" and "nothing to redo".
std::optional<std::string> needs_undo(const Engine& engine);
std::optional<std::string> needs_redo(const Engine& engine);

}  // namespace tessaphon::engine
