#include "tessaphon/svg/svg_selector.hpp"

#include <limits>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::svg {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_' || c == '-'; }
bool is_ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Whether `wanted` is one of the white-space separated tokens of `text`; found in place, since
// selector matching asks this at every step.
bool has_ascii_token(std::string_view text, std::string_view wanted) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_ascii_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_ascii_space(text[i])) ++i;
    if (i > start && text.substr(start, i - start) == wanted) return true;
  }
  return false;
}

std::string_view strip_quotes(std::string_view text) {
  while (!text.empty() && (text.front() == '"' || text.front() == '\'')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '"' || text.back() == '\'')) text.remove_suffix(1);
  return text;
}

std::optional<CompoundSelector> parse_compound(std::string_view text, bool allow_not) {
  CompoundSelector compound;
  std::size_t i = 0;
  if (!text.empty() && (is_ascii_letter(text[0]) || text[0] == '*' || text[0] == '_')) {
    while (i < text.size() && (is_name_char(text[i]) || text[i] == '*')) ++i;
    compound.type_name = std::string(text.substr(0, i));
  }
  auto read_name = [&] {
    const std::size_t start = i;
    while (i < text.size() && is_name_char(text[i])) ++i;
    return text.substr(start, i - start);
  };
  while (i < text.size()) {
    const char c = text[i++];
    if (c == '#' || c == '.') {
      const std::string_view name = read_name();
      if (name.empty()) return std::nullopt;
      if (c == '#') {
        if (compound.id) return std::nullopt;
        compound.id = std::string(name);
      } else {
        compound.classes.emplace_back(name);
      }
    } else if (c == ':') {
      const std::string pseudo = base::ascii_lower(read_name());
      if (pseudo == "first-child") {
        compound.first_child = true;
      } else if (pseudo == "last-child") {
        compound.last_child = true;
      } else if (pseudo == "root") {
        compound.root = true;
      } else if (pseudo == "not" && allow_not) {
        if (i >= text.size() - 1 || text[i] != '(') return std::nullopt;
        const auto close = text.find(')', i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view argument = text.substr(i + 1, close - i - 1);
        if (base::ascii_lower(argument).find(":not") != std::string::npos) return std::nullopt;
        auto negation = parse_compound(base::trim_unicode_whitespace(argument), false);
        if (!negation) return std::nullopt;
        compound.negations.push_back(std::move(*negation));
        i = close + 1;
      } else {
        return std::nullopt;
      }
    } else if (c == '[') {
      const auto close = text.find(']', i);
      if (close == std::string_view::npos) return std::nullopt;
      const std::string_view body = text.substr(i, close - i);
      i = close + 1;
      AttributeTest test;
      if (const auto eq = body.find('='); eq != std::string_view::npos) {
        std::string_view name = body.substr(0, eq);
        while (!name.empty() && base::is_unicode_whitespace(static_cast<unsigned char>(name.back())))
          name.remove_suffix(1);
        if (!name.empty() && std::string_view("$*^|~").find(name.back()) != std::string_view::npos) {
          test.op = name.back();
          name.remove_suffix(1);
        }
        name = base::trim_unicode_whitespace(name);
        if (name.empty()) return std::nullopt;
        test.name = std::string(name);
        test.value = std::string(strip_quotes(base::trim_unicode_whitespace(body.substr(eq + 1))));
      } else {
        const std::string_view name = base::trim_unicode_whitespace(body);
        if (name.empty()) return std::nullopt;
        test.name = std::string(name);
      }
      compound.attribute_tests.push_back(std::move(test));
    } else {
      return std::nullopt;
    }
  }
  if (!compound.type_name && !compound.id && compound.classes.empty() &&
      compound.attribute_tests.empty() && compound.negations.empty() && !compound.first_child &&
      !compound.last_child && !compound.root)
    return std::nullopt;
  return compound;
}

bool attribute_test_passes(const AttributeTest& test, const xml::XmlElement& element) {
  const std::string* found = find_attribute(element, test.name);
  if (found == nullptr) return false;
  if (!test.value) return true;
  const std::string_view a = *found;
  const std::string_view v = *test.value;
  switch (test.op) {
    case '=': return a == v;
    case '~':
      return has_ascii_token(a, v);
    case '|': return a == v || (a.starts_with(v) && a.size() > v.size() && a[v.size()] == '-');
    case '^': return !v.empty() && a.starts_with(v);
    case '$': return !v.empty() && a.ends_with(v);
    case '*': return !v.empty() && a.find(v) != std::string_view::npos;
    default: return false;
  }
}

// One more step; false once the budget is spent, so the candidate is not tested.
bool take_step(std::uint64_t& step_count) {
  if (step_count != std::numeric_limits<std::uint64_t>::max()) ++step_count;
  return step_count <= kSelectorStepBudget;
}

}  // namespace

std::optional<CompoundSelector> parse_compound_selector(std::string_view text) {
  return parse_compound(text, true);
}

Specificity compound_specificity(const CompoundSelector& compound) {
  Specificity s;
  s.ids = compound.id ? 1 : 0;
  s.classes = static_cast<std::uint32_t>(compound.classes.size() + compound.attribute_tests.size()) +
              (compound.first_child ? 1 : 0) + (compound.last_child ? 1 : 0) + (compound.root ? 1 : 0);
  s.types = compound.type_name && *compound.type_name != "*" ? 1 : 0;
  for (const auto& negation : compound.negations) {
    const Specificity inner = compound_specificity(negation);
    s.ids += inner.ids;
    s.classes += inner.classes;
    s.types += inner.types;
  }
  return s;
}

std::optional<Selector> parse_selector(std::string_view text) {
  Selector selector;
  std::string current;
  int depth = 0;
  bool pending = false;
  auto flush = [&]() -> bool {
    auto compound = parse_compound_selector(current);
    if (!compound) return false;
    selector.compounds.push_back(std::move(*compound));
    current.clear();
    return true;
  };
  for (const char c : text) {
    if (c == '(' || c == '[') {
      ++depth;
      current += c;
    } else if (c == ')' || c == ']') {
      if (depth > 0) --depth;
      current += c;
    } else if (depth == 0 && is_ascii_space(c)) {
      if (!current.empty()) {
        if (!flush()) return std::nullopt;
        pending = true;
      }
    } else if (depth == 0 && (c == '>' || c == '+' || c == '~')) {
      if (!current.empty()) {
        if (!flush()) return std::nullopt;
      } else if (selector.compounds.empty() ||
                 selector.combinators.size() == selector.compounds.size()) {
        return std::nullopt;
      }
      selector.combinators.push_back(static_cast<char32_t>(c));
      pending = false;
    } else {
      if (pending) {
        selector.combinators.push_back(U' ');
        pending = false;
      }
      current += c;
    }
  }
  if (!current.empty() && !flush()) return std::nullopt;
  if (selector.compounds.empty() || selector.compounds.size() != selector.combinators.size() + 1)
    return std::nullopt;
  for (const auto& compound : selector.compounds) {
    const Specificity s = compound_specificity(compound);
    selector.specificity.ids += s.ids;
    selector.specificity.classes += s.classes;
    selector.specificity.types += s.types;
  }
  return selector;
}

bool compound_matches(const CompoundSelector& compound, const SvgDom& dom, std::uint32_t index) {
  const DomElement& node = dom.elements[index];
  const xml::XmlElement& element = *node.element;
  if (compound.type_name && *compound.type_name != "*" && node.local_name != *compound.type_name)
    return false;
  if (compound.id) {
    if (node.id == nullptr || *node.id != *compound.id) return false;
  }
  if (!compound.classes.empty()) {
    if (node.classes == nullptr) return false;
    for (const auto& wanted : compound.classes)
      if (!has_ascii_token(*node.classes, wanted)) return false;
  }
  if (compound.first_child && node.previous != kNoElement) return false;
  if (compound.last_child && node.next != kNoElement) return false;
  if (compound.root && node.parent != kNoElement) return false;
  for (const auto& negation : compound.negations)
    if (compound_matches(negation, dom, index)) return false;
  for (const auto& test : compound.attribute_tests)
    if (!attribute_test_passes(test, element)) return false;
  return true;
}

bool selector_matches(const Selector& selector, const SvgDom& dom, std::uint32_t element,
                      std::uint64_t& step_count) {
  if (!compound_matches(selector.compounds.back(), dom, element)) return false;
  std::uint32_t current = element;
  for (std::size_t i = selector.combinators.size(); i-- > 0;) {
    const CompoundSelector& wanted = selector.compounds[i];
    const char32_t combinator = selector.combinators[i];
    std::uint32_t found = kNoElement;
    if (combinator == U'>' || combinator == U'+') {
      const std::uint32_t candidate =
          combinator == U'>' ? dom.elements[current].parent : dom.elements[current].previous;
      if (candidate == kNoElement) return false;
      if (!take_step(step_count)) return false;
      if (compound_matches(wanted, dom, candidate)) found = candidate;
    } else if (combinator == U' ' || combinator == U'~') {
      std::uint32_t candidate =
          combinator == U' ' ? dom.elements[current].parent : dom.elements[current].previous;
      while (candidate != kNoElement) {
        const bool may_test = take_step(step_count);
        if (may_test && found == kNoElement && compound_matches(wanted, dom, candidate)) {
          found = candidate;
          break;
        }
        candidate = combinator == U' ' ? dom.elements[candidate].parent
                                       : dom.elements[candidate].previous;
      }
    }
    if (found == kNoElement) return false;
    current = found;
  }
  return true;
}

std::vector<std::string_view> split_selector_list(std::string_view text) {
  std::vector<std::string_view> members;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || (text[i] == ',' && depth == 0)) {
      members.push_back(base::trim_unicode_whitespace(text.substr(start, i - start)));
      start = i + 1;
    } else if (text[i] == '(' || text[i] == '[') {
      ++depth;
    } else if ((text[i] == ')' || text[i] == ']') && depth > 0) {
      --depth;
    }
  }
  return members;
}

}  // namespace tessaphon::svg
