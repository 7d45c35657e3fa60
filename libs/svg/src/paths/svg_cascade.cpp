#include "tessaphon/svg/svg_cascade.hpp"

#include <tuple>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::svg {
namespace {

struct Winner {
  std::string value;
  bool important = false;
  Specificity specificity;
  std::uint64_t order = 0;
  auto rank() const {
    return std::tuple(important, specificity.ids, specificity.classes, specificity.types, order);
  }
};

}  // namespace

ElementStyle compute_element_style(const ElementStyle& base, const SvgDom& dom,
                                   std::uint32_t element, std::span<const StyleRule> rules,
                                   std::span<const std::string_view> extra_properties,
                                   std::uint64_t& step_count) {
  ElementStyle style = base;
  style.erase("display");
  const xml::XmlElement& node = *dom.elements[element].element;
  auto take_attribute = [&](std::string_view property) {
    if (const std::string* value = find_attribute(node, property))
      style[std::string(property)] = std::string(base::trim_unicode_whitespace(*value));
  };
  for (std::string_view property : kTrackedProperties) take_attribute(property);
  for (std::string_view property : extra_properties) take_attribute(property);

  std::map<std::string, Winner> winners;
  for (const StyleRule& rule : rules) {
    for (const Selector& selector : rule.selectors) {
      if (!selector_matches(selector, dom, element, step_count)) continue;
      for (const auto& [name, value] : rule.declarations) {
        Winner offer{value, rule.important.contains(name), selector.specificity, rule.order};
        auto [at, inserted] = winners.try_emplace(name, offer);
        if (!inserted && offer.rank() >= at->second.rank()) at->second = std::move(offer);
      }
    }
  }
  std::map<std::string, bool> important_rules;
  for (const auto& [name, winner] : winners) {
    style[name] = winner.value;
    if (winner.important) important_rules[name] = true;
  }

  const std::string* inline_style = find_attribute(node, "style");
  if (inline_style == nullptr) return style;
  std::map<std::string, ImportantSplit> inline_declarations;
  const std::string_view text = *inline_style;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i != text.size() && text[i] != ';') continue;
    const std::string_view piece = text.substr(start, i - start);
    start = i + 1;
    const auto colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name = base::ascii_lower(base::trim_unicode_whitespace(piece.substr(0, colon)));
    if (!is_tracked_property(name, extra_properties)) continue;
    const ImportantSplit split = split_important(piece.substr(colon + 1));
    auto [at, inserted] = inline_declarations.try_emplace(std::move(name), split);
    if (!inserted && !(at->second.important && !split.important)) at->second = split;
  }
  for (const auto& [name, declaration] : inline_declarations) {
    if (!declaration.important && important_rules.contains(name)) continue;
    style[name] = std::string(base::trim_unicode_whitespace(declaration.value));
  }
  return style;
}

}  // namespace tessaphon::svg
