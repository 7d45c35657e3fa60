#pragma once
// Whether any of a dialog's buttons was clicked in this pass.
#include <optional>
#include <span>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/ui_contract/widget_response.hpp"

namespace tessaphon::desktop_ui {

// Tests `first`, then `second`, then each of `rest`, stopping at the first that counts: a click
// made by code, or a click of the widget while the primary button clicked in this pass.
bool any_response_clicked(gui::Context& ctx, const std::optional<ui_contract::WidgetResponse>& first,
                          const std::optional<ui_contract::WidgetResponse>& second,
                          std::span<const ui_contract::WidgetResponse> rest);

}  // namespace tessaphon::desktop_ui
