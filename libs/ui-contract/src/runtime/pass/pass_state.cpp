// The pass state kept under the service key, and the start of each pass.
#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace tessaphon::ui_contract {

gui::Id service_key() {
  static const gui::Id key = gui::id_from_str("vantor_ui.service");
  return key;
}

PassState& pass_state_of(gui::Context& ctx) {
  // The context keeps the shared record alive; every visit reaches the same one. It is read in
  // place: a lookup costs one lock and no copy.
  using Held = std::shared_ptr<PassState>;
  PassState* held = ctx.with_data_store([](gui::DataStore& store) -> PassState* {
    const gui::DataElement* element =
        store.find(gui::DataStore::key_of(service_key(), gui::type_id_of<Held>()));
    if (element == nullptr || element->type != gui::type_id_of<Held>()) return nullptr;
    const Held* value = std::any_cast<Held>(&element->value);
    return value != nullptr ? value->get() : nullptr;
  });
  if (held != nullptr) return *held;
  auto made = std::make_shared<PassState>();
  PassState& state = *made;
  ctx.data_insert(service_key(), std::move(made));
  return state;
}

ViewportRecords& viewport_records(PassState& state, gui::ViewportId viewport) {
  return state.viewports[viewport];
}

void pass_state_begin(gui::Context& ctx) {
  PassState& state = pass_state_of(ctx);
  ViewportRecords& records = viewport_records(state, ctx.viewport_id());
  focus_pass_rotate(records.focus);
  // The choice of the last pass stays until this pass's end chooses again: targets ask for it
  // while they register.
  records.drop_targets.targets.clear();
  records.layers.clear();
  records.window_requests.clear();
  records.id_stack.clear();
  records.offered_edit_commands.clear();
  records.text_widgets.clear();
  records.folds.clear();
  FrameRecord frame;
  frame.pointer = ctx.pointer_pos();
  for (const gui::Event& event : ctx.input().events) {
    const auto* button = std::get_if<gui::PointerButtonEvent>(&event);
    if (button == nullptr) continue;
    const auto code = static_cast<std::uint8_t>(button->button);
    if (button->pressed) frame.press_button = code;
    else frame.released_button = code;
  }
  const gui::InputState input = ctx.input_state(ctx.viewport_id());
  for (std::size_t b = 0; b < input.pointer.down.size(); ++b)
    if (input.pointer.down[b]) frame.held_buttons |= static_cast<std::uint8_t>(1u << b);
  const gui::Modifiers mods = ctx.modifiers();
  frame.key_word = (mods.alt ? 1u : 0u) | (mods.command || mods.ctrl ? 1u << 16 : 0u) |
                   (mods.shift ? 1u << 24 : 0u);
  records.frame = frame;
}

std::uint64_t pass_stamp(gui::Context& ctx) { return ctx.viewport_pass_nr(gui::kRootViewport); }

void request_pass_for_viewport(gui::Context& ctx, gui::ViewportId viewport) {
  viewport_records(pass_state_of(ctx), viewport).frame.repaint_asked = true;
  ctx.request_repaint_of(viewport);
}

}  // namespace tessaphon::ui_contract
