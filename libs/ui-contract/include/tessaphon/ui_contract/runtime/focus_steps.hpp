#pragma once
// What components ask of the focus record of the current viewport: register a plain widget's
// stop, ask for focus, read which part holds it, whether it lies inside a scope, and where focus
// goes when a popup hands it back. Focus actions are applied to the toolkit at once.
#include <cstdint>
#include <optional>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/ui_contract/runtime/focus_record.hpp"

namespace tessaphon::ui_contract {

// Kind 0 gives the toolkit's keyboard focus with the key-capture flags.
void apply_item_actions(gui::Context& ctx, const FocusActions& actions);

FocusRecord& current_focus_record(gui::Context& ctx);

// A plain toolkit widget's stop; a second registration in the same pass replaces the first.
void plain_widget_focus_stop(gui::Context& ctx, std::uint64_t widget);
// Dropped while the layout solver measures.
void focus_request_apply(gui::Context& ctx, const FocusRequest& request);
void widget_focus_give(gui::Context& ctx, std::uint64_t widget, bool only_if_none);
std::optional<StopAddress> focused_widget_part(gui::Context& ctx);
// 1 focus lies inside the scope, 0 not, 2 nothing is focused.
std::uint8_t focus_step_kind8(gui::Context& ctx, std::uint64_t scope);
std::uint8_t focus_within_or_remembered(gui::Context& ctx, std::uint64_t scope);
std::optional<StopAddress> focused_take_for(gui::Context& ctx, std::uint64_t widget);
// Where focus goes back to when the popup scope around the focused stop lets it go.
std::optional<StopAddress> pending_focus_target(gui::Context& ctx);
// Whether a navigation node holds the focused stop.
bool nav_focus_target(gui::Context& ctx);
// Serves one Tab press (forward or backward) of the current viewport, if any was typed.
void focus_tab_step(gui::Context& ctx);
// Turns the pass's arrow, page, Home and End presses into directional moves of the focused stop;
// a key a move answers (taken or swallowed) is removed from the pass's events.
void focus_key_step(gui::Context& ctx);

}  // namespace tessaphon::ui_contract
