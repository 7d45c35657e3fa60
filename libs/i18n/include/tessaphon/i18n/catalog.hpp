#pragma once
// The translations of one locale: two catalogue texts ("common" and "app") of tab-separated rows,
// compiled on the first lookup into maps that never change afterwards.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "tessaphon/i18n/catalog_row.hpp"
#include "tessaphon/i18n/plural_rules.hpp"

namespace tessaphon::i18n {

// A catalogue text, borrowed from static data or owned.
using CatalogText = std::variant<std::string_view, std::string>;
std::string_view catalog_text_view(const CatalogText& text);

// Lets the maps be searched with a string_view, without making a key text.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

struct CompiledCatalog {
  std::vector<MessageTemplate> templates;  // in template order
  std::vector<std::string> issues;         // one per row left out, "common" first
  // context -> source -> translation, reserved contexts included
  TextMap<TextMap<std::string>> contexts;
  TextMap<std::string> messages;  // "@msg" rows without placeholders
};

struct LocaleCatalog {
  struct CompiledCell {
    std::once_flag once;
    CompiledCatalog value;
  };

  std::string tag;
  std::vector<std::size_t> fallbacks;  // language indices visited by lookups, in order
  CatalogText common_text = std::string_view{};
  CatalogText app_text = std::string_view{};
  std::optional<PluralRules> plural_rules;
  std::vector<PluralCategory> plural_categories;  // the order of the plural forms
  std::size_t plural_form_count = 0;
  bool auto_select = false;  // whether negotiation may choose this catalogue
  std::unique_ptr<CompiledCell> compiled = std::make_unique<CompiledCell>();
};

struct ParsedCatalogText {
  std::vector<CatalogRow> rows;
  std::vector<std::string> issues;  // "line N: error"
};

// Accepted rows in line order and the issues of the rows left out.
ParsedCatalogText parse_catalog_text(std::string_view text, std::size_t plural_form_count);

// Builds the compiled form of both texts and logs one warning per row left out.
CompiledCatalog compile_catalog(const LocaleCatalog& catalog);

// The compiled form, built by the first caller; concurrent first callers wait for it.
const CompiledCatalog& compiled_catalog(const LocaleCatalog& catalog);

// Appends `added` after removing earlier templates with the same source and plural flag.
void add_message_template(std::vector<MessageTemplate>& templates, MessageTemplate added);

// Stable sort that puts templates with more fixed text ahead of more general ones.
void sort_templates(std::vector<MessageTemplate>& templates);

}  // namespace tessaphon::i18n
