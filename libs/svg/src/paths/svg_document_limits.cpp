#include "tessaphon/svg/svg_document_limits.hpp"

#include <algorithm>
#include <unordered_map>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/svg/svg_cascade.hpp"
#include "tessaphon/svg/svg_style_sheet.hpp"

namespace tessaphon::svg {
namespace {

using IdIndex = std::unordered_map<std::string_view, std::uint32_t>;

IdIndex build_id_index(const SvgDom& dom) {
  IdIndex index;
  for (std::uint32_t i = 0; i < dom.elements.size(); ++i)
    for (const auto& attribute : dom.elements[i].element->attributes)
      if (!is_namespace_declaration(attribute.name) && local_part(attribute.name) == "id")
        index.try_emplace(attribute.value, i);
  return index;
}

bool is_paint_property(std::string_view name) {
  return name == "fill" || name == "stroke" || name == "marker" || name == "marker-start" ||
         name == "marker-mid" || name == "marker-end";
}

std::expected<void, std::string> judge_style_sheets(const SvgDom& dom,
                                                    std::vector<StyleRule>& rules) {
  CssWarnings warnings;
  auto read = read_style_sheets(dom, kMarkerProperties, "", warnings);
  bool style_has_url = false;
  for (const DomElement& node : dom.elements) {
    if (node.local_name != "style") continue;
    if (const std::string* text = first_child_text(*node.element);
        text != nullptr && text->find("url(") != std::string::npos)
      style_has_url = true;
  }
  if (!read) {
    std::string_view message = read.error();
    while (message.starts_with(": ")) message.remove_prefix(2);
    if (style_has_url) return std::unexpected(std::string(message));
    rules.clear();
    return {};
  }
  rules = std::move(*read);
  if (!style_has_url) return {};
  if (!warnings.texts.empty()) return std::unexpected(warnings.texts.front());
  for (const DomElement& node : dom.elements) {
    if (node.local_name != "style") continue;
    if (const std::string* media = find_attribute(*node.element, "media")) {
      const std::string_view value = base::trim_unicode_whitespace(*media);
      if (!value.empty() && value != "all" && value != "screen")
        return std::unexpected(std::string("a style sheet for another medium names elements"));
    }
  }
  return {};
}

}  // namespace

std::vector<std::string_view> url_reference_ids(std::string_view value) {
  std::vector<std::string_view> ids;
  std::size_t pos = value.find("url(");
  while (pos != std::string_view::npos) {
    const std::size_t start = pos + 4;
    pos = value.find("url(", start);
    std::string_view piece = value.substr(start, pos == std::string_view::npos ? std::string_view::npos
                                                                                : pos - start);
    while (!piece.empty()) {
      std::size_t next = 0;
      if (!base::is_unicode_whitespace(base::decode_utf8(piece, next))) break;
      piece.remove_prefix(next);
    }
    while (!piece.empty() && (piece.front() == '"' || piece.front() == '\'')) piece.remove_prefix(1);
    if (piece.empty() || piece.front() != '#') continue;
    piece.remove_prefix(1);
    const auto end = piece.find_first_of("\"')");
    const std::string_view id = base::trim_unicode_whitespace(piece.substr(0, end));
    if (!id.empty()) ids.push_back(id);
  }
  return ids;
}

std::expected<DocumentDepth, std::string> check_document_limits(const SvgDom& dom,
                                                                std::uint64_t max_tree_depth) {
  const IdIndex ids = build_id_index(dom);
  std::vector<StyleRule> rules;
  if (auto judged = judge_style_sheets(dom, rules); !judged) return std::unexpected(judged.error());

  constexpr std::uint64_t kUnvisited = ~std::uint64_t{0};
  std::vector<std::uint64_t> depth(dom.elements.size(), kUnvisited);
  struct Entry {
    std::uint32_t element;
    bool finish;
    std::vector<ElementReference> references;
  };
  std::vector<Entry> stack{{0, false, {}}};
  std::uint64_t step_count = 0;
  const ElementStyle empty_base;
  while (!stack.empty()) {
    Entry entry = std::move(stack.back());
    stack.pop_back();
    const DomElement& node = dom.elements[entry.element];
    if (!entry.finish) {
      if (depth[entry.element] != kUnvisited) continue;
      depth[entry.element] = 0;
      std::vector<ElementReference> references;
      for (const auto& attribute : node.element->attributes) {
        if (is_namespace_declaration(attribute.name) || local_part(attribute.name) != "href")
          continue;
        const std::string_view value = base::trim_unicode_whitespace(attribute.value);
        if (!value.starts_with('#') || ids.empty()) continue;
        if (auto hit = ids.find(value.substr(1)); hit != ids.end())
          references.push_back({hit->second, ReferenceKind::Plain});
      }
      const ElementStyle style = compute_element_style(empty_base, dom, entry.element, rules,
                                                       kMarkerProperties, step_count);
      for (const auto& [name, value] : style) {
        const ReferenceKind kind = is_paint_property(name) ? ReferenceKind::Paint : ReferenceKind::Plain;
        for (std::string_view id : url_reference_ids(value))
          if (auto hit = ids.find(id); hit != ids.end()) references.push_back({hit->second, kind});
      }
      if (step_count > kSelectorStepBudget)
        return std::unexpected(std::string("the style sheet is too large for this many elements"));
      std::vector<std::uint32_t> targets;
      for (const auto& reference : references) targets.push_back(reference.target);
      stack.push_back({entry.element, true, std::move(references)});
      // Pushed in reverse so that children are visited first and in document order.
      for (auto it = targets.rbegin(); it != targets.rend(); ++it) stack.push_back({*it, false, {}});
      for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
        stack.push_back({*it, false, {}});
      continue;
    }
    auto known = [&](std::uint32_t target) { return depth[target] == kUnvisited ? 0 : depth[target]; };
    std::uint64_t children = 0;
    for (std::uint32_t child : node.children) children = std::max(children, known(child));
    std::uint64_t plain = 0, paint = 0;
    for (const auto& reference : entry.references) {
      auto& slot = reference.kind == ReferenceKind::Paint ? paint : plain;
      slot = std::max(slot, known(reference.target));
    }
    const std::uint64_t own = std::max(children, plain) + paint + 1;
    if (own > max_tree_depth) return DocumentDepth{false, 0};
    depth[entry.element] = own;
  }
  return DocumentDepth{true, depth[0]};
}

}  // namespace tessaphon::svg
