#pragma once
// One row of a catalogue text and the message templates compiled from "@msg" rows.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessaphon::i18n {

// One accepted row, escapes resolved.
struct CatalogRow {
  std::string context;
  std::string source;
  std::string translation;
  friend bool operator==(const CatalogRow&, const CatalogRow&) = default;
};

struct LiteralPiece {
  std::string text;  // escaped braces already resolved
  friend bool operator==(const LiteralPiece&, const LiteralPiece&) = default;
};
struct PlaceholderPiece {
  std::string name;
  friend bool operator==(const PlaceholderPiece&, const PlaceholderPiece&) = default;
};
using TemplatePiece = std::variant<LiteralPiece, PlaceholderPiece>;

// A message template with at least one literal byte, so it can be matched against a text.
struct MessageTemplate {
  std::vector<TemplatePiece> pieces;
  std::string source;
  std::vector<std::string> translations;  // one text, or the locale's plural forms in order
  std::size_t literal_len = 0;            // total bytes of the literal pieces, never 0
  bool plural = false;
  friend bool operator==(const MessageTemplate&, const MessageTemplate&) = default;
};

// Checks one row line (no line feed, no trailing carriage return, not blank, not a comment);
// the error is the sentence reported after the line number.
std::expected<CatalogRow, std::string> parse_catalog_row(std::string_view line,
                                                         std::size_t plural_form_count);

// Resolves the escapes "\\", "\n" and "\t".
std::expected<std::string, std::string> unescape_column(std::string_view column);

// The texts between each "{" and the next "}", sorted by bytes; duplicates stay.
std::vector<std::string> placeholder_names(std::string_view text);

// Rules shared by "@plural" and "@msgplural" rows.
std::optional<std::string> check_plural_row(std::string_view source, std::string_view translation,
                                            std::size_t plural_form_count);

// "unmatchable message template" when the template cannot be compiled.
std::optional<std::string> check_message_template(std::string_view text);

// Nothing when the template could never be matched: no literal text, or two placeholders in a row.
std::optional<MessageTemplate> compile_message_template(std::string_view text,
                                                        std::vector<std::string> translations,
                                                        bool plural);

}  // namespace tessaphon::i18n
