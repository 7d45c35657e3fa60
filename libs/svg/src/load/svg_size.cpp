#include "tessaphon/svg/svg_size.hpp"

#include <charconv>
#include <cmath>

#include "tessaphon/svg/svg_decode.hpp"
#include "tessaphon/svg/svg_dom.hpp"
#include "tessaphon/svg/svg_tree.hpp"

namespace tessaphon::svg {
namespace {

constexpr SvgSize kDefaultSize{100, 100};

// A positive finite number read exactly, with nothing before or after it.
std::optional<float> exact_number(std::string_view text) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || !(value > 0))
    return std::nullopt;
  return value;
}

enum class LengthKind { Absolute, Relative, Unsure };

struct Length {
  LengthKind kind = LengthKind::Unsure;
  float pixels = 0;
};

// Absolute units at the renderer's 90 pixels an inch; a percentage or a missing value leaves the size to the
// view box; anything else (font-relative units, white space, odd spellings) is left unsure.
Length read_length(const std::string* text) {
  if (text == nullptr) return {LengthKind::Relative};
  std::string_view value = *text;
  struct Unit {
    std::string_view name;
    float pixels;
  };
  static constexpr float kInch = 90.0f;
  static constexpr Unit kUnits[] = {{"px", 1.0f},         {"pt", kInch / 72.0f},  {"pc", kInch / 6.0f},
                                    {"in", kInch},        {"mm", kInch / 25.4f},  {"cm", kInch / 2.54f}};
  if (value.ends_with('%')) {
    return exact_number(value.substr(0, value.size() - 1)) ? Length{LengthKind::Relative}
                                                           : Length{LengthKind::Unsure};
  }
  float scale = 1.0f;
  for (const Unit& unit : kUnits) {
    if (value.ends_with(unit.name)) {
      value.remove_suffix(unit.name.size());
      scale = unit.pixels;
      break;
    }
  }
  const auto number = exact_number(value);
  if (!number) return {LengthKind::Unsure};
  const double pixels = static_cast<double>(*number) * scale;
  return {LengthKind::Absolute, static_cast<float>(pixels)};
}

// "min-x min-y width height" as four plain numbers with a positive width and height.
std::optional<SvgSize> view_box_size(std::string_view text) {
  float numbers[4] = {};
  std::size_t count = 0;
  std::size_t pos = 0;
  while (count < 4) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == ',')) ++pos;
    if (pos == text.size()) break;
    const char* start = text.data() + pos;
    const auto [end, error] = std::from_chars(start, text.data() + text.size(), numbers[count]);
    if (error != std::errc() || !std::isfinite(numbers[count])) return std::nullopt;
    pos += static_cast<std::size_t>(end - start);
    if (pos < text.size() && text[pos] != ' ' && text[pos] != ',') return std::nullopt;
    ++count;
  }
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (count != 4 || pos != text.size() || !(numbers[2] > 0) || !(numbers[3] > 0)) return std::nullopt;
  return SvgSize{numbers[2], numbers[3]};
}

bool has_style_element(const xml::XmlElement& element) {
  for (const auto& child : element.children) {
    const auto* inner = std::get_if<xml::XmlElement>(&child.value);
    if (inner == nullptr) continue;
    if (local_part(inner->name) == "style" || has_style_element(*inner)) return true;
  }
  return false;
}

}  // namespace

std::optional<SvgSize> intrinsic_size(const xml::XmlElement& root) {
  if (local_part(root.name) != "svg") return std::nullopt;
  // A style attribute or sheet may set the size or the font size the units hang on.
  if (find_attribute(root, "style") != nullptr || has_style_element(root)) return std::nullopt;
  const Length width = read_length(find_attribute(root, "width"));
  const Length height = read_length(find_attribute(root, "height"));
  if (width.kind == LengthKind::Unsure || height.kind == LengthKind::Unsure) return std::nullopt;
  if (width.kind == LengthKind::Absolute && height.kind == LengthKind::Absolute) {
    if (!std::isfinite(width.pixels) || !std::isfinite(height.pixels)) return std::nullopt;
    return SvgSize{width.pixels, height.pixels};
  }
  const std::string* box = find_attribute(root, "viewBox");
  if (box == nullptr) return kDefaultSize;
  return view_box_size(*box);
}

std::expected<SvgSize, SvgLoadError> measure_svg(std::string_view bytes, const SvgLimits& limits) {
  auto text = decode_svg_bytes(bytes, limits.max_bytes);
  if (!text) return std::unexpected(SvgLoadError{text.error()});
  auto root = parse_guarded(text->text(), limits);
  if (!root) return std::unexpected(root.error());
  if (auto size = intrinsic_size(*root)) return *size;
  auto tree = build_svg_tree(*root, {});
  if (!tree) return std::unexpected(tree.error());
  return SvgSize{tree->width(), tree->height()};
}

}  // namespace tessaphon::svg
