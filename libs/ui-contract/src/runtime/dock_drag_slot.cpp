#include "tessaphon/ui_contract/dock_drag_slot.hpp"

#include <utility>

#include "tessaphon/ui_contract/runtime/pass_drag.hpp"
#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace tessaphon::ui_contract::dock_drag {

namespace {

// The frame's notes of which slots it read, forgotten when the frame changes. The drag itself
// lives in the pass state's drag-and-drop slot; its label travels as the drag's preview.
struct DragSlot {
  std::uint64_t frame = 0;
  std::uint32_t read_mask = 0;
};

gui::Id slot_id() {
  static const gui::Id id = gui::id_from_str("tessaphon dock drag slot");
  return id;
}

// Runs `f` on the slot under the context's lock and stores the slot back. What `f` moves out of
// the slot is released by the caller after the lock is gone.
template <class F>
auto with_slot(gui::Context& ctx, F&& f) {
  const std::uint64_t frame = ctx.frame_nr();
  return ctx.with_data_store([&](gui::DataStore& store) {
    DragSlot slot;
    if (std::optional<gui::DataElement> held =
            store.remove(gui::DataStore::key_of(slot_id(), gui::type_id_of<DragSlot>())))
      if (auto* kept = gui::element_value<DragSlot>(*held)) slot = std::move(*kept);
    if (slot.frame != frame) {
      slot.frame = frame;
      slot.read_mask = 0;
    }
    auto result = f(slot);
    store.insert(slot_id(), std::move(slot));
    return result;
  });
}

}  // namespace

void start_drag_erased(gui::Context& ctx, std::uint64_t source, std::shared_ptr<const void> payload,
                       gui::TypeId type, std::optional<std::string> label) {
  std::shared_ptr<const void> preview;
  if (label) preview = std::make_shared<const std::string>(std::move(*label));
  ui_contract::drag_start(ctx, source, nullptr, DragValue{type, std::move(payload)}, {}, std::move(preview));
}

std::shared_ptr<const void> payload_erased(gui::Context& ctx, gui::TypeId type) {
  frame_record_note_read(ctx, kDragSlot);
  std::optional<DragValue> found = ui_contract::overlay_open_kind7(ctx, type);
  if (!found) return nullptr;
  return std::move(found->value);
}

std::optional<std::uint64_t> drag_source(gui::Context& ctx) {
  const PassState& state = pass_state_of(ctx);
  if (!state.drag) return std::nullopt;
  return state.drag->source_id;
}

std::optional<std::string> drag_label(gui::Context& ctx) {
  const PassState& state = pass_state_of(ctx);
  if (!state.drag || !state.drag->preview) return std::nullopt;
  return *std::static_pointer_cast<const std::string>(state.drag->preview);
}

void pass_take_request_apply(gui::Context& ctx, std::int32_t kind) { ui_contract::pass_take_request_apply(ctx, kind); }

std::optional<DragOutcome> drag_outcome(gui::Context& ctx) {
  const std::uint8_t recorded = viewport_record_byte(ctx, ctx.time());
  if (recorded == 255) return std::nullopt;
  return static_cast<DragOutcome>(recorded);
}

void frame_record_note_read(gui::Context& ctx, std::uint32_t slot_number) {
  if (slot_number >= 32) return;
  with_slot(ctx, [&](DragSlot& slot) { return slot.read_mask |= std::uint32_t{1} << slot_number; });
}

std::uint32_t frame_read_mask(gui::Context& ctx) {
  return with_slot(ctx, [](DragSlot& slot) { return slot.read_mask; });
}

}  // namespace tessaphon::ui_contract::dock_drag
