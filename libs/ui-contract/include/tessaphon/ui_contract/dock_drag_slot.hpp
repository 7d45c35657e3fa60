#pragma once
// The drag-and-drop slot of the pass state as the dock code uses it: one drag in flight per
// context, carrying a shared payload that readers find again by its type and the label the
// pointer carries, and the request that ends the drag. The frame record notes which slots a frame
// read.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tessaphon/gui/context.hpp"

namespace tessaphon::ui_contract::dock_drag {

// The slot number of the drag-and-drop slot in the frame record's read mask.
inline constexpr std::uint32_t kDragSlot = 7;

// How a drag ended, recorded for the frame that ended it.
enum class DragOutcome : std::uint8_t { Cancelled = 0, Ended = 1, Dropped = 3 };

void start_drag_erased(gui::Context& ctx, std::uint64_t source, std::shared_ptr<const void> payload,
                       gui::TypeId type, std::optional<std::string> label);
std::shared_ptr<const void> payload_erased(gui::Context& ctx, gui::TypeId type);

// Starts a drag of `payload` for the widget or item `source`. While a drag is in flight, a new
// one is refused and its payload released.
template <class T>
void start_drag_with_payload(gui::Context& ctx, std::uint64_t source, std::shared_ptr<const T> payload,
                             std::optional<std::string> label) {
  start_drag_erased(ctx, source, std::move(payload), gui::type_id_of<T>(), std::move(label));
}

// The payload of the drag in flight when it is of type T; notes the read of the slot.
template <class T>
std::shared_ptr<const T> overlay_open_kind7(gui::Context& ctx) {
  return std::static_pointer_cast<const T>(payload_erased(ctx, gui::type_id_of<T>()));
}

// The source and label of the drag in flight, without noting a read.
std::optional<std::uint64_t> drag_source(gui::Context& ctx);
std::optional<std::string> drag_label(gui::Context& ctx);

// Ends the drag in flight, if any, with a completion kind: 2 cancels, 4 drops, any other ends
// it. Nothing happens when no drag is in flight.
void pass_take_request_apply(gui::Context& ctx, std::int32_t kind);

// The outcome recorded at the current pass time by the request that ended a drag, or none.
std::optional<DragOutcome> drag_outcome(gui::Context& ctx);

// Marks `slot` as read in the frame record of the current window's pass; the mask holds 32 slots
// and starts empty with each pass.
void frame_record_note_read(gui::Context& ctx, std::uint32_t slot);
std::uint32_t frame_read_mask(gui::Context& ctx);

}  // namespace tessaphon::ui_contract::dock_drag
