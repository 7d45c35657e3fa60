#pragma once
// The small selector language of SVG style sheets: compounds of type, id, classes, attribute
// tests and a few structural pseudo-classes, joined by the four combinators, matched without
// backtracking under a step budget shared by the whole document.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/svg/svg_dom.hpp"

namespace tessaphon::svg {

inline constexpr std::uint64_t kSelectorStepBudget = 5000000;

struct AttributeTest {
  std::string name;
  char op = '=';  // = ~ | ^ $ *; a presence test stores '='
  std::optional<std::string> value;
  friend bool operator==(const AttributeTest&, const AttributeTest&) = default;
};

struct CompoundSelector {
  std::vector<std::string> classes;
  std::vector<AttributeTest> attribute_tests;
  std::vector<CompoundSelector> negations;  // never nested further
  std::optional<std::string> type_name;     // "*" means any element
  std::optional<std::string> id;
  bool first_child = false;
  bool last_child = false;
  bool root = false;
  friend bool operator==(const CompoundSelector&, const CompoundSelector&) = default;
};

struct Specificity {
  std::uint32_t ids = 0;
  std::uint32_t classes = 0;  // classes, attribute tests and structural pseudo-classes
  std::uint32_t types = 0;
  friend auto operator<=>(const Specificity&, const Specificity&) = default;
};

struct Selector {
  std::vector<CompoundSelector> compounds;
  std::vector<char32_t> combinators;  // ' ', '>', '+', '~'; one fewer than compounds
  Specificity specificity;
  friend bool operator==(const Selector&, const Selector&) = default;
};

// Nothing means the selector lies outside the language.
std::optional<Selector> parse_selector(std::string_view text);
std::optional<CompoundSelector> parse_compound_selector(std::string_view text);
Specificity compound_specificity(const CompoundSelector& compound);

bool compound_matches(const CompoundSelector& compound, const SvgDom& dom, std::uint32_t element);
// Each candidate of a combinator walk costs one step of `step_count`; past the budget no
// candidate is tested any more.
bool selector_matches(const Selector& selector, const SvgDom& dom, std::uint32_t element,
                      std::uint64_t& step_count);

// A selector list cut at the commas outside brackets and parentheses, each member trimmed.
std::vector<std::string_view> split_selector_list(std::string_view text);

}  // namespace tessaphon::svg
