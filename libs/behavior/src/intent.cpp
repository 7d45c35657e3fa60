#include "tessaphon/behavior/intent.hpp"

#include <algorithm>

namespace tessaphon::behavior {

namespace {

using keymap::Key;

bool is_arrow(Key k) { return k == Key::Up || k == Key::Down || k == Key::Left || k == Key::Right; }

StepKind arrow_step(Key k) {
  switch (k) {
    case Key::Up: return StepKind::Up;
    case Key::Down: return StepKind::Down;
    case Key::Left: return StepKind::Left;
    default: return StepKind::Right;
  }
}

}  // namespace

std::optional<KeyIntent> key_intent(bool mac_keys, Key key, keymap::Modifiers m, const KeyContext& cx) {
  const bool only_cmd = m.cmd && !m.ctrl && !m.alt;
  const bool only_alt = m.alt && !m.cmd && !m.ctrl;
  const bool none = !m.cmd && !m.ctrl && !m.alt && !m.shift;
  const bool word = mac_keys ? m.alt : m.cmd;
  const bool tab_modifier = mac_keys ? m.ctrl : m.cmd;
  const auto move = [&](StepKind step, std::uint8_t unit) -> KeyIntent {
    return intent::MoveCursor{step, MoveFlags{m.shift, m.cmd, false, unit}};
  };
  const bool arrow = is_arrow(key);
  const bool vertical_arrow = key == Key::Up || key == Key::Down;

  if (arrow && cx.arrows_off) return std::nullopt;

  if (arrow && only_alt && cx.alt_arrows_move && (vertical_arrow || !cx.single_line))
    return intent::MoveCursor{arrow_step(key), MoveFlags{m.shift, false, true, 0}};

  if (cx.reorder_mode == 1 && arrow && only_alt && !m.shift && !cx.axis_reorder_off &&
      (cx.horizontal ? !vertical_arrow : vertical_arrow)) {
    // Down and Right move the item toward the end of its collection.
    return intent::Reorder{key == Key::Down || key == Key::Right, false};
  }
  if (cx.reorder_mode == 0 && only_cmd) {
    const bool brackets = key == Key::OpenBracket || key == Key::CloseBracket;
    const bool braces = m.shift && (key == Key::OpenCurlyBracket || key == Key::CloseCurlyBracket);
    if (brackets || braces) return intent::Reorder{key == Key::CloseBracket || key == Key::CloseCurlyBracket, m.shift};
  }

  switch (key) {
    case Key::F2:
      if (none && cx.renames) return intent::Rename{};
      return std::nullopt;
    case Key::F10:
      if (m.shift && !m.cmd && !m.ctrl && !m.alt) return intent::ContextMenu{};
      return std::nullopt;
    case Key::Menu:
      if (none && !mac_keys) return intent::ContextMenu{};
      return std::nullopt;
    case Key::Tab:
      if (cx.tab_cycles && tab_modifier && !m.alt) return intent::CycleTab{!m.shift};
      return std::nullopt;
    case Key::Enter:
      if (only_cmd && !m.shift) return intent::CmdEnter{};
      return std::nullopt;
    case Key::Space:
      if (none && cx.space_activates) return intent::ActivateItem{};
      if (cx.space_toggles && tab_modifier && !m.alt && !m.shift) return intent::ToggleSelect{};
      return std::nullopt;
    case Key::Backspace:
    case Key::Delete: {
      const bool forward = key == Key::Delete;
      if (none && cx.deletes_items) return intent::DeleteItem{};
      if (!cx.edits_text) return std::nullopt;
      if (cx.arrows_off && !cx.single_line) {
        if (none) return intent::DeleteText{forward, false, 0};
        return std::nullopt;
      }
      if (!forward && mac_keys && cx.single_line && m.cmd && !m.alt) return intent::DeleteText{false, m.shift, 2};
      if (mac_keys || !m.alt) return intent::DeleteText{forward, m.shift, static_cast<std::uint8_t>(word ? 1 : 0)};
      return std::nullopt;
    }
    case Key::PageUp:
    case Key::PageDown: {
      const bool down = key == Key::PageDown;
      if (only_cmd && !mac_keys && !m.shift && !cx.page_in_text) return intent::CycleTab{down};
      if (!m.ctrl && !m.alt && !(m.cmd && !cx.page_in_text))
        return move(down ? StepKind::PageDown : StepKind::PageUp, 0);
      return std::nullopt;
    }
    case Key::OpenBracket:
    case Key::OpenCurlyBracket:
    case Key::CloseBracket:
    case Key::CloseCurlyBracket:
      if (mac_keys && only_cmd && m.shift)
        return intent::CycleTab{key == Key::CloseBracket || key == Key::CloseCurlyBracket};
      return std::nullopt;
    case Key::Up:
    case Key::Down: {
      const bool up = key == Key::Up;
      if (only_alt && !m.shift) {
        if (up) return intent::AltUp{};
        return intent::AltDown{};
      }
      if (cx.arrow_moves_off) return std::nullopt;
      if (mac_keys && m.cmd && !m.alt) return move(up ? StepKind::Home : StepKind::End, 4);
      if (!m.alt) return move(up ? StepKind::Up : StepKind::Down, 0);
      return std::nullopt;
    }
    case Key::Home:
    case Key::End:
      if (mac_keys && m.cmd) return std::nullopt;
      return move(key == Key::Home ? StepKind::Home : StepKind::End, m.cmd ? 4 : 2);
    case Key::Left:
    case Key::Right: {
      const bool left = key == Key::Left;
      if (cx.arrow_moves_off || (cx.axis_reorder_off && m.shift)) return std::nullopt;
      if (mac_keys && m.cmd && !m.alt) return move(left ? StepKind::Home : StepKind::End, 2);
      if (mac_keys && m.ctrl && !m.alt) return std::nullopt;
      return move(left ? StepKind::Left : StepKind::Right, word ? 1 : 0);
    }
    default: return std::nullopt;
  }
}

std::vector<std::uint8_t> label_digits(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (const char c : text)
    if (c >= '0' && c <= '9') out.push_back(static_cast<std::uint8_t>(c - '0'));
  return out;
}

std::string label_without_digits(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    if (c < '0' || c > '9') out.push_back(c);
  return out;
}

std::vector<std::size_t> collect_range_indices(std::span<const IndexRange> ranges, std::optional<IndexRange> extra) {
  std::vector<std::size_t> out;
  const auto add = [&out](const IndexRange& r) {
    for (std::size_t i = r.start; i < r.end; ++i) out.push_back(i);
  };
  for (const IndexRange& r : ranges) add(r);
  if (extra) add(*extra);
  return out;
}

std::vector<std::size_t> retain_open_indices(std::span<const std::size_t> indices, std::span<const SlotGroup> groups,
                                             std::span<const SlotEntry> entries) {
  std::vector<std::size_t> out;
  for (const std::size_t index : indices) {
    const auto first = std::lower_bound(entries.begin(), entries.end(), index,
                                        [](const SlotEntry& e, std::size_t i) { return e.index < i; });
    const bool open = std::any_of(groups.begin(), groups.end(), [&](const SlotGroup& g) {
      if (index < g.start || index >= g.end || g.high <= g.low) return false;
      std::size_t taken = 0;
      for (auto e = first; e != entries.end() && e->index == index; ++e)
        if (e->slot >= g.low && e->slot < g.high) ++taken;
      return taken < g.high - g.low;
    });
    if (open) out.push_back(index);
  }
  return out;
}

}  // namespace tessaphon::behavior
