#pragma once
// Rectangles that components record while they lay out a frame, for code that runs later in the
// same frame (a dock area's drop preview asks where a tab row or the area itself was drawn). A
// record counts only in the frame that made it.
#include <cstdint>
#include <optional>

#include "tessaphon/gui/context.hpp"

namespace tessaphon::ui_contract {

// Records `rect` under (`id`, `key`) for the current frame, replacing an earlier record.
void record_frame_rect(gui::Context& ctx, gui::Id id, std::uint64_t key, gui::Rect rect);

// The rectangle recorded under (`id`, `key`) in the current frame, or none.
std::optional<gui::Rect> frame_record_rect(gui::Context& ctx, gui::Id id, std::uint64_t key);

// A dock area's own rectangle in the current frame.
void record_area_frame_rect(gui::Context& ctx, gui::Id area, gui::Rect rect);
std::optional<gui::Rect> area_frame_rect(gui::Context& ctx, gui::Id area);

}  // namespace tessaphon::ui_contract
