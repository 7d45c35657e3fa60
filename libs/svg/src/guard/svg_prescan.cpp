#include "tessaphon/svg/svg_prescan.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::svg {
namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kMaxEntityName = 256;
constexpr std::uint64_t kMaxEntityNesting = 16;

std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) { return a > kSaturated - b ? kSaturated : a + b; }
std::uint64_t mul_sat(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > kSaturated / a) return kSaturated;
  return a * b;
}

bool at(std::string_view text, std::size_t pos, std::string_view what) {
  return text.substr(pos).starts_with(what);
}

bool is_quote(char c) { return c == '"' || c == '\''; }

bool is_simple_declaration(std::string_view text, std::size_t pos) {
  return at(text, pos, "<!ELEMENT") || at(text, pos, "<!ATTLIST") || at(text, pos, "<!NOTATION");
}

// Position just after `term` found at or after `from`, or npos.
std::size_t after(std::string_view text, std::string_view term, std::size_t from) {
  const auto found = text.find(term, from);
  return found == std::string_view::npos ? std::string_view::npos : found + term.size();
}

std::size_t after_or_end(std::string_view text, std::string_view term, std::size_t from) {
  const auto found = after(text, term, from);
  return found == std::string_view::npos ? text.size() : found;
}

// The white space length of the character at `pos`, 0 when it is none.
std::size_t white_space_at(std::string_view text, std::size_t pos) {
  std::size_t next = pos;
  const char32_t cp = base::decode_utf8(text, next);
  return base::is_unicode_whitespace(cp) ? next - pos : 0;
}

std::size_t skip_white_space(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const std::size_t width = white_space_at(text, pos);
    if (width == 0) break;
    pos += width;
  }
  return pos;
}

std::size_t ceil_char_boundary(std::string_view text, std::size_t pos) {
  while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  return pos;
}

// Walks a start or end tag from `pos` to just after its closing ">" outside quoted values;
// `quoted` counts the values opened on the way. `closed` is false when the text ends first.
struct TagWalk {
  std::size_t end = 0;
  std::uint64_t quoted = 0;
  bool closed = false;
};

TagWalk walk_tag(std::string_view text, std::size_t pos) {
  TagWalk walk;
  while (pos < text.size()) {
    const char c = text[pos];
    if (is_quote(c)) {
      ++walk.quoted;
      const auto close = text.find(c, pos + 1);
      if (close == std::string_view::npos) {
        walk.end = text.size();
        return walk;
      }
      pos = close + 1;
      continue;
    }
    if (c == '>') {
      walk.end = pos + 1;
      walk.closed = true;
      return walk;
    }
    ++pos;
  }
  walk.end = text.size();
  return walk;
}

std::uint64_t entity_size(std::string_view name, const EntityTable& table,
                          std::unordered_map<std::string_view, std::uint64_t>& memo,
                          std::uint64_t nesting) {
  if (auto hit = memo.find(name); hit != memo.end()) return hit->second;
  const auto declared = table.find(name);
  if (declared == table.end()) return 0;
  if (nesting >= kMaxEntityNesting) return kSaturated;
  std::uint64_t largest = 0;
  for (std::string_view replacement : declared->second) {
    std::uint64_t size = replacement.size();
    std::size_t from = 0;
    while (size != kSaturated) {
      const auto ref = next_entity_reference(replacement, from);
      if (!ref) break;
      size = add_sat(size, entity_size(*ref, table, memo, nesting + 1));
    }
    largest = std::max(largest, size);
  }
  memo[name] = largest;
  return largest;
}

std::string xml_error_message(const xml::XmlReadError& error) {
  using xml::XmlReadErrorKind;
  switch (error.kind) {
    case XmlReadErrorKind::InputTooLarge:
      return fmt::format("the text is longer than {} bytes", error.limit);
    case XmlReadErrorKind::TooDeep:
      return fmt::format("elements are nested more than {} deep", error.limit);
    case XmlReadErrorKind::TooManyNodes:
      return fmt::format("the document has more than {} nodes", error.limit);
    case XmlReadErrorKind::TooManyElements:
      return fmt::format("the document has more than {} elements", error.limit);
    case XmlReadErrorKind::TooManyAttributes:
    case XmlReadErrorKind::TooManyAttributesInTotal:
      return fmt::format("an element has more than {} attributes", error.limit);
    case XmlReadErrorKind::DoctypeForbidden:
      return "a document type declaration is not allowed";
    case XmlReadErrorKind::EntityForbidden:
      return fmt::format("the entity reference &{}; at byte {} is not allowed", error.text,
                         error.position);
    case XmlReadErrorKind::InvalidUtf8:
      return fmt::format("the text is not valid UTF-8 at byte {}", error.position);
    case XmlReadErrorKind::Malformed:
      return fmt::format("{} at byte {}", error.text, error.position);
    case XmlReadErrorKind::NoRootElement:
      return "the document has no root element";
  }
  return "unreadable XML";
}

}  // namespace

std::size_t markup_declaration_end(std::string_view text, std::size_t pos) {
  if (is_simple_declaration(text, pos)) return after_or_end(text, ">", pos);
  for (std::size_t p = pos + 2; p < text.size(); ++p) {
    const char c = text[p];
    if (is_quote(c)) {
      const auto close = text.find(c, p + 1);
      if (close == std::string_view::npos) return text.size();
      p = close;
    } else if (c == '>' || c == '[') {
      return p + 1;
    }
  }
  return text.size();
}

std::size_t internal_subset_end(std::string_view text, std::size_t pos) {
  std::size_t p = pos;
  while (p < text.size()) {
    const char c = text[p];
    if (is_quote(c)) {
      const auto close = text.find(c, p + 1);
      if (close == std::string_view::npos) return text.size();
      p = close + 1;
    } else if (c == '<' && is_simple_declaration(text, p)) {
      p = after_or_end(text, ">", p);
    } else if (c == '<' && at(text, p, "<!--")) {
      p = after_or_end(text, "-->", p + 4);
    } else if (c == '<' && at(text, p, "<?")) {
      p = after_or_end(text, "?>", p + 2);
    } else if (c == ']') {
      return p + 1;
    } else {
      ++p;
    }
  }
  return text.size();
}

EntityTable scan_entity_declarations(std::string_view text) {
  EntityTable table;
  std::size_t skip_until = 0;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t p = text.find('<', pos);
    if (p == std::string_view::npos) break;
    pos = p + 1;
    if (p >= skip_until) {
      if (at(text, p, "<!--")) {
        const auto end = after(text, "-->", p + 4);
        if (end == std::string_view::npos) break;
        pos = end;
        continue;
      }
      if (at(text, p, "<![CDATA[")) {
        const auto end = after(text, "]]>", p + 9);
        if (end == std::string_view::npos) break;
        pos = end;
        continue;
      }
      if (at(text, p, "<!")) {
        skip_until = markup_declaration_end(text, p);
      } else if (at(text, p, "<?")) {
        skip_until = after_or_end(text, "?>", p + 2);
      }
    }
    if (!at(text, p, "<!ENTITY")) continue;
    const std::string_view rest = text.substr(skip_white_space(text, p + 8));
    if (rest.empty() || rest.front() == '%') continue;
    const std::string_view window = rest.substr(0, base::floor_char_boundary(rest, kMaxEntityName + 1));
    std::size_t name_end = std::string_view::npos;
    for (std::size_t i = 0; i < window.size();) {
      const std::size_t width = white_space_at(window, i);
      if (width != 0) {
        name_end = i;
        break;
      }
      std::size_t next = i;
      base::decode_utf8(window, next);
      i = next;
    }
    if (name_end == std::string_view::npos) {
      if (rest.size() > kMaxEntityName) {
        table[rest.substr(0, ceil_char_boundary(rest, kMaxEntityName + 1))].push_back({});
      }
      continue;
    }
    const std::size_t open = skip_white_space(rest, name_end);
    if (open >= rest.size() || !is_quote(rest[open])) continue;
    const auto close = rest.find(rest[open], open + 1);
    if (close == std::string_view::npos) continue;
    table[rest.substr(0, name_end)].push_back(rest.substr(open + 1, close - open - 1));
  }
  return table;
}

bool entity_holds_markup(std::string_view text) {
  for (const auto& [name, replacements] : scan_entity_declarations(text))
    for (std::string_view replacement : replacements)
      if (replacement.find('<') != std::string_view::npos) return true;
  return false;
}

std::optional<std::string_view> next_entity_reference(std::string_view text, std::size_t& from) {
  while (from < text.size()) {
    const auto amp = text.find('&', from);
    if (amp == std::string_view::npos) {
      from = text.size();
      return std::nullopt;
    }
    from = amp + 1;
    const auto semi = text.substr(amp + 1, kMaxEntityName + 1).find(';');
    if (semi == std::string_view::npos || semi == 0) continue;
    const std::string_view name = text.substr(amp + 1, semi);
    if (name.front() == '#') continue;
    bool has_space = false;
    for (std::size_t i = 0; i < name.size() && !has_space;) {
      if (white_space_at(name, i) != 0) has_space = true;
      std::size_t next = i;
      base::decode_utf8(name, next);
      i = next;
    }
    if (has_space) continue;
    from = amp + 1 + semi + 1;
    return name;
  }
  return std::nullopt;
}

bool entity_expansion_exceeds(std::string_view text, std::uint64_t bound) {
  const EntityTable table = scan_entity_declarations(text);
  for (const auto& [name, replacements] : table)
    if (name.size() > kMaxEntityName) return true;
  std::unordered_map<std::string_view, std::uint64_t> memo;
  std::uint64_t total = 0;
  std::size_t from = 0;
  while (const auto ref = next_entity_reference(text, from)) {
    total = add_sat(total, entity_size(*ref, table, memo, 0));
    if (total > bound) return true;
  }
  return false;
}

bool attribute_cost_exceeds(std::string_view text, std::uint64_t per_tag, std::uint64_t total_bound) {
  std::uint64_t total = 0;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t p = text.find('<', pos);
    if (p == std::string_view::npos) return false;
    std::uint64_t n = 0;
    if (at(text, p, "<!--") || at(text, p, "<![CDATA[")) {
      const bool comment = at(text, p, "<!--");
      const auto end = after(text, comment ? "-->" : "]]>", p + (comment ? 4 : 9));
      if (end == std::string_view::npos) return false;
      pos = end;
      continue;
    }
    if (at(text, p, "<!DOCTYPE")) {
      std::size_t end = markup_declaration_end(text, p);
      if (end > 0 && text[end - 1] == '[') end = after_or_end(text, ">", internal_subset_end(text, end));
      const auto quotes = std::count_if(text.begin() + static_cast<std::ptrdiff_t>(p),
                                        text.begin() + static_cast<std::ptrdiff_t>(end), is_quote);
      n = static_cast<std::uint64_t>(quotes) / 2;
      pos = end;
    } else if (at(text, p, "<?") || at(text, p, "<!") || at(text, p, "</")) {
      pos = after_or_end(text, ">", p + 1);
      continue;
    } else {
      const TagWalk walk = walk_tag(text, p + 1);
      n = walk.quoted;
      pos = walk.end;
    }
    if (n > per_tag) return true;
    total = add_sat(total, mul_sat(n, n));
    if (total > total_bound) return true;
  }
}

bool nesting_score_exceeds(std::string_view text, std::uint64_t bound) {
  std::uint64_t declared_depth = 0, declared_max = 0, document_depth = 0, document_max = 0;
  std::size_t subset_end = 0;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t p = text.find('<', pos);
    if (p == std::string_view::npos) return false;
    const bool in_subset = p < subset_end;
    if (at(text, p, "<!--")) {
      pos = after_or_end(text, "-->", p + 4);
    } else if (at(text, p, "<![CDATA[")) {
      pos = after_or_end(text, "]]>", p + 9);
    } else if (at(text, p, "<?")) {
      pos = after_or_end(text, "?>", p + 2);
    } else if (at(text, p, "<!DOCTYPE")) {
      const std::size_t head_end = markup_declaration_end(text, p);
      subset_end = head_end > 0 && text[head_end - 1] == '[' ? internal_subset_end(text, head_end)
                                                             : head_end;
      pos = p + 2;
    } else if (at(text, p, "<!")) {
      pos = p + 2;
    } else if (at(text, p, "</")) {
      std::uint64_t& depth = in_subset ? declared_depth : document_depth;
      if (depth > 0) --depth;
      pos = walk_tag(text, p + 2).end;
    } else if (in_subset) {
      const auto gt = text.find('>', p + 1);
      declared_max = std::max(declared_max, declared_depth + 1);
      if (gt == std::string_view::npos) {
        ++declared_depth;
        pos = text.size();
      } else {
        if (text[gt - 1] != '/') ++declared_depth;
        pos = gt + 1;
      }
    } else {
      const TagWalk walk = walk_tag(text, p + 1);
      document_max = std::max(document_max, document_depth + 1);
      if (!walk.closed || text[walk.end - 2] != '/') ++document_depth;
      pos = walk.end;
    }
    if (add_sat(mul_sat(10, declared_max), document_max) > bound) return true;
  }
}

std::expected<xml::XmlElement, SvgLoadError> prescan_and_parse(std::string_view text,
                                                               const SvgLimits& limits) {
  if (text.size() > limits.max_bytes)
    return std::unexpected(SvgLoadError{SvgDecodeError{SvgTooLarge{limits.max_bytes}}});
  if (limits.check_entity_markup && entity_holds_markup(text))
    return std::unexpected(SvgLoadError{SvgEntityMarkup{}});
  if (entity_expansion_exceeds(text, limits.max_entity_text))
    return std::unexpected(SvgLoadError{SvgEntityExpansion{}});
  if (attribute_cost_exceeds(text, limits.max_element_attributes, limits.max_attribute_cost))
    return std::unexpected(SvgLoadError{SvgTooManyAttributes{limits.max_element_attributes}});
  if (nesting_score_exceeds(text, limits.max_text_depth))
    return std::unexpected(SvgLoadError{SvgTooDeep{limits.max_text_depth}});
  xml::XmlReadOptions options;
  options.max_input_bytes = xml::kXmlUnlimited;
  options.max_depth = xml::kXmlUnlimited;
  options.max_nodes = limits.xml_node_limit;
  options.max_attributes_per_element = xml::kXmlUnlimited;
  options.max_attributes_total = xml::kXmlUnlimited;
  options.keep_cdata = true;
  options.keep_comments = true;
  options.entity_policy = xml::EntityPolicy::Reject;
  options.doctype_policy = limits.allow_dtd ? xml::DoctypePolicy::Ignore : xml::DoctypePolicy::Reject;
  auto root = xml::read_xml_document(options, text);
  if (!root) return std::unexpected(SvgLoadError{SvgInvalidXml{xml_error_message(root.error())}});
  return std::move(*root);
}

}  // namespace tessaphon::svg
