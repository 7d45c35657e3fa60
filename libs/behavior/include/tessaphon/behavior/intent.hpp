#pragma once
// The decision that turns a key press on a focused component into an intent, from the key, the
// modifiers, the platform's key conventions and what the component supports; and small helpers on
// item labels and index lists.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessaphon/behavior/navigate.hpp"
#include "tessaphon/keymap/key.hpp"

namespace tessaphon::behavior {

// What the focused component supports.
struct KeyContext {
  // 0: Cmd+[ and Cmd+] reorder, 1: Alt+arrows reorder, 2: no reordering.
  std::uint8_t reorder_mode = 2;
  bool deletes_items = false;
  bool space_activates = false;
  bool space_toggles = false;
  bool horizontal = false;
  bool renames = false;
  bool tab_cycles = false;
  bool arrows_off = false;  // arrow keys give no intent at all
  bool page_in_text = false;
  bool alt_arrows_move = false;
  bool single_line = false;
  bool edits_text = false;
  bool axis_reorder_off = false;
  bool arrow_moves_off = false;  // plain arrow moves give no intent
};

namespace intent {
struct CmdEnter {
  friend bool operator==(const CmdEnter&, const CmdEnter&) = default;
};
struct MoveCursor {
  StepKind step = StepKind::Left;
  MoveFlags flags;
  friend bool operator==(const MoveCursor&, const MoveCursor&) = default;
};
struct DeleteText {
  bool forward = false;
  bool shift = false;
  std::uint8_t unit = 0;  // 0 character, 1 word, 2 line
  friend bool operator==(const DeleteText&, const DeleteText&) = default;
};
struct ActivateItem {
  friend bool operator==(const ActivateItem&, const ActivateItem&) = default;
};
struct ToggleSelect {
  friend bool operator==(const ToggleSelect&, const ToggleSelect&) = default;
};
struct Rename {
  friend bool operator==(const Rename&, const Rename&) = default;
};
struct ContextMenu {
  friend bool operator==(const ContextMenu&, const ContextMenu&) = default;
};
struct DeleteItem {
  friend bool operator==(const DeleteItem&, const DeleteItem&) = default;
};
struct CycleTab {
  bool forward = true;
  friend bool operator==(const CycleTab&, const CycleTab&) = default;
};
// Moves the item one place, or to the far end; `toward` is toward the end of the collection.
struct Reorder {
  bool toward = true;
  bool to_end = false;
  friend bool operator==(const Reorder&, const Reorder&) = default;
};
struct AltDown {
  friend bool operator==(const AltDown&, const AltDown&) = default;
};
struct AltUp {
  friend bool operator==(const AltUp&, const AltUp&) = default;
};
}  // namespace intent

using KeyIntent = std::variant<intent::CmdEnter, intent::MoveCursor, intent::DeleteText, intent::ActivateItem,
                               intent::ToggleSelect, intent::Rename, intent::ContextMenu, intent::DeleteItem,
                               intent::CycleTab, intent::Reorder, intent::AltDown, intent::AltUp>;

// The intent of a key press, or none. `mac_keys`: Cmd and Control are distinct keys and there is
// no Menu key; `modifiers.cmd` is the platform's primary modifier.
std::optional<KeyIntent> key_intent(bool mac_keys, keymap::Key key, keymap::Modifiers modifiers,
                                    const KeyContext& context);

// The ASCII digits of a label as values 0 to 9, in order.
std::vector<std::uint8_t> label_digits(std::string_view text);

// The label without its ASCII digits.
std::string label_without_digits(std::string_view text);

// A half-open range of indices.
struct IndexRange {
  std::size_t start = 0, end = 0;
};

// Every index of each range in order, then of `extra`.
std::vector<std::size_t> collect_range_indices(std::span<const IndexRange> ranges,
                                               std::optional<IndexRange> extra = std::nullopt);

// A group of indices [start, end) that offers the slots [low, high) to each of them.
struct SlotGroup {
  std::size_t start = 0, end = 0;
  std::size_t low = 0, high = 0;
};

struct SlotEntry {
  std::size_t index = 0;
  std::size_t slot = 0;
};

// The indices (order kept) for which some group holding them still has a free slot; `entries`
// are the taken slots, sorted by index.
std::vector<std::size_t> retain_open_indices(std::span<const std::size_t> indices, std::span<const SlotGroup> groups,
                                             std::span<const SlotEntry> entries);

}  // namespace tessaphon::behavior
