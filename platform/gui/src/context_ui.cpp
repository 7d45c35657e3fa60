// Widgets, layers, keyboard focus and the input-method request of the context.
#include <algorithm>

#include "context_state.hpp"
#include "tessaphon/gui/context.hpp"

namespace tessaphon::gui {

namespace {

// The layer's place in the paint order: by order, then by its place in the layer order.
std::pair<LayerOrder, std::size_t> paint_rank(const Context::State& s, LayerId layer) {
  const auto found = std::ranges::find(s.layer_order, layer);
  return {layer.order, static_cast<std::size_t>(found - s.layer_order.begin())};
}

bool accepts_interaction(const Context::State& s, LayerId layer) {
  const auto rank = paint_rank(s, layer);
  for (const LayerId& other : s.visible_layers) {
    if (other == layer) continue;
    const auto area = s.areas.find(other.id);
    if (area == s.areas.end() || !area->second.modal) continue;
    if (paint_rank(s, other) > rank) return false;
  }
  return true;
}

void give_focus(ViewportState& vp, Id id, EventFilter filter) {
  if (vp.focus.focused != id) vp.focus.changed = true;
  vp.focus.focused = id;
  vp.focus.filter = filter;
  vp.focus.mark = kFocusMarkRequested;
}

}  // namespace

void Context::register_widget(WidgetRect widget) {
  std::lock_guard lock(state_->mutex);
  state_->current_viewport().widgets.push_back(widget);
}

void Context::area_register(LayerId layer, AreaState area) {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  s.visible_layers.insert(layer);
  s.areas.insert_or_assign(layer.id, area);
  if (std::ranges::find(s.layer_order, layer) == s.layer_order.end())
    s.layer_order.push_back(layer);
}

std::vector<LayerId> Context::layer_order() const {
  std::shared_lock lock(state_->mutex);
  return state_->layer_order;
}

std::optional<AreaState> Context::area_state(Id layer_id) const {
  std::shared_lock lock(state_->mutex);
  const auto found = state_->areas.find(layer_id);
  if (found == state_->areas.end()) return std::nullopt;
  return found->second;
}

void Context::focus_interest(Id id, LayerId layer, bool request) {
  std::lock_guard lock(state_->mutex);
  ViewportState& vp = state_->current_viewport();
  if (accepts_interaction(*state_, layer)) vp.focus_interested.insert(id);
  if (request) give_focus(vp, id, vp.focus.focused == id ? vp.focus.filter : EventFilter{});
}

void Context::focus_give(Id id, EventFilter filter) {
  std::lock_guard lock(state_->mutex);
  give_focus(state_->current_viewport(), id, filter);
}

void Context::focus_keep(Id id) {
  std::lock_guard lock(state_->mutex);
  FocusState& focus = state_->current_viewport().focus;
  if (focus.focused != id) return;
  focus.mark = kFocusMarkUnset;
}

void Context::focus_surrender(Id id) {
  std::lock_guard lock(state_->mutex);
  FocusState& focus = state_->current_viewport().focus;
  if (focus.focused != id) return;
  focus.focused.reset();
  focus.filter = EventFilter{};
  focus.mark = kFocusMarkUnset;
  focus.changed = true;
}

FocusState Context::focus() const {
  std::lock_guard lock(state_->mutex);
  return state_->current_viewport().focus;
}

bool Context::focus_interested(Id id) const {
  std::lock_guard lock(state_->mutex);
  return state_->current_viewport().focus_interested.contains(id);
}

std::pair<std::uint64_t, std::uint64_t> Context::ime_owner() const {
  std::lock_guard lock(state_->mutex);
  const auto& ime = state_->current_viewport().ime;
  // Without a request the word after the owner reads as the empty request's.
  return ime ? std::pair{ime->owner, ime->owner_word} : std::pair{std::uint64_t{0}, ImeRequest{}.owner_word};
}

std::array<std::uint64_t, 2> Context::ime_handle() const {
  std::lock_guard lock(state_->mutex);
  const auto& ime = state_->current_viewport().ime;
  return ime ? ime->handle : std::array<std::uint64_t, 2>{};
}

void Context::ime_set_handle(std::array<std::uint64_t, 2> handle) {
  std::lock_guard lock(state_->mutex);
  auto& ime = state_->current_viewport().ime;
  if (!ime) return;
  ime->handle = handle;
  ime->handle_set = true;
}

void Context::ime_clear() {
  std::optional<ImeRequest> old;
  std::lock_guard lock(state_->mutex);
  old = std::exchange(state_->current_viewport().ime, std::nullopt);
}

void Context::ime_replace(ImeRequest request) {
  std::lock_guard lock(state_->mutex);
  state_->current_viewport().ime = std::move(request);
}

std::optional<ImeRequest> Context::ime_request() const {
  std::lock_guard lock(state_->mutex);
  return state_->current_viewport().ime;
}

}  // namespace tessaphon::gui
