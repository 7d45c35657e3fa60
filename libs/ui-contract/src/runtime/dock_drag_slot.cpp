#include "tessaphon/ui_contract/dock_drag_slot.hpp"

#include <utility>

namespace tessaphon::ui_contract::dock_drag {

namespace {

struct DragInFlight {
  std::uint64_t source = 0;
  std::shared_ptr<const void> payload;
  gui::TypeId type;
  std::optional<std::string> label;
};

// The slot and the frame's notes live in one value of the data store; the notes of an earlier
// frame are forgotten when the frame changes.
struct DragSlot {
  std::optional<DragInFlight> drag;
  std::uint64_t frame = 0;
  std::uint32_t read_mask = 0;
  std::optional<DragOutcome> outcome;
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
      slot.outcome.reset();
    }
    auto result = f(slot);
    store.insert(slot_id(), std::move(slot));
    return result;
  });
}

}  // namespace

void start_drag_erased(gui::Context& ctx, std::uint64_t source, std::shared_ptr<const void> payload,
                       gui::TypeId type, std::optional<std::string> label) {
  with_slot(ctx, [&](DragSlot& slot) {
    if (slot.drag) return false;
    slot.drag = DragInFlight{source, std::move(payload), type, std::move(label)};
    return true;
  });
}

std::shared_ptr<const void> payload_erased(gui::Context& ctx, gui::TypeId type) {
  return with_slot(ctx, [&](DragSlot& slot) -> std::shared_ptr<const void> {
    slot.read_mask |= std::uint32_t{1} << kDragSlot;
    if (!slot.drag || slot.drag->type != type) return nullptr;
    return slot.drag->payload;
  });
}

std::optional<std::uint64_t> drag_source(gui::Context& ctx) {
  return with_slot(ctx, [](DragSlot& slot) -> std::optional<std::uint64_t> {
    if (!slot.drag) return std::nullopt;
    return slot.drag->source;
  });
}

std::optional<std::string> drag_label(gui::Context& ctx) {
  return with_slot(ctx, [](DragSlot& slot) -> std::optional<std::string> {
    if (!slot.drag) return std::nullopt;
    return slot.drag->label;
  });
}

void pass_take_request_apply(gui::Context& ctx, std::int32_t kind) {
  std::optional<DragInFlight> ended = with_slot(ctx, [&](DragSlot& slot) {
    std::optional<DragInFlight> taken = std::exchange(slot.drag, std::nullopt);
    if (taken) slot.outcome = kind == 2 ? DragOutcome::Cancelled : kind == 4 ? DragOutcome::Dropped : DragOutcome::Ended;
    return taken;
  });
  if (ended) ctx.request_repaint();
}

std::optional<DragOutcome> drag_outcome(gui::Context& ctx) {
  return with_slot(ctx, [](DragSlot& slot) { return slot.outcome; });
}

void frame_record_note_read(gui::Context& ctx, std::uint32_t slot_number) {
  if (slot_number >= 32) return;
  with_slot(ctx, [&](DragSlot& slot) { return slot.read_mask |= std::uint32_t{1} << slot_number; });
}

std::uint32_t frame_read_mask(gui::Context& ctx) {
  return with_slot(ctx, [](DragSlot& slot) { return slot.read_mask; });
}

}  // namespace tessaphon::ui_contract::dock_drag
