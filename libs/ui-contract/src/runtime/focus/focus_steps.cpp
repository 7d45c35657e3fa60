// Focus operations of components over the current viewport's focus record.
#include "tessaphon/ui_contract/runtime/focus_steps.hpp"

#include <algorithm>

#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace tessaphon::ui_contract {

namespace {

constexpr std::uint32_t kReadFocus = 8;

void note_focus_read(gui::Context& ctx) {
  viewport_records(pass_state_of(ctx), ctx.viewport_id()).frame.read_mask |= 1u << kReadFocus;
}

// The focused stop, after taking the toolkit's focused widget as the record's target.
const FocusStop* focused_from_toolkit(gui::Context& ctx, FocusRecord& record) {
  const auto focused = ctx.focus().focused;
  record.target = focused ? focused->value : 0;
  return focused_stop(record);
}

}  // namespace

void apply_item_actions(gui::Context& ctx, const FocusActions& actions) {
  for (const FocusAction& action : actions) {
    if (action.kind == 2) break;
    if (action.kind == 0)
      ctx.focus_give(gui::Id{action.id},
                     gui::EventFilter{action.tab, action.horizontal, action.vertical, action.escape});
    else if (action.kind == 1)
      ctx.focus_surrender(gui::Id{action.id});
  }
}

FocusRecord& current_focus_record(gui::Context& ctx) {
  return viewport_records(pass_state_of(ctx), ctx.viewport_id()).focus;
}

void plain_widget_focus_stop(gui::Context& ctx, std::uint64_t widget) {
  PassState& state = pass_state_of(ctx);
  FocusRecord& record = viewport_records(state, ctx.viewport_id()).focus;
  if (state.measure_depth == 0) record.plain_widgets.push_back(widget);
  const bool has_focus = ctx.focus().focused == gui::Id{widget};
  FocusStop stop;
  stop.id = widget;
  stop.owner = widget;
  stop.replaceable = 1;
  FocusActions actions;
  const auto same = std::ranges::find_if(record.now.stops, [&](const FocusStop& s) {
    return s.id == widget && s.replaceable != 0;
  });
  if (same != record.now.stops.end()) {
    stop.scope = same->scope;
    *same = stop;
    record.seen_owners.insert(widget);
    if (has_focus && record.target == widget) actions = focus_move_to(record, stop, 1);
  } else {
    actions = focus_stop_register(record, stop);
  }
  apply_item_actions(ctx, actions);
}

void focus_request_apply(gui::Context& ctx, const FocusRequest& request) {
  PassState& state = pass_state_of(ctx);
  if (state.measure_depth != 0) return;
  apply_item_actions(ctx, focus_request(viewport_records(state, ctx.viewport_id()).focus, request));
}

void widget_focus_give(gui::Context& ctx, std::uint64_t widget, bool only_if_none) {
  PassState& state = pass_state_of(ctx);
  if (state.measure_depth != 0) return;
  if (only_if_none && ctx.focus().focused) return;
  FocusRecord& record = viewport_records(state, ctx.viewport_id()).focus;
  const FocusStop* chosen = nullptr;
  for (const FocusStop& s : record.now.stops)
    if (s.id == widget && std::holds_alternative<FocusPartWhole>(s.part)) chosen = &s;
  if (chosen == nullptr)
    for (const FocusStop& s : record.now.stops)
      if (s.id == widget) {
        chosen = &s;
        break;
      }
  if (chosen == nullptr) return;
  const FocusStop stop = *chosen;
  const FocusActions actions = focus_move_to(record, stop, 1);
  record.focused = stop.address();
  apply_item_actions(ctx, actions);
}

std::optional<StopAddress> focused_widget_part(gui::Context& ctx) {
  const auto focused = ctx.focus().focused;
  if (!focused) return std::nullopt;
  const FocusRecord& record = current_focus_record(ctx);
  if (auto it = record.remembered_parts.find(focused->value); it != record.remembered_parts.end())
    return it->second;
  for (const auto* tables : {&record.now, &record.previous})
    for (const FocusStop& s : tables->stops)
      if (s.owner == focused->value) return StopAddress{focused->value, s.part};
  return std::nullopt;
}

std::uint8_t focus_step_kind8(gui::Context& ctx, std::uint64_t scope) {
  note_focus_read(ctx);
  FocusRecord& record = current_focus_record(ctx);
  const FocusStop* stop = focused_from_toolkit(ctx, record);
  if (stop == nullptr) return 2;
  return scope_within(record, stop->scope, scope) ? 1 : 0;
}

std::uint8_t focus_within_or_remembered(gui::Context& ctx, std::uint64_t scope) {
  const std::uint8_t within = focus_step_kind8(ctx, scope);
  if (within != 0) return within;
  const FocusScope* s = focus_scope_lookup(current_focus_record(ctx), scope);
  if (s == nullptr || !s->remembered) return 0;
  const auto part = focused_widget_part(ctx);
  return part && *part == *s->remembered ? 1 : 0;
}

std::optional<StopAddress> focused_take_for(gui::Context& ctx, std::uint64_t widget) {
  FocusRecord& record = current_focus_record(ctx);
  if (!record.focused || record.focused->id != widget) return std::nullopt;
  std::optional<StopAddress> taken = std::move(record.focused);
  record.focused.reset();
  return taken;
}

std::optional<StopAddress> pending_focus_target(gui::Context& ctx) {
  note_focus_read(ctx);
  FocusRecord& record = current_focus_record(ctx);
  const FocusStop* stop = focused_from_toolkit(ctx, record);
  if (stop == nullptr) return std::nullopt;
  std::uint64_t id = stop->scope;
  for (int i = 0; i < 256 && id != 0; ++i) {
    const FocusScope* s = focus_scope_lookup(record, id);
    if (s == nullptr) return std::nullopt;
    if (s->kind == 1 || s->kind == 5) {
      id = s->parent;
      continue;
    }
    if (s->kind == 2 && (!s->handle || *s->handle == 0)) return s->remembered;
    return std::nullopt;
  }
  return std::nullopt;
}

bool nav_focus_target(gui::Context& ctx) {
  note_focus_read(ctx);
  FocusRecord& record = current_focus_record(ctx);
  const FocusStop* stop = focused_from_toolkit(ctx, record);
  return stop != nullptr && stop->node != 0;
}

void focus_tab_step(gui::Context& ctx) {
  const std::uint8_t tab = ctx.take_tab(ctx.viewport_id());
  if (tab == 2) return;
  FocusRecord& record = current_focus_record(ctx);
  focused_from_toolkit(ctx, record);
  if (const auto actions = focus_tab_move(record, tab == 1)) apply_item_actions(ctx, *actions);
}

void focus_key_step(gui::Context& ctx) {
  FocusRecord& record = current_focus_record(ctx);
  const auto move_of = [](gui::Key key) -> std::optional<NavMove> {
    switch (key) {
      case gui::Key::ArrowLeft: return NavMove::Left;
      case gui::Key::ArrowRight: return NavMove::Right;
      case gui::Key::ArrowUp: return NavMove::Up;
      case gui::Key::ArrowDown: return NavMove::Down;
      case gui::Key::PageUp: return NavMove::PageUp;
      case gui::Key::PageDown: return NavMove::PageDown;
      case gui::Key::Home: return NavMove::First;
      case gui::Key::End: return NavMove::Last;
      default: return std::nullopt;
    }
  };
  ctx.retain_events(ctx.viewport_id(), [&](gui::Event& event) {
    const auto* key = std::get_if<gui::KeyEvent>(&event);
    if (key == nullptr || !key->pressed || key->modifiers.any()) return false;
    const auto move = move_of(key->key);
    if (!move) return false;
    const FocusStop* focused = focused_from_toolkit(ctx, record);
    if (focused == nullptr) return false;
    const bool horizontal = key->key == gui::Key::ArrowLeft || key->key == gui::Key::ArrowRight;
    const auto actions = nav_move(record, focused->address(), *move, 0, horizontal);
    if (!actions) return false;
    apply_item_actions(ctx, *actions);
    return true;
  });
}

}  // namespace tessaphon::ui_contract
