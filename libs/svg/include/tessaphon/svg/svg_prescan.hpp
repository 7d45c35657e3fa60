#pragma once
// Linear scans of the raw SVG text that refuse entity bombs, markup hidden in entities, tags with
// too many attributes and deep nesting before the XML reader sees the text, then the XML read.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tessaphon/svg/svg_errors.hpp"
#include "tessaphon/xml/xml_reader.hpp"

namespace tessaphon::svg {

// Every general entity declared in the text (the document type's subset included), each name
// with all the replacement texts declared for it, in order.
using EntityTable = std::unordered_map<std::string_view, std::vector<std::string_view>>;

EntityTable scan_entity_declarations(std::string_view text);
bool entity_holds_markup(std::string_view text);
bool entity_expansion_exceeds(std::string_view text, std::uint64_t bound);
std::optional<std::string_view> next_entity_reference(std::string_view text, std::size_t& from);
bool attribute_cost_exceeds(std::string_view text, std::uint64_t per_tag, std::uint64_t total);
bool nesting_score_exceeds(std::string_view text, std::uint64_t bound);
std::size_t markup_declaration_end(std::string_view text, std::size_t pos);
std::size_t internal_subset_end(std::string_view text, std::size_t pos);

// The scans in order, then the XML read with the node limit and the document-type switch.
std::expected<xml::XmlElement, SvgLoadError> prescan_and_parse(std::string_view text,
                                                               const SvgLimits& limits);

}  // namespace tessaphon::svg
