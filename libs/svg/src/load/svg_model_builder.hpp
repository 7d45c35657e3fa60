#pragma once
// Builds the render guard's model of a checked SVG document: the same elements the renderer will
// see (embedded images, filter images and inclusions left out), references resolved once.
#include <expected>
#include <string>

#include "tessaphon/svg/svg_dom.hpp"
#include "tessaphon/svg/svg_guard_model.hpp"

namespace tessaphon::svg {

inline constexpr std::size_t kMaxModelNodes = 200000;

// Whether the renderer gets to see this element at all.
bool renderer_keeps_element(std::string_view local_name);

// `width` and `height` are the document's size; the error is the builder's refusal message.
std::expected<GuardModel, std::string> build_guard_model(const SvgDom& dom, float width,
                                                         float height);

}  // namespace tessaphon::svg
