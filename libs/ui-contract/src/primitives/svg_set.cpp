#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "primitives/icon_rows.hpp"
#include "tessaphon/log/log.hpp"
#include "tessaphon/ui_contract/icon_set.hpp"
#include "tessaphon/ui_contract/svg_loader.hpp"

namespace tessaphon::ui_contract {
namespace {

constexpr std::string_view kLogTarget = "vantor_ui_contract::primitives::svg_set";
constexpr std::uint64_t kIconMemoryLimit = 67108864;
constexpr std::string_view kStrokeWidthOpener = "stroke-width=\"";

const IconRow& row(std::uint32_t index) { return kIconRows.at(index); }

// A plain decimal number: optional sign, digits, point and exponent; nothing else.
std::optional<float> plain_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return std::nullopt;
  std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  float value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

IconImage transparent(std::uint32_t size) {
  return IconImage{size, std::vector<std::uint8_t>(std::size_t{size} * size * 4),
                   static_cast<float>(size), static_cast<float>(size)};
}

}  // namespace

std::string_view icon_style_name(IconStyle style) {
  switch (style) {
    case IconStyle::Lucide: return "lucide";
    case IconStyle::Phosphor: return "phosphor";
    case IconStyle::Carbon: return "carbon";
    case IconStyle::Tabler: return "tabler";
  }
  return "unknown";
}

std::optional<std::uint32_t> find_icon(std::string_view name) {
  const auto it = std::lower_bound(kIconRows.begin(), kIconRows.end(), name,
                                   [](const IconRow& r, std::string_view n) { return r.name < n; });
  if (it == kIconRows.end() || it->name != name) return std::nullopt;
  return static_cast<std::uint32_t>(it - kIconRows.begin());
}

std::string_view icon_name(std::uint32_t index) { return row(index).name; }
bool is_directional(std::uint32_t index) { return row(index).directional; }

std::optional<float> native_stroke_width(std::uint32_t index, IconStyle style) {
  const IconRow& r = row(index);
  const bool has_art = !r.art[static_cast<std::size_t>(style)].empty();
  if (has_art && (style == IconStyle::Lucide || style == IconStyle::Tabler)) return 2.0f;
  if (has_art && style == IconStyle::Carbon) return std::nullopt;
  return r.phosphor_stroked ? std::optional<float>(16.0f) : std::nullopt;
}

std::string_view icon_svg_text(std::uint32_t index, IconStyle style) {
  const IconRow& r = row(index);
  const std::string_view art = r.art[static_cast<std::size_t>(style)];
  return art.empty() ? r.art[static_cast<std::size_t>(IconStyle::Phosphor)] : art;
}

std::uint8_t icon_pack_parse(std::string_view id) {
  if (id == "vantor.lucide") return 0;
  if (id == "vantor.phosphor") return 1;
  if (id == "vantor.carbon") return 2;
  if (id == "vantor.tabler") return 3;
  return kNoIconStyle;
}

std::string rewrite_stroke_widths(std::string_view text, float factor) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const auto at = text.find(kStrokeWidthOpener, pos);
    if (at == std::string_view::npos) break;
    const std::size_t value_start = at + kStrokeWidthOpener.size();
    out += text.substr(pos, value_start - pos);
    auto value_end = text.find('"', value_start);
    if (value_end == std::string_view::npos) value_end = text.size();
    const std::string_view value = text.substr(value_start, value_end - value_start);
    if (auto number = plain_number(value))
      out += fmt::format("{:.3f}", *number * factor);
    else
      out += value;
    pos = value_end;
  }
  out += text.substr(pos);
  return out;
}

std::expected<svg::SvgPixmap, std::string> render_svg_icon(std::string_view text,
                                                           std::optional<std::string_view> style_sheet,
                                                           std::optional<float> native_width,
                                                           float stroke_px, std::uint32_t size,
                                                           bool mirrored) {
  // Stroke widths scale with the document's width, so a stroked icon is loaded twice: first for
  // its size alone, then with its widths rewritten for the pixel size asked.
  std::string rewritten;
  if (native_width) {
    auto measured = measure_svg_size(text, style_sheet);
    if (!measured) return std::unexpected(measured.error());
    const float factor = stroke_px * measured->width / static_cast<float>(size) / *native_width;
    rewritten = rewrite_stroke_widths(text, factor);
    text = rewritten;
  }
  auto tree = load_svg_tree(text, style_sheet);
  if (!tree) return std::unexpected(tree.error());
  const float w = tree->width();
  const float h = tree->height();
  const float sx = static_cast<float>(size) / w;
  const float sy = static_cast<float>(size) / h;
  const svg::Transform transform =
      mirrored ? svg::Transform{-sx, 0, 0, sy, static_cast<float>(size), 0} : svg::scale_transform(sx, sy);
  auto drawn = svg::render_guarded(*tree, transform, size, size, 0, kIconMemoryLimit);
  if (!drawn) return std::unexpected(drawn.error().message);
  return std::move(*drawn);
}

IconImage render_icon(std::uint32_t index, IconStyle style, std::uint32_t size, bool mirrored,
                      std::uint32_t layer, float stroke_px) {
  if (layer != 0) return transparent(size);
  auto drawn = render_svg_icon(icon_svg_text(index, style), std::nullopt,
                               native_stroke_width(index, style), stroke_px, size, mirrored);
  if (!drawn) {
    log::error(kLogTarget, "icon {} in {}: {}", icon_name(index), icon_style_name(style), drawn.error());
    return transparent(size);
  }
  IconImage image{size, std::move(drawn->rgba), static_cast<float>(size), static_cast<float>(size)};
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
    image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = image.rgba[i + 3];
  return image;
}

}  // namespace tessaphon::ui_contract
