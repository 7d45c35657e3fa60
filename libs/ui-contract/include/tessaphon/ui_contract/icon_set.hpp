#pragma once
// The built-in icons: 281 named icons in up to four published styles, drawn as white coverage at
// any size with line art redrawn at the stroke weight asked for.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/svg/svg_render.hpp"

namespace tessaphon::ui_contract {

enum class IconStyle : std::uint8_t { Lucide = 0, Phosphor = 1, Carbon = 2, Tabler = 3 };
inline constexpr std::uint8_t kNoIconStyle = 255;

std::string_view icon_style_name(IconStyle style);

// Square, size × size, premultiplied RGBA where every pixel is (a, a, a, a).
struct IconImage {
  std::uint32_t size = 0;
  std::vector<std::uint8_t> rgba;
  float source_width = 0;
  float source_height = 0;
};

std::optional<std::uint32_t> find_icon(std::string_view name);
std::string_view icon_name(std::uint32_t index);
bool is_directional(std::uint32_t index);
std::optional<float> native_stroke_width(std::uint32_t index, IconStyle style);
std::string_view icon_svg_text(std::uint32_t index, IconStyle style);
// "vantor.lucide" and its siblings; kNoIconStyle for anything else.
std::uint8_t icon_pack_parse(std::string_view id);

// Never fails: a refusal is logged once and gives a transparent image of the size asked for.
IconImage render_icon(std::uint32_t index, IconStyle style, std::uint32_t size, bool mirrored,
                      std::uint32_t layer, float stroke_px);

std::expected<svg::SvgPixmap, std::string> render_svg_icon(std::string_view text,
                                                           std::optional<std::string_view> style_sheet,
                                                           std::optional<float> native_width,
                                                           float stroke_px, std::uint32_t size,
                                                           bool mirrored);

// Every double-quoted stroke-width number scaled by `factor`, written with three decimals.
std::string rewrite_stroke_widths(std::string_view text, float factor);

}  // namespace tessaphon::ui_contract
