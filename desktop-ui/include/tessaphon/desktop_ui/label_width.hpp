#pragma once
// The width a toolbar gives a column of labels: the widest of them as drawn.
#include <span>
#include <string_view>

#include "tessaphon/gui/fonts/fonts.hpp"

namespace tessaphon::desktop_ui {

// The larger of `running` and the width of each label, the label being the translation of its
// key laid out on one line in the "bold" family at 10.5 points. A width that is not a number
// leaves the running width as it is; a running width that is not a number takes the first width.
float widest_label_width(gui::Fonts& fonts, float pixels_per_point, float running,
                         std::span<const std::string_view> keys);

}  // namespace tessaphon::desktop_ui
