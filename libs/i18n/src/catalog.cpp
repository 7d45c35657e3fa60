#include "tessaphon/i18n/catalog.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "tessaphon/log/log.hpp"

namespace tessaphon::i18n {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::vector<std::string> split_forms(std::string_view text) {
  std::vector<std::string> forms;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find('|', start);
    forms.emplace_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return forms;
    start = at + 1;
  }
}

void enter_row(CompiledCatalog& compiled, const CatalogRow& row) {
  if (row.context == "@msg") {
    if (auto compiled_template = compile_message_template(row.source, {row.translation}, false)) {
      const auto& pieces = compiled_template->pieces;
      if (pieces.size() == 1 && std::holds_alternative<LiteralPiece>(pieces.front())) {
        compiled.messages.insert_or_assign(std::get<LiteralPiece>(pieces.front()).text,
                                           row.translation);
      } else {
        add_message_template(compiled.templates, std::move(*compiled_template));
      }
    }
  } else if (row.context == "@msgplural") {
    const auto forms = split_forms(row.translation);
    for (const auto& source_form : split_forms(row.source)) {
      if (auto compiled_template = compile_message_template(source_form, forms, true))
        add_message_template(compiled.templates, std::move(*compiled_template));
    }
  }
  compiled.contexts[row.context].insert_or_assign(row.source, row.translation);
}

struct TemplateRank {
  bool placeholder_first;
  std::size_t first_literal_len;
  std::size_t literal_len;
};

TemplateRank rank_of(const MessageTemplate& t) {
  if (t.pieces.empty()) return {false, 0, t.literal_len};
  if (const auto* literal = std::get_if<LiteralPiece>(&t.pieces.front()))
    return {false, literal->text.size(), t.literal_len};
  return {true, 0, t.literal_len};
}

}  // namespace

std::string_view catalog_text_view(const CatalogText& text) {
  if (const auto* borrowed = std::get_if<std::string_view>(&text)) return *borrowed;
  return std::get<std::string>(text);
}

ParsedCatalogText parse_catalog_text(std::string_view text, std::size_t plural_form_count) {
  ParsedCatalogText result;
  if (text.size() >= 3 && text.starts_with(kByteOrderMark)) text.remove_prefix(3);
  std::set<std::pair<std::string, std::string>> seen;
  std::size_t line_number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    auto row = parse_catalog_row(line, plural_form_count);
    if (!row) {
      result.issues.push_back("line " + std::to_string(line_number) + ": " + row.error());
      continue;
    }
    if (!seen.emplace(row->context, row->source).second) {
      result.issues.push_back("line " + std::to_string(line_number) +
                              ": defined twice (same context and source text); the first is kept");
      continue;
    }
    result.rows.push_back(std::move(*row));
  }
  return result;
}

void add_message_template(std::vector<MessageTemplate>& templates, MessageTemplate added) {
  std::erase_if(templates, [&](const MessageTemplate& t) {
    return t.source == added.source && t.plural == added.plural;
  });
  templates.push_back(std::move(added));
}

void sort_templates(std::vector<MessageTemplate>& templates) {
  std::stable_sort(templates.begin(), templates.end(),
                   [](const MessageTemplate& a, const MessageTemplate& b) {
                     const TemplateRank ra = rank_of(a);
                     const TemplateRank rb = rank_of(b);
                     if (ra.placeholder_first != rb.placeholder_first) return !ra.placeholder_first;
                     if (ra.first_literal_len != rb.first_literal_len)
                       return ra.first_literal_len > rb.first_literal_len;
                     return ra.literal_len > rb.literal_len;
                   });
}

CompiledCatalog compile_catalog(const LocaleCatalog& catalog) {
  CompiledCatalog compiled;
  const std::pair<std::string_view, const CatalogText*> domains[] = {
      {"common", &catalog.common_text}, {"app", &catalog.app_text}};
  for (const auto& [domain, text] : domains) {
    auto parsed = parse_catalog_text(catalog_text_view(*text), catalog.plural_form_count);
    for (const auto& issue : parsed.issues)
      compiled.issues.push_back(catalog.tag + "/" + std::string(domain) + ": " + issue);
    for (const auto& row : parsed.rows) enter_row(compiled, row);
  }
  sort_templates(compiled.templates);
  for (const auto& issue : compiled.issues)
    log::warn("tessaphon_i18n", "translation catalog: {}; row skipped", issue);
  return compiled;
}

const CompiledCatalog& compiled_catalog(const LocaleCatalog& catalog) {
  auto& cell = *catalog.compiled;
  std::call_once(cell.once, [&] { cell.value = compile_catalog(catalog); });
  return cell.value;
}

}  // namespace tessaphon::i18n
