#include "tessaphon/ui_contract/dock_drag_slot.hpp"

#include <utility>

#include "tessaphon/ui_contract/runtime/pass_drag.hpp"
#include "tessaphon/ui_contract/runtime/pass_state.hpp"

namespace tessaphon::ui_contract::dock_drag {

void start_drag_erased(gui::Context& ctx, std::uint64_t source, std::shared_ptr<const void> payload,
                       gui::TypeId type, std::optional<std::string> label) {
  std::shared_ptr<const void> preview;
  if (label) preview = std::make_shared<const std::string>(std::move(*label));
  ui_contract::drag_start(ctx, source, nullptr, DragValue{type, std::move(payload)}, {}, std::move(preview));
}

// The typed reader notes the read of the slot in the frame record.
std::shared_ptr<const void> payload_erased(gui::Context& ctx, gui::TypeId type) {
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

void frame_record_note_read(gui::Context& ctx, std::uint32_t slot) {
  if (slot >= 32) return;
  viewport_records(pass_state_of(ctx), ctx.viewport_id()).frame.read_mask |= std::uint32_t{1} << slot;
}

std::uint32_t frame_read_mask(gui::Context& ctx) {
  return viewport_records(pass_state_of(ctx), ctx.viewport_id()).frame.read_mask;
}

}  // namespace tessaphon::ui_contract::dock_drag
