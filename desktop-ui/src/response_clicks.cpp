#include "tessaphon/desktop_ui/response_clicks.hpp"

namespace tessaphon::desktop_ui {

bool any_response_clicked(gui::Context& ctx, const std::optional<ui_contract::WidgetResponse>& first,
                          const std::optional<ui_contract::WidgetResponse>& second,
                          std::span<const ui_contract::WidgetResponse> rest) {
  const auto counts = [&ctx](const ui_contract::WidgetResponse& r) {
    return r.programmatic_click || (r.clicked && ctx.clicked(gui::PointerButton::Primary));
  };
  if (first && counts(*first)) return true;
  if (second && counts(*second)) return true;
  for (const auto& r : rest)
    if (counts(r)) return true;
  return false;
}

}  // namespace tessaphon::desktop_ui
