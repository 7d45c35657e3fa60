#pragma once
#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/theme/problem.hpp"

namespace tessaphon::theme {

// Theme and size documents are refused above this many bytes.
inline constexpr std::size_t kDocumentLimit = 262144;

// The whole text as one JSON value (a leading byte-order mark dropped), or the reader's
// description of the failure ending in " at line L column C" where it has a position. Nesting
// deeper than 127 levels is refused before the recursive parser sees the text, and a number too
// large for a double is refused rather than read as infinity.
std::expected<nlohmann::json, std::string> parse_document_json(std::string_view text);

// The byte-order mark, when the text starts with one, dropped.
std::string_view without_byte_order_mark(std::string_view text);

// A JSON number as a double; nothing for any other value.
std::optional<double> number_value(const nlohmann::json& value);

// A theme or size document opened as far as its header: the size limit, the JSON text, an
// object at the root, `schema` equal to `schema_name` and a `schema_version` this build reads.
// The root value, or the one problem that stopped it.
std::expected<nlohmann::json, std::vector<ThemeProblem>> open_versioned_document(
    std::string_view text, std::string_view schema_name);

}  // namespace tessaphon::theme
