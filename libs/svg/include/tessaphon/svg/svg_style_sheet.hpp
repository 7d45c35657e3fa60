#pragma once
// Reading the style elements of an SVG document into a bounded, flat rule list that keeps only the
// properties through which one element can refer to another.
#include <cstdint>
#include <expected>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/svg/svg_dom.hpp"
#include "tessaphon/svg/svg_selector.hpp"

namespace tessaphon::svg {

inline constexpr std::size_t kMaxStyleSheetBytes = 1048576;
inline constexpr std::size_t kMaxStyleRules = 10000;
inline constexpr std::size_t kMaxRuleDeclarations = 32;
inline constexpr std::size_t kMaxCssWarnings = 64;

// The properties always tracked; callers add their own names after these.
inline constexpr std::string_view kTrackedProperties[] = {
    "display", "visibility", "fill", "fill-rule", "stroke", "stroke-width",
    "color",   "clip-path",  "mask", "filter"};

struct StyleRule {
  std::vector<Selector> selectors;                  // always exactly one
  std::map<std::string, std::string> declarations;  // lower-case name to trimmed value
  std::set<std::string> important;
  std::uint64_t order = 0;
};

struct CssWarnings {
  std::vector<std::string> texts;
  std::uint64_t overflow = 0;
};

// The rules of every style sheet for the screen, in document order, or an error text made of
// `label`, ": " and the message.
std::expected<std::vector<StyleRule>, std::string> read_style_sheets(
    const SvgDom& dom, std::span<const std::string_view> extra_properties, std::string_view label,
    CssWarnings& warnings);

std::string strip_css_comments(std::string_view text);
struct ImportantSplit {
  std::string_view value;
  bool important = false;
};
ImportantSplit split_important(std::string_view value);
std::string read_at_rule_name(std::string_view after_at);
void push_css_warning(CssWarnings& warnings, std::string text);
std::string_view selector_excerpt(std::string_view selector);

bool is_tracked_property(std::string_view name, std::span<const std::string_view> extra_properties);

}  // namespace tessaphon::svg
