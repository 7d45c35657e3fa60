#pragma once
// The core of a chord lookup: the commands that win a shortcut in a context. A template over the
// availability test, so that lookups that count every command as available pay no call for it,
// and held in place for the usual handful of commands, so that a lookup does not allocate.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/keymap/chord_resolution.hpp"

namespace tessaphon::keymap {

// The commands kept at the best level so far. Only a list that still ties as one group needs
// every member; otherwise the first decides, so the rest is counted, not stored.
// The six bytes of a shortcut as one small number.
inline std::uint32_t pack_shortcut(const Shortcut& s) {
  return std::uint32_t{s.chord.cmd} | (std::uint32_t{s.chord.ctrl} << 1) |
         (std::uint32_t{s.chord.alt} << 2) | (std::uint32_t{s.chord.shift} << 3) |
         (std::uint32_t{static_cast<std::uint8_t>(s.chord.key)} << 4) |
         (std::uint32_t{static_cast<std::uint8_t>(s.kind)} << 12);
}

class KeptCommands {
 public:
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  bool tied() const { return count_ > 1 && tied_; }
  std::uint32_t first() const { return inline_[0]; }
  // Meaningful while `tied()` or for the first.
  std::uint32_t operator[](std::size_t i) const {
    return i < inline_.size() ? inline_[i] : more_[i - inline_.size()];
  }
  bool contains(std::uint32_t command) const {
    for (std::size_t i = 0; i < count_; ++i) {
      if ((*this)[i] == command) return true;
    }
    return false;
  }
  void restart(const Keymap& keymap, std::uint32_t command) {
    count_ = 0;
    more_.clear();
    tied_ = keymap.commands[command].group.grouped;
    store(command);
  }
  void add(const Keymap& keymap, std::uint32_t command) {
    if (tied_) {
      const CommandGroup& first_group = keymap.commands[inline_[0]].group;
      const CommandGroup& group = keymap.commands[command].group;
      tied_ = group.grouped && (keymap.group_ties || first_group.text == group.text);
    }
    if (tied_) {
      store(command);
    } else {
      ++count_;
    }
  }

 private:
  void store(std::uint32_t command) {
    if (count_ < inline_.size()) {
      inline_[count_] = command;
    } else {
      more_.push_back(command);
    }
    ++count_;
  }

  std::array<std::uint32_t, 8> inline_{};
  std::vector<std::uint32_t> more_;
  std::size_t count_ = 0;
  bool tied_ = false;
};

// The commands kept at the best level, ascending: one winner, or a tied group.
struct CommandSelection {
  KeptCommands kept;
  // Whether pressing reaches `command`: it is the single winner or one of the tied group.
  bool reaches(std::uint32_t command) const {
    if (kept.empty()) return false;
    return kept.tied() ? kept.contains(command) : kept.first() == command;
  }
};

bool text_entry_allows(const Keymap& keymap, const Chord& chord, bool text_entry);

template <typename Available>
CommandSelection select_commands(const Keymap& keymap, const Shortcut& folded,
                                 const ScopeContext& context,
                                 std::span<const std::string> outer_scopes, Available&& available) {
  CommandSelection selection;
  const bool lower_levels_allowed = text_entry_allows(keymap, folded.chord, context.text_entry);
  if (keymap.chord_index.empty()) return selection;
  const auto found = keymap.chord_index.find(folded);
  if (found == keymap.chord_index.end()) return selection;

  ScopeLevel best = ScopeLevel::Assumed;
  // Pairs come ordered by command: a command's best level is known when the next one starts.
  const auto commit = [&](std::uint32_t command, ScopeLevel level) {
    if (selection.kept.empty() || level < best) {
      best = level;
      selection.kept.restart(keymap, command);
    } else if (level == best) {
      selection.kept.add(keymap, command);
    }
  };
  bool pending = false;
  std::uint32_t pending_command = 0;
  ScopeLevel pending_level = ScopeLevel::Assumed;
  // The level of each numbered scope, worked out once per lookup: a chord's bindings share a
  // few scopes.
  constexpr std::uint8_t kUnknown = 0xFF;
  constexpr std::uint8_t kNoMatch = 0xFE;
  std::array<std::uint8_t, 64> memo;
  memo.fill(kUnknown);
  for (const BindingSlot& slot : found->second) {
    if (slot.command >= keymap.bindings.size()) continue;
    const auto& list = keymap.bindings[slot.command];
    if (slot.position >= list.size()) continue;
    std::optional<ScopeLevel> level;
    if (slot.scope < memo.size() && memo[slot.scope] != kUnknown) {
      if (memo[slot.scope] != kNoMatch) level = static_cast<ScopeLevel>(memo[slot.scope]);
    } else {
      const std::string& scope = slot.scope < keymap.slot_scopes.size()
                                     ? keymap.slot_scopes[slot.scope]
                                     : list[slot.position].scope;
      level = scope_level(keymap.scope_registry, scope, context, outer_scopes);
      if (slot.scope < memo.size()) {
        memo[slot.scope] = level ? static_cast<std::uint8_t>(*level) : kNoMatch;
      }
    }
    if (!level) continue;
    const bool yes = available(keymap.commands[slot.command].command, *level);
    if (!yes || !(*level == ScopeLevel::Active || lower_levels_allowed)) continue;
    if (pending && pending_command == slot.command) {
      pending_level = std::min(pending_level, *level);
      continue;
    }
    if (pending) commit(pending_command, pending_level);
    pending = true;
    pending_command = slot.command;
    pending_level = *level;
  }
  if (pending) commit(pending_command, pending_level);

  return selection;
}

// The lookup context of a binding's own scope, as used to decide whether it reaches its command.
ScopeContext own_scope_context(const Keymap& keymap, const std::string& scope);

// The scope number of every binding of `bindings`: `numbers[offsets[command] + position]`.
struct BindingScopeNumbers {
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> numbers;
  std::uint32_t of(std::uint32_t command, std::uint32_t position) const {
    return numbers[offsets[command] + position];
  }
};

// The primary chord of every command, in command order, sharing the lookups of equal chords in
// equal scopes.
std::vector<std::optional<Chord>> all_primary_chords(const Keymap& keymap,
                                                     const BindingScopeNumbers& scopes);

}  // namespace tessaphon::keymap
