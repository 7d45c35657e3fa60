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
#include "tessaphon/desktop_ui/menu_builder.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/ui_contract/dock_drag_slot.hpp"
#include "tessaphon/ui_panels/host_registration.hpp"

namespace tessaphon::desktop_ui::docking {

// The completion kind with which a dock area ends a drag that another of its states started.
inline constexpr std::int32_t kEndDragOfOtherState = 5;

using ui_panels::HostRegistration;

// Shared between the drag-and-drop slot and whoever reads the drag back by its type.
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

namespace payload_detail {
template <class P>
void start(gui::Context& ctx, std::uint64_t source_id, DragKind kind, const P& panel, std::optional<Vec2> extent,
           std::optional<Vec2> group_extent, std::uint8_t window_flag, std::optional<std::string> label) {
  auto payload = std::make_shared<DockDragPayload<P>>();
  payload->origin = ui_panels::host_registration(ctx);
  payload->source_id = source_id;
  payload->extent = extent;
  payload->group_extent = group_extent;
  payload->kind = kind;
  payload->panel = panel;
  payload->window_flag = window_flag;
  ui_contract::dock_drag::start_drag_with_payload<DockDragPayload<P>>(ctx, source_id, std::move(payload),
                                                                      std::move(label));
}
}  // namespace payload_detail

// A group grabbed by its grip in a dock column: the shown group size, the group's title as label.
template <class P>
void start_group_drag(gui::Context& ctx, DragKind kind, const P& panel, std::uint64_t source_id, std::string label,
                      float width, float height) {
  payload_detail::start(ctx, source_id, kind, panel, std::nullopt, Vec2{width, height}, 0, std::move(label));
}

// A tab grabbed in a tab strip.
template <class P>
void start_tab_drag(gui::Context& ctx, DragKind kind, const P& panel, std::uint64_t source_id,
                    std::optional<Vec2> extent, std::optional<std::string> label) {
  payload_detail::start(ctx, source_id, kind, panel, extent, std::nullopt, 0, std::move(label));
}

// A floating window grabbed by its title bar; no label.
template <class P>
void start_window_drag(gui::Context& ctx, const P& panel, std::uint8_t window_flag, std::uint64_t source_id, float width,
                       float height) {
  payload_detail::start(ctx, source_id, DragKind::Window, panel, Vec2{width, height}, std::nullopt, window_flag,
                        std::nullopt);
}

// The dock area's own drag record: which area and which of its states started the drag.
struct AreaDragRecord {
  std::uint64_t area_id = 0;
  std::uint64_t state_word = 0;
};

// The dock area's own drag record in the drag-and-drop slot, if the drag in flight is one.
inline std::optional<AreaDragRecord> read_area_drag_record(gui::Context& ctx) {
  if (auto record = ui_contract::dock_drag::overlay_open_kind7<AreaDragRecord>(ctx)) return *record;
  return std::nullopt;
}

// Whether the drag in the drag-and-drop slot was started by another state of this area, so that
// the area ends it: its own drag record, else a dock payload registered by this area, naming
// the area but a different state word.
template <class P>
bool drag_of_other_state(const std::optional<AreaDragRecord>& record, const DockDragPayload<P>* payload,
                         std::uint64_t area_id, std::uint64_t state_word) {
  if (record && record->area_id == area_id && record->state_word != state_word) return true;
  return payload != nullptr && payload->origin[0] == area_id && payload->origin[1] != state_word;
}

// Ends the drag in flight when another state of this area started it.
template <class P>
void end_dock_drag_of_other_state(gui::Context& ctx, std::uint64_t area_id, std::uint64_t state_word) {
  namespace dd = ui_contract::dock_drag;
  dd::frame_record_note_read(ctx, dd::kDragSlot);
  const auto payload = dd::overlay_open_kind7<DockDragPayload<P>>(ctx);
  if (drag_of_other_state(read_area_drag_record(ctx), payload.get(), area_id, state_word))
    dd::pass_take_request_apply(ctx, kEndDragOfOtherState);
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

// The dock area's menu hook: builds the application's entries into the area's menu from a shared
// reference to the menu state that lives only for the call.
inline std::function<void(Menu&)> dock_menu_glue(std::shared_ptr<const MenuState> state) {
  return [state = std::move(state)](Menu& menu) { menu_builder(state, menu); };
}

}  // namespace tessaphon::desktop_ui::docking
