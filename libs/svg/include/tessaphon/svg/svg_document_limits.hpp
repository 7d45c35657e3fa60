#pragma once
// One walk over a parsed SVG document: judges its style sheets and bounds how deeply drawing
// nests once children and references (href links, url() in styling properties) are followed.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/svg/svg_dom.hpp"

namespace tessaphon::svg {

inline constexpr std::string_view kMarkerProperties[] = {"marker", "marker-start", "marker-mid",
                                                         "marker-end"};

struct DocumentDepth {
  bool within = true;           // false once some element is deeper than the bound
  std::uint64_t root_depth = 0;  // set when within
  friend bool operator==(const DocumentDepth&, const DocumentDepth&) = default;
};

enum class ReferenceKind : std::uint8_t { Plain, Paint };

struct ElementReference {
  std::uint32_t target = kNoElement;
  ReferenceKind kind = ReferenceKind::Plain;
};

// The error is a style sheet refusal's message.
std::expected<DocumentDepth, std::string> check_document_limits(const SvgDom& dom,
                                                                std::uint64_t max_tree_depth);

// The ids that url(#id) references in one property value name, in order, trimmed.
std::vector<std::string_view> url_reference_ids(std::string_view value);

}  // namespace tessaphon::svg
