#include "tessaphon/desktop_ui/label_width.hpp"

#include <cmath>
#include <string>

#include "tessaphon/desktop_ui/new_track_rows.hpp"
#include "tessaphon/gui/text_layout.hpp"

namespace tessaphon::desktop_ui {

namespace {

constexpr float kLabelSize = 10.5F;

}  // namespace

float widest_label_width(gui::Fonts& fonts, float pixels_per_point, float running,
                         std::span<const std::string_view> keys) {
  gui::TextFormat format;
  format.family = gui::FontFamily::named("bold");
  format.size = kLabelSize;
  for (const std::string_view key : keys) {
    const auto galley = fonts.layout(gui::simple_request(std::string(tr_ui_text(key)), format), pixels_per_point);
    const float width = galley->rect.max.x - galley->rect.min.x;
    if (std::isnan(width)) continue;
    if (std::isnan(running) || width > running) running = width;
  }
  return running;
}

}  // namespace tessaphon::desktop_ui
