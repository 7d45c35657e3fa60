#include "tessaphon/svg/svg_style_sheet.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::svg {
namespace {

constexpr std::string_view kListedAtRules[] = {"page",      "charset",       "font-face",
                                               "keyframes", "namespace",     "counter-style",
                                               "-webkit-keyframes"};

bool qualifies_for_screen(const xml::XmlElement& element) {
  const std::string* media = find_attribute(element, "media");
  if (media == nullptr) return true;
  const std::string_view value = base::trim_unicode_whitespace(*media);
  return value.empty() || value == "screen" || value == "all";
}

bool is_combining_mark(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
         (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
         (cp >= 0xFE20 && cp <= 0xFE2F);
}

bool is_printable(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
  if (cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
      (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xE000 && cp <= 0xF8FF) ||
      (cp >= 0xFFF0 && cp <= 0xFFFF))
    return false;
  return true;
}

// The excerpt between double quotes, with quotes, backslashes and unprintable characters escaped.
std::string quoted_excerpt(std::string_view selector) {
  const std::string_view excerpt = selector_excerpt(selector);
  std::string out = "\"";
  for (std::size_t i = 0; i < excerpt.size();) {
    const std::size_t start = i;
    const char32_t cp = base::decode_utf8(excerpt, i);
    switch (cp) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\t': out += "\\t"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (!is_printable(cp) || is_combining_mark(cp))
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
        else
          out += excerpt.substr(start, i - start);
    }
  }
  out += '"';
  return out;
}

struct Block {
  std::map<std::string, std::string> declarations;
  std::set<std::string> important;
};

std::expected<Block, std::string> read_declarations(std::string_view text,
                                                    std::span<const std::string_view> extra) {
  Block block;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i != text.size() && text[i] != ';') continue;
    const std::string_view piece = text.substr(start, i - start);
    start = i + 1;
    const auto colon = piece.find(':');
    if (colon == std::string_view::npos) {
      if (base::trim_unicode_whitespace(piece).empty()) continue;
      return std::unexpected(std::string("malformed CSS declaration"));
    }
    const std::string name = base::ascii_lower(base::trim_unicode_whitespace(piece.substr(0, colon)));
    if (!is_tracked_property(name, extra)) continue;
    if (block.declarations.size() >= kMaxRuleDeclarations)
      return std::unexpected(std::string("CSS rule has too many declarations"));
    const ImportantSplit split = split_important(piece.substr(colon + 1));
    const std::string value(base::trim_unicode_whitespace(split.value));
    if (block.important.contains(name) && !split.important) continue;
    block.declarations[name] = value;
    if (split.important) block.important.insert(name);
  }
  return block;
}

// Reads one sheet's statements into `rules`, or only counts them in `count` when `rules` is null;
// the message of the first error, if any.
std::expected<void, std::string> read_sheet(std::string_view sheet,
                                            std::span<const std::string_view> extra,
                                            std::vector<StyleRule>* rules, std::size_t& count,
                                            CssWarnings& warnings) {
  const std::string stripped = strip_css_comments(sheet);
  std::string_view rest = stripped;
  for (;;) {
    while (!rest.empty()) {
      std::size_t next = 0;
      const char32_t cp = base::decode_utf8(rest, next);
      if (!base::is_unicode_whitespace(cp)) break;
      rest.remove_prefix(next);
    }
    if (rest.empty()) return {};
    if (rest.front() == '@') {
      std::string name = read_at_rule_name(rest.substr(1));
      const bool listed = std::ranges::find(kListedAtRules, name) != std::end(kListedAtRules);
      const auto brace = rest.find('{');
      const auto semi = rest.find(';');
      if (brace != std::string_view::npos && (semi == std::string_view::npos || brace < semi)) {
        std::size_t depth = 0;
        std::size_t end = std::string_view::npos;
        for (std::size_t i = brace; i < rest.size(); ++i) {
          if (rest[i] == '{') ++depth;
          if (rest[i] == '}' && --depth == 0) {
            end = i;
            break;
          }
        }
        if (end == std::string_view::npos) return std::unexpected(std::string("malformed CSS at-rule"));
        if (!listed)
          push_css_warning(warnings, "CSS @" + name + " block ignored; its rules are not applied");
        rest.remove_prefix(end + 1);
      } else if (semi != std::string_view::npos) {
        if (!listed)
          push_css_warning(warnings,
                           "CSS @" + name + " ignored (external stylesheets are not loaded)");
        rest.remove_prefix(semi + 1);
      } else {
        return std::unexpected(std::string("malformed CSS at-rule"));
      }
      continue;
    }
    const auto open = rest.find('{');
    const auto close = rest.find('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
      return std::unexpected(std::string("malformed CSS rule"));
    const std::string_view selector_text = base::trim_unicode_whitespace(rest.substr(0, open));
    const std::string_view block_text = rest.substr(open + 1, close - open - 1);
    rest.remove_prefix(close + 1);
    if (selector_text.empty()) continue;
    auto block = read_declarations(strip_css_comments(block_text), extra);
    if (!block) return std::unexpected(block.error());
    const std::vector<std::string_view> members = split_selector_list(selector_text);
    for (std::size_t m = 0; m < members.size(); ++m) {
      auto selector = parse_selector(members[m]);
      if (!selector) {
        push_css_warning(warnings, "unsupported CSS selector " + quoted_excerpt(members[m]) +
                                       "; its rule is not applied");
        continue;
      }
      if (++count > kMaxStyleRules) return std::unexpected(std::string("CSS exceeds the 10,000-rule limit"));
      if (rules == nullptr) continue;
      StyleRule rule;
      rule.selectors.push_back(std::move(*selector));
      // The block's last selector takes the declarations over; the others get copies.
      if (m + 1 == members.size()) {
        rule.declarations = std::move(block->declarations);
        rule.important = std::move(block->important);
      } else {
        rule.declarations = block->declarations;
        rule.important = block->important;
      }
      rule.order = rules->size();
      rules->push_back(std::move(rule));
    }
  }
}

}  // namespace

bool is_tracked_property(std::string_view name, std::span<const std::string_view> extra) {
  return std::ranges::find(kTrackedProperties, name) != std::end(kTrackedProperties) ||
         std::ranges::find(extra, name) != extra.end();
}

std::string strip_css_comments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const auto open = text.find("/*", pos);
    if (open == std::string_view::npos) {
      out += text.substr(pos);
      return out;
    }
    out += text.substr(pos, open - pos);
    const auto close = text.find("*/", open + 2);
    if (close == std::string_view::npos) return out;
    pos = close + 2;
  }
}

ImportantSplit split_important(std::string_view value) {
  value = base::trim_unicode_whitespace(value);
  constexpr std::string_view kMarker = "!important";
  if (value.size() >= kMarker.size() &&
      base::ascii_lower(value.substr(value.size() - kMarker.size())) == kMarker)
    return {value.substr(0, value.size() - kMarker.size()), true};
  return {value, false};
}

std::string read_at_rule_name(std::string_view after_at) {
  std::string name;
  for (const char c : after_at) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!allowed || name.size() == 64) break;
    name += c;
  }
  return base::ascii_lower(name);
}

void push_css_warning(CssWarnings& warnings, std::string text) {
  if (std::ranges::find(warnings.texts, text) != warnings.texts.end()) return;
  if (warnings.texts.size() < kMaxCssWarnings) {
    warnings.texts.push_back(std::move(text));
  } else if (warnings.overflow != std::numeric_limits<std::uint64_t>::max()) {
    ++warnings.overflow;
  }
}

std::string_view selector_excerpt(std::string_view selector) {
  std::size_t pos = 0;
  for (int count = 0; count < 64 && pos < selector.size(); ++count) base::decode_utf8(selector, pos);
  return selector.substr(0, pos);
}

std::expected<std::vector<StyleRule>, std::string> read_style_sheets(
    const SvgDom& dom, std::span<const std::string_view> extra_properties, std::string_view label,
    CssWarnings& warnings) {
  const auto fail = [&](const std::string& message) {
    return std::unexpected(std::string(label) + ": " + message);
  };
  auto read_all = [&](std::vector<StyleRule>* rules, std::size_t& count,
                      CssWarnings& sink) -> std::expected<void, std::string> {
    for (const DomElement& node : dom.elements) {
      if (node.local_name != "style" || !qualifies_for_screen(*node.element)) continue;
      const std::string* sheet = first_child_text(*node.element);
      if (sheet == nullptr) continue;
      if (sheet->size() > kMaxStyleSheetBytes)
        return std::unexpected(std::string("CSS stylesheet exceeds the 1 MiB limit"));
      if (auto read = read_sheet(*sheet, extra_properties, rules, count, sink); !read) return read;
    }
    return {};
  };
  // Every rule needs a block or a comma of its own. Sheets that could hold more rules than the
  // limit are counted first without being kept, so that a flood of rules is refused before it
  // fills memory, and a sheet within it is read into exactly the room it needs.
  std::size_t bound = 0;
  for (const DomElement& node : dom.elements)
    if (const std::string* sheet = node.local_name == "style" ? first_child_text(*node.element) : nullptr)
      bound += static_cast<std::size_t>(std::ranges::count(*sheet, '{') + std::ranges::count(*sheet, ','));
  std::vector<StyleRule> rules;
  std::size_t count = 0;
  if (bound > kMaxStyleRules) {
    CssWarnings unused;
    if (auto counted = read_all(nullptr, count, unused); !counted) return fail(counted.error());
    rules.reserve(count);
    count = 0;
  }
  if (auto read = read_all(&rules, count, warnings); !read) return fail(read.error());
  if (warnings.overflow != 0)
    warnings.texts.push_back(fmt::format("\u2026and {} more CSS warnings", warnings.overflow));
  return rules;
}

}  // namespace tessaphon::svg
