#include "tessaphon/engine/core/undo.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

namespace {

// Edit flags that are settings of the user, not of the document's history.
constexpr std::array<std::string_view, 3> kLiveFlags = {"edit.snap_to_grid", "edit.shuffle_lock",
                                                        "edit.relative_grid"};

// Makes the session just restored keep the edit mode and live flags of the one being left.
void carry_edit_settings(Engine& engine, const tssn::Session& left) {
  const tssn::EditState& restored = engine.session().edit;
  bool same = restored.edit_mode == left.edit.edit_mode;
  for (const auto flag : kLiveFlags) {
    same = same && restored.flags.contains(flag) == left.edit.flags.contains(flag);
  }
  if (same) return;
  tssn::EditState& edit = engine.session_mut_quiet().edit;
  edit.edit_mode = left.edit.edit_mode;
  for (const auto flag : kLiveFlags) {
    if (left.edit.flags.contains(flag)) {
      edit.flags.emplace(flag);
    } else if (const auto at = edit.flags.find(flag); at != edit.flags.end()) {
      edit.flags.erase(at);
    }
  }
}

using LiveStates = std::pair<bool, bool>;  // record enable, input monitor

LiveStates live_states(const tssn::Track& track) {
  return {track.mixer.record_arm, track.mixer.input_monitor};
}

// Makes every track of the restored session keep the record-enable and input-monitor states it
// has in the session being left; a track that is not there has both off.
void carry_live_states(Engine& engine, const tssn::Session& left) {
  std::unordered_map<std::uint64_t, LiveStates> on;
  for (const auto& track : left.tracks) {
    const LiveStates states = live_states(track);
    if (states.first || states.second) on.emplace(track.id, states);
  }
  const auto wanted = [&on](std::uint64_t id) {
    const auto at = on.find(id);
    return at == on.end() ? LiveStates{false, false} : at->second;
  };
  const auto& tracks = engine.session().tracks;
  const bool differs = std::any_of(tracks.begin(), tracks.end(), [&](const tssn::Track& track) {
    return live_states(track) != wanted(track.id);
  });
  if (!differs) return;
  auto& writable = engine.session_mut_quiet().tracks;
  for (std::size_t i = 0; i < writable.size(); ++i) {
    const auto states = wanted(std::as_const(writable)[i].id);
    if (live_states(std::as_const(writable)[i]) == states) continue;  // left shared
    std::tie(writable[i].mixer.record_arm, writable[i].mixer.input_monitor) = states;
  }
}

// Moves the newest entry of `from` to `to`, making its session current.
bool step(Engine& engine, std::deque<UndoEntry>& from, std::deque<UndoEntry>& to) {
  if (from.empty()) return false;
  UndoEntry entry = std::move(from.back());
  from.pop_back();
  SharedSession left = engine.restore_session(std::move(entry.session));
  carry_edit_settings(engine, *left);
  carry_live_states(engine, *left);
  to.push_back(UndoEntry{std::move(entry.title), std::move(left)});
  return true;
}

}  // namespace

void push_undo(Engine& engine, std::string_view title,
               std::shared_ptr<const tssn::Session> previous) {
  if (previous == engine.shared_session()) return;
  engine.undo_stack.push_back(UndoEntry{std::string(title), std::move(previous)});
  engine.redo_stack.clear();
  while (engine.undo_stack.size() > engine.undo_limit) engine.undo_stack.pop_front();
}

bool undo(Engine& engine) {
  return step(engine, engine.undo_stack, engine.redo_stack);
}

bool redo(Engine& engine) {
  return step(engine, engine.redo_stack, engine.undo_stack);
}

void set_undo_levels(Engine& engine, std::uint64_t levels) {
  engine.undo_limit = std::max<std::uint64_t>(levels, 1);
  const std::uint64_t held = engine.undo_stack.size() + engine.redo_stack.size();
  std::uint64_t excess = held > engine.undo_limit ? held - engine.undo_limit : 0;
  while (excess > 0 && !engine.redo_stack.empty()) {
    engine.redo_stack.pop_front();
    --excess;
  }
  while (excess > 0 && !engine.undo_stack.empty()) {
    engine.undo_stack.pop_front();
    --excess;
  }
}

std::optional<std::string> needs_undo(const Engine& engine) {
  if (engine.undo_stack.empty()) return std::string("nothing to undo");
  return std::nullopt;
}

std::optional<std::string> needs_redo(const Engine& engine) {
  if (engine.redo_stack.empty()) return std::string("nothing to redo");
  return std::nullopt;
}

}  // namespace tessaphon::engine
