#include "tessaphon/i18n/catalog_row.hpp"

#include <algorithm>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::i18n {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

std::vector<std::string_view> split_at(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

bool is_invisible(char32_t cp) {
  if (cp == U'\t') return false;
  return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F) || cp == 0xFEFF;
}

bool has_invisible_character(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (is_invisible(base::decode_utf8(line, pos))) return true;
  }
  return false;
}

bool same_placeholders(std::string_view a, std::string_view b) {
  return placeholder_names(a) == placeholder_names(b);
}

bool ends_with_ellipsis(std::string_view text) { return text.ends_with(kEllipsis); }

}  // namespace

std::expected<std::string, std::string> unescape_column(std::string_view column) {
  std::string out;
  out.reserve(column.size());
  for (std::size_t i = 0; i < column.size(); ++i) {
    if (column[i] != '\\') {
      out.push_back(column[i]);
      continue;
    }
    if (i + 1 == column.size()) return std::unexpected(std::string("trailing backslash"));
    const char next = column[++i];
    switch (next) {
      case '\\': out.push_back('\\'); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      default: {
        // Name the whole character after the backslash, not just its first byte.
        std::size_t pos = i;
        base::decode_utf8(column, pos);
        return std::unexpected("unknown escape \\" + std::string(column.substr(i, pos - i)));
      }
    }
  }
  return out;
}

std::vector<std::string> placeholder_names(std::string_view text) {
  std::vector<std::string> names;
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    names.emplace_back(text.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> check_plural_row(std::string_view source, std::string_view translation,
                                            std::size_t plural_form_count) {
  const auto sources = split_at(source, '|');
  if (sources.size() != 2) return std::string("plural source text must be one|other");
  if (sources[0].empty() || sources[1].empty() || !same_placeholders(sources[0], sources[1]))
    return std::string("plural source forms must be nonempty with the same placeholders");
  const auto forms = split_at(translation, '|');
  const bool any_empty =
      std::any_of(forms.begin(), forms.end(), [](std::string_view form) { return form.empty(); });
  if (forms.size() != plural_form_count || any_empty)
    return "expected " + std::to_string(plural_form_count) + " nonempty plural forms";
  for (const auto form : forms) {
    if (!same_placeholders(form, sources[1]))
      return std::string("plural form placeholders differ from the source text");
  }
  return std::nullopt;
}

std::optional<std::string> check_message_template(std::string_view text) {
  if (!compile_message_template(text, {}, false))
    return std::string("unmatchable message template");
  return std::nullopt;
}

std::optional<MessageTemplate> compile_message_template(std::string_view text,
                                                        std::vector<std::string> translations,
                                                        bool plural) {
  MessageTemplate result;
  std::string pending;
  auto flush_literal = [&] {
    if (pending.empty()) return;
    result.literal_len += pending.size();
    result.pieces.emplace_back(LiteralPiece{std::move(pending)});
    pending.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '{' && c != '}') {
      pending.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == c) {  // "{{" or "}}"
      pending.push_back(c);
      i += 2;
      continue;
    }
    if (c == '}') {
      pending.push_back(c);
      ++i;
      continue;
    }
    const std::size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos) {
      pending.push_back(c);
      ++i;
      continue;
    }
    if (pending.empty() && !result.pieces.empty() &&
        std::holds_alternative<PlaceholderPiece>(result.pieces.back()))
      return std::nullopt;  // two placeholders in a row cannot be told apart when matching
    flush_literal();
    result.pieces.emplace_back(PlaceholderPiece{std::string(text.substr(i + 1, close - i - 1))});
    i = close + 1;
  }
  flush_literal();
  if (result.literal_len == 0) return std::nullopt;
  result.source = std::string(text);
  result.translations = std::move(translations);
  result.plural = plural;
  return result;
}

std::expected<CatalogRow, std::string> parse_catalog_row(std::string_view line,
                                                         std::size_t plural_form_count) {
  const auto columns = split_at(line, '\t');
  if (columns.size() != 3)
    return std::unexpected(std::to_string(columns.size()) + " columns; expected 3");
  // Ill-formed bytes would reach the screen as they are, so such a row is refused too.
  if (!base::is_valid_utf8(line)) return std::unexpected(std::string("invalid UTF-8 in the row"));
  if (has_invisible_character(line))
    return std::unexpected(std::string("invisible character in the row"));
  CatalogRow row;
  std::string* targets[] = {&row.context, &row.source, &row.translation};
  for (std::size_t i = 0; i < 3; ++i) {
    auto text = unescape_column(columns[i]);
    if (!text) return std::unexpected(std::move(text.error()));
    *targets[i] = std::move(*text);
  }
  if (row.source.empty() || row.translation.empty())
    return std::unexpected(std::string("empty source text or translation"));

  const std::string_view context = row.context;
  if (context == "@id") return row;
  if (context == "@plural" || context == "@msgplural") {
    if (auto error = check_plural_row(row.source, row.translation, plural_form_count))
      return std::unexpected(std::move(*error));
    if (context == "@msgplural") {
      for (const auto form : split_at(row.source, '|')) {
        if (auto error = check_message_template(form)) return std::unexpected(std::move(*error));
      }
    }
    return row;
  }
  if (context.starts_with('@') && context != "@msg")
    return std::unexpected("unknown reserved context " + row.context);
  if (!same_placeholders(row.source, row.translation))
    return std::unexpected(std::string("placeholders differ from the source text"));
  if (ends_with_ellipsis(row.source) != ends_with_ellipsis(row.translation))
    return std::unexpected(std::string("trailing \xE2\x80\xA6 differs from the source text"));
  if (context == "@msg") {
    if (auto error = check_message_template(row.source)) return std::unexpected(std::move(*error));
  }
  return row;
}

}  // namespace tessaphon::i18n
