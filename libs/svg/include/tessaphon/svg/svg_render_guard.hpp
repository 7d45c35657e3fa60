#pragma once
// Bounds the cost of drawing a loaded SVG before a pixel is drawn: the arithmetic of expensive
// filter primitives, the peak memory of offscreen layers, clips, masks, filters and pattern
// tiles, and how deeply groups, layers, patterns and embedded drawings nest.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "tessaphon/svg/svg_guard_model.hpp"

namespace tessaphon::svg {

struct SvgRenderError {
  std::string message;
  friend bool operator==(const SvgRenderError&, const SvgRenderError&) = default;
};

inline constexpr std::uint64_t kMaxFilterCost = 2000000000;
inline constexpr std::uint64_t kCostWalkBudget = 10000000;
inline constexpr std::uint64_t kCostWalkNesting = 200;
inline constexpr std::uint32_t kMaxPixmapWidth = 536870911;

// The cost walk; the largest value stands for a walk that gave up.
std::uint64_t filter_cost(const GuardGroup& root, const Transform& transform, std::uint64_t nesting,
                          std::uint64_t& budget, std::uint64_t nesting_bound);

// The memory and nesting walk over the root's children.
std::expected<void, SvgRenderError> check_render_budget(const GuardGroup& root,
                                                        const Transform& transform,
                                                        std::uint32_t width, std::uint32_t height,
                                                        std::uint64_t bytes_in_use,
                                                        std::uint64_t limit_bytes);

// Every check that precedes drawing, in order: filter cost, the target pixmap's memory, the
// memory walk, then the pixmap's size.
std::expected<void, SvgRenderError> check_render(const GuardGroup& root, const Transform& transform,
                                                 std::uint32_t width, std::uint32_t height,
                                                 std::uint64_t bytes_in_use,
                                                 std::uint64_t limit_bytes);

double filter_extra_buffers(const std::vector<GuardPrimitive>& primitives, float sx, float sy);

// "{subject} needs {amount}, over the {limit} MiB limit"
SvgRenderError memory_error(std::string_view subject, double needed, double limit_bytes);

}  // namespace tessaphon::svg
