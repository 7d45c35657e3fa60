#pragma once
// The values of the tracked properties on one element: presentation attributes, then matching
// rules by importance, specificity and order, then the element's style attribute.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/svg/svg_dom.hpp"
#include "tessaphon/svg/svg_style_sheet.hpp"

namespace tessaphon::svg {

using ElementStyle = std::map<std::string, std::string>;

ElementStyle compute_element_style(const ElementStyle& base, const SvgDom& dom,
                                   std::uint32_t element, std::span<const StyleRule> rules,
                                   std::span<const std::string_view> extra_properties,
                                   std::uint64_t& step_count);

}  // namespace tessaphon::svg
