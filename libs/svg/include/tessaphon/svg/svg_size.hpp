#pragma once
// A document's size read from the checked tree alone, for callers that need only the size and
// would otherwise build the renderer's whole handle to learn it.
#include <expected>
#include <optional>
#include <string_view>

#include "tessaphon/svg/svg_errors.hpp"
#include "tessaphon/xml/xml_reader.hpp"

namespace tessaphon::svg {

struct SvgSize {
  float width = 0;
  float height = 0;
  friend bool operator==(const SvgSize&, const SvgSize&) = default;
};

// The size a loaded tree of this root would have, when the root's own attributes settle it:
// width and height both in absolute units, else the view box, else 100 × 100. Nothing when the
// answer could depend on style sheets, font sizes or values the renderer might read otherwise.
std::optional<SvgSize> intrinsic_size(const xml::XmlElement& root);

// The guarded load up to the checked tree, then its size: from the root alone when it settles
// it, else from a fully built tree. Refuses whatever `load_svg` refuses before drawing.
std::expected<SvgSize, SvgLoadError> measure_svg(std::string_view bytes, const SvgLimits& limits);

}  // namespace tessaphon::svg
