#pragma once
// Drag and drop over the pass state: at most one active drag per context, carried from the
// component that starts it to the drop target under the pointer that accepts it, across the native
// windows of the context, and files dragged in from the operating system.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/ui_contract/runtime/pass_drag_types.hpp"

namespace tessaphon::ui_contract {

// Cursor icons shown by effect (Move, Copy, Link, none) and over no target.
inline constexpr std::array<std::uint8_t, 4> kEffectCursors{17, 12, 11, 0};
inline constexpr std::uint8_t kNotAllowedCursor = 15;

// Starts a drag unless one is active; a second start leaves the first drag as it was.
void drag_start(gui::Context& ctx, std::uint64_t source_key, TextEnvRef source_env, DragValue payload,
                std::vector<DragValue> items, std::shared_ptr<const void> preview);
// The payload, or the first item, of the type.
std::optional<DragValue> overlay_open_kind7(gui::Context& ctx, gui::TypeId type);
std::optional<std::pair<DragValue, gui::Vec2>> drag_payload_with_position(gui::Context& ctx, gui::TypeId type);
std::optional<gui::Vec2> drag_pointer_position(gui::Context& ctx);
// The pass's global pointer mapped into the viewport (edges inclusive), else `fallback`.
std::optional<gui::Vec2> pointer_in_viewport(gui::Context& ctx, gui::ViewportId viewport,
                                             std::optional<gui::Vec2> fallback);
// Where a drag that began in another window is over this one.
std::optional<gui::Vec2> drag_pointer_in_viewport(gui::Context& ctx, gui::ViewportId viewport);

struct DropTargetDecl {
  std::uint64_t owner = 0;
  gui::LayerId layer;
  DropShape shape;
  DropEffect effect = DropEffect::Move;
  std::shared_ptr<const void> handle;
  bool fallback = false;
  bool takes_files = false;
};
// Registers a drop target for this pass, its shape mapped by its layer's transform.
void sense_parts_register(gui::Context& ctx, DropTargetDecl target);
// True exactly once per drop, in the pass the drop reaches this target.
bool hover_state_query(gui::Context& ctx, std::uint64_t owner, std::uint32_t index, DropEffect effect,
                       std::array<std::uint8_t, 16> target_data);
std::uint32_t drop_targets_owned_count(gui::Context& ctx, std::uint64_t owner);
bool drop_target_is_chosen(gui::Context& ctx, std::uint64_t owner, std::uint32_t index);
bool drop_target_elsewhere(gui::Context& ctx);
bool drag_window_is_here(gui::Context& ctx);
DropEffect drop_effect_from_keys(gui::Context& ctx, bool prefer_copy);

// Ends the drag; completion kind 2 records outcome 0, kind 4 outcome 3, any other outcome 1.
void pass_take_request_apply(gui::Context& ctx, std::int32_t completion_kind);
// The drag outcome recorded at this pass time, 255 when none.
std::uint8_t viewport_record_byte(gui::Context& ctx, double pass_time);

// Run by the runtime's begin-of-pass and end-of-pass hooks of every viewport.
void drag_begin_pass(gui::Context& ctx);
void drag_end_pass(gui::Context& ctx);

struct DragPaintSnapshot {
  std::shared_ptr<const void> preview;
  std::optional<HoveredTarget> hovered;
  TextEnvRef text_env;
  bool here_is_source = false;
};
std::optional<DragPaintSnapshot> drag_paint_snapshot(gui::Context& ctx);

DroppedFile dropped_file_fill_mime(DroppedFile file, const std::vector<HoveredFile>& hovered);

// The source id of drags of files from the operating system.
std::uint64_t os_files_source();

}  // namespace tessaphon::ui_contract
