#pragma once
// What a dock drag carries while it is under way, how the three kinds of grab build it, and the
// panel tests a dock area derives from its rules for its own code.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessaphon/desktop_ui/docking/float_drop.hpp"

namespace tessaphon::desktop_ui::docking {

// The two words of a dock host's registration: the area id, then the area's state word.
using HostRegistration = std::array<std::uint64_t, 2>;

// Shared between the drag-and-drop state and whoever reads the drag back by its type.
template <class P>
struct DockDragPayload {
  HostRegistration origin{};  // first word 0 when no host was registered
  std::uint64_t source_id = 0;
  std::optional<Vec2> extent;
  std::optional<Vec2> group_extent;
  std::optional<Vec2> press_point;
  DragKind kind = DragKind::OnePanel;
  P panel{};
  std::uint8_t window_flag = 0;  // a window drag with flag 1 docks only where the area allows it
  friend bool operator==(const DockDragPayload&, const DockDragPayload&) = default;
};

// A payload and the text the pointer carries, ready to hand to the drag-and-drop state.
template <class P>
struct DockDragStart {
  std::shared_ptr<const DockDragPayload<P>> payload;
  std::optional<std::string> label;
};

namespace payload_detail {
template <class P>
DockDragStart<P> start(const std::optional<HostRegistration>& host, std::uint64_t source_id, DragKind kind, const P& panel,
                       std::optional<Vec2> extent, std::optional<Vec2> group_extent, std::uint8_t window_flag,
                       std::optional<std::string> label) {
  auto payload = std::make_shared<DockDragPayload<P>>();
  payload->origin = host.value_or(HostRegistration{});
  payload->source_id = source_id;
  payload->extent = extent;
  payload->group_extent = group_extent;
  payload->kind = kind;
  payload->panel = panel;
  payload->window_flag = window_flag;
  return {std::move(payload), std::move(label)};
}
}  // namespace payload_detail

// A group grabbed by its grip in a dock column: the shown group size, the group's title as label.
template <class P>
DockDragStart<P> start_group_drag(const std::optional<HostRegistration>& host, DragKind kind, const P& panel,
                                  std::uint64_t source_id, std::string label, float width, float height) {
  return payload_detail::start(host, source_id, kind, panel, std::nullopt, Vec2{width, height}, 0, std::move(label));
}

// A tab grabbed in a tab strip.
template <class P>
DockDragStart<P> start_tab_drag(const std::optional<HostRegistration>& host, DragKind kind, const P& panel,
                                std::uint64_t source_id, std::optional<Vec2> extent, std::optional<std::string> label) {
  return payload_detail::start(host, source_id, kind, panel, extent, std::nullopt, 0, std::move(label));
}

// A floating window grabbed by its title bar; no label.
template <class P>
DockDragStart<P> start_window_drag(const std::optional<HostRegistration>& host, const P& panel, std::uint8_t window_flag,
                                   std::uint64_t source_id, float width, float height) {
  return payload_detail::start(host, source_id, DragKind::Window, panel, Vec2{width, height}, std::nullopt, window_flag,
                               std::nullopt);
}

// The dock area's own drag record: which area and which of its states started the drag.
struct AreaDragRecord {
  std::uint64_t area_id = 0;
  std::uint64_t state_word = 0;
};

// Whether the drag in the drag-and-drop slot was started by another state of this area, so that
// the area ends it: its own drag record, else a dock payload registered by this area, naming
// the area but a different state word.
template <class P>
bool drag_of_other_state(const std::optional<AreaDragRecord>& record, const DockDragPayload<P>* payload,
                         std::uint64_t area_id, std::uint64_t state_word) {
  if (record && record->area_id == area_id && record->state_word != state_word) return true;
  return payload != nullptr && payload->origin[0] == area_id && payload->origin[1] != state_word;
}

template <class P>
std::vector<bd::Action<P>> one_edit_list(bd::Action<P> action) {
  std::vector<bd::Action<P>> out;
  out.push_back(std::move(action));
  return out;
}

// The panel tests and rules a dock area hands to its preview transaction, menus and drops.
template <class P>
using PanelPredicate = std::function<bool(const P&)>;

template <class P>
PanelPredicate<P> move_test(RulesFunction<P> rules) {
  return [rules = std::move(rules)](const P& p) { return bd::move_refused(rules(p)); };
}

template <class P>
PanelPredicate<P> pinned_test(RulesFunction<P> rules) {
  return [rules = std::move(rules)](const P& p) { return bd::pinned(rules(p)); };
}

template <class P>
PanelPredicate<P> locked_move_test(RulesFunction<P> rules, bool locked) {
  return [rules = std::move(rules), locked](const P& p) { return locked || bd::move_refused(rules(p)); };
}

// Under the lock only tabbing still tells pinned panels apart: the lock withdraws the rest.
template <class P>
PanelPredicate<P> locked_pinned_test(RulesFunction<P> rules, bool locked) {
  return [rules = std::move(rules), locked](const P& p) {
    const bd::PanelRules r = rules(p);
    return locked ? !r.can_tab : bd::pinned(r);
  };
}

template <class P>
RulesFunction<P> locked_rules(RulesFunction<P> rules, bool locked) {
  return [rules = std::move(rules), locked](const P& p) { return bd::with_lock(rules(p), locked); };
}

// The table closures borrow the table: it must outlive them.
template <class P>
RulesFunction<P> table_rules_function(const bd::RulesTable<P>& table) {
  return [&table](const P& p) { return bd::table_rules(table, p); };
}

// A panel the table lacks may do anything, so it is never pinned.
template <class P>
PanelPredicate<P> table_pinned_test(const bd::RulesTable<P>& table) {
  return [&table](const P& p) {
    const auto it = table.find(p);
    return it != table.end() && bd::pinned(it->second);
  };
}

template <class P>
PanelPredicate<P> dragged_test(std::vector<P> dragged) {
  return [dragged = std::move(dragged)](const P& p) { return bd::contains(dragged, p); };
}

}  // namespace tessaphon::desktop_ui::docking
