#include "tessaphon/svg/svg_render_guard.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>

namespace tessaphon::svg {
namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMaxVisited = 2000000;
constexpr std::uint64_t kMaxGroupDepth = 2100;
constexpr std::uint64_t kMaxLayerDepth = 200;
constexpr std::uint64_t kMaxPatternDepth = 8;
constexpr std::uint64_t kMaxImageDepth = 24;
constexpr std::uint64_t kMaxChainDepth = 16;
constexpr std::size_t kMaxPrimitives = 64;

std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) { return a > kSaturated - b ? kSaturated : a + b; }
std::uint64_t mul_sat(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > kSaturated / a) return kSaturated;
  return a * b;
}

// Negative and not-a-number give 0; beyond the range saturates.
std::uint64_t to_count(double value) {
  if (!(value > 0)) return 0;
  if (value >= 18446744073709551615.0) return kSaturated;
  return static_cast<std::uint64_t>(value);
}

double ceil_px(float value) { return static_cast<double>(std::ceil(value)); }

double nan_to_inf(double value) { return std::isnan(value) ? INFINITY : value; }

// A need that is not a number cannot be shown to fit, so it counts as over the limit.
bool exceeds(double need, double limit) { return std::isnan(need) || need > limit; }

SvgRenderError limit_error(std::string_view sentence, std::uint64_t bound) {
  return {fmt::format("{} (limit {})", sentence, bound)};
}

SvgRenderError groups_too_deep() { return limit_error("groups are nested too deeply", kMaxGroupDepth); }
SvgRenderError layers_too_deep() { return limit_error("layers are nested too deeply", kMaxLayerDepth); }
SvgRenderError patterns_too_deep() {
  return limit_error("patterns are nested too deeply", kMaxPatternDepth);
}
SvgRenderError images_too_deep() {
  return limit_error("embedded SVG images are nested too deeply", kMaxImageDepth);
}
SvgRenderError clips_too_deep() {
  return limit_error("clip-paths are chained or nested too deeply", kMaxChainDepth);
}
SvgRenderError masks_too_deep() { return limit_error("masks are chained too deeply", kMaxChainDepth); }

struct RenderContext {
  double bytes_in_use = 0;
  double canvas_px = 0;
  double max_area_px = 0;
  std::uint64_t layer_depth = 0, pattern_depth = 0, image_depth = 0, group_depth = 0;
};

struct SubtreeCost {
  double peak_bytes = 0;
  std::uint64_t layer_depth = 0, pattern_depth = 0, image_depth = 0, group_depth = 0;
};

void take_max(SubtreeCost& into, const SubtreeCost& other) {
  if (!std::isnan(other.peak_bytes)) into.peak_bytes = std::max(into.peak_bytes, other.peak_bytes);
  into.layer_depth = std::max(into.layer_depth, other.layer_depth);
  into.pattern_depth = std::max(into.pattern_depth, other.pattern_depth);
  into.image_depth = std::max(into.image_depth, other.image_depth);
  into.group_depth = std::max(into.group_depth, other.group_depth);
}

using SubtreeKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                              const GuardGroup*, std::uint64_t, std::uint64_t>;

SubtreeKey make_key(const Transform& t, const GuardGroup* root, const RenderContext& c) {
  return {std::bit_cast<std::uint32_t>(t.a), std::bit_cast<std::uint32_t>(t.b),
          std::bit_cast<std::uint32_t>(t.c), std::bit_cast<std::uint32_t>(t.d),
          root, std::bit_cast<std::uint64_t>(c.canvas_px), std::bit_cast<std::uint64_t>(c.max_area_px)};
}

template <typename T>
using Result = std::expected<T, SvgRenderError>;

class MemoryWalk {
 public:
  explicit MemoryWalk(double limit) : limit_(limit) {}

  Result<SubtreeCost> children(const std::vector<GuardChild>& list, const Transform& t,
                               const RenderContext& c) {
    SubtreeCost result;
    for (const GuardChild& child : list) {
      if (visited_ + 1 > kMaxVisited)
        return std::unexpected(SvgRenderError{"the drawing has more than 2000000 elements to check"});
      ++visited_;
      Result<SubtreeCost> cost = child.group  ? group(*child.group, t, c)
                                 : child.path ? path_paints(*child.path, t, c)
                                 : child.image ? embedded_image(*child.image, t, c)
                                              : Result<SubtreeCost>(SubtreeCost{});
      if (!cost) return cost;
      take_max(result, *cost);
    }
    return result;
  }

 private:
  Result<SubtreeCost> group(const GuardGroup& g, const Transform& t, const RenderContext& c) {
    if (g.is_text || g.needs_layer()) return layer_group(g, t, c);
    return plain_group(g, t, c);
  }

  Result<SubtreeCost> plain_group(const GuardGroup& g, const Transform& t, const RenderContext& c) {
    if (c.group_depth >= kMaxGroupDepth) return std::unexpected(groups_too_deep());
    RenderContext inner = c;
    ++inner.group_depth;
    auto result = children(g.children, concat(t, g.transform), inner);
    if (result) ++result->group_depth;
    return result;
  }

  Result<SubtreeCost> layer_group(const GuardGroup& g, const Transform& t, const RenderContext& c) {
    if (!g.needs_layer()) return plain_group(g, t, c);
    const Transform tp = concat(t, g.transform);
    if (c.group_depth >= kMaxGroupDepth) return std::unexpected(groups_too_deep());
    const auto bounds = map_rect(g.layer_bounds, tp);
    if (!bounds) return SubtreeCost{};
    double layer_px = nan_to_inf((ceil_px(bounds->width) + 4) * (ceil_px(bounds->height) + 4));
    if (!std::isnan(c.max_area_px)) layer_px = std::min(layer_px, c.max_area_px);
    const double layer_bytes = 4 * layer_px;
    RenderContext inner = c;
    inner.bytes_in_use = c.bytes_in_use + layer_bytes;
    inner.canvas_px = layer_px;
    ++inner.layer_depth;
    ++inner.group_depth;
    if (c.layer_depth + 1 > kMaxLayerDepth) return std::unexpected(layers_too_deep());

    std::uint64_t clip = 0, mask = 0;
    if (g.clip_path != nullptr) {
      auto depth = clip_chain_depth(*g.clip_path, 0);
      if (!depth) return std::unexpected(depth.error());
      clip = *depth;
    }
    if (g.mask != nullptr) {
      auto depth = mask_chain_depth(*g.mask, 0);
      if (!depth) return std::unexpected(depth.error());
      mask = *depth;
    }
    const std::uint64_t n = std::max(clip, mask);
    const double clip_bytes = static_cast<double>(n) * 5 * layer_px + layer_bytes;
    if (exceeds(c.bytes_in_use + clip_bytes, limit_))
      return std::unexpected(memory_error(
          fmt::format("a group with {} clip or mask layers of {} px", n, to_count(layer_px)),
          c.bytes_in_use + clip_bytes, limit_));
    double peak = clip_bytes;
    SubtreeCost maxima;
    auto absorb = [&](const SubtreeCost& sub) {
      maxima.layer_depth = std::max(maxima.layer_depth, sub.layer_depth + 1);
      maxima.pattern_depth = std::max(maxima.pattern_depth, sub.pattern_depth);
      maxima.image_depth = std::max(maxima.image_depth, sub.image_depth);
      maxima.group_depth = std::max(maxima.group_depth, sub.group_depth + 1);
    };

    const float sx = scale_x(tp), sy = scale_y(tp);
    for (const GuardFilter* filter : g.filters) {
      if (filter->primitives.size() > kMaxPrimitives)
        return std::unexpected(limit_error("a filter has too many primitives", kMaxPrimitives));
      const auto region = map_rect(filter->region, tp);
      if (!region) continue;
      const double region_px = nan_to_inf(ceil_px(region->width) * ceil_px(region->height));
      const double buffer_bytes = std::isnan(layer_px) ? 4 * region_px : 4 * std::max(region_px, layer_px);
      const double filter_bytes =
          (static_cast<double>(filter->primitives.size()) + filter_extra_buffers(filter->primitives, sx, sy)) *
              buffer_bytes + layer_bytes;
      if (exceeds(c.bytes_in_use + filter_bytes, limit_))
        return std::unexpected(memory_error(
            fmt::format("a filter with {} primitives over a region of {} px", filter->primitives.size(),
                        to_count(std::min(region_px, 1e18))),
            c.bytes_in_use + filter_bytes, limit_));
      double filter_peak = filter_bytes;
      for (std::size_t i = 0; i < filter->primitives.size(); ++i) {
        const GuardPrimitive& primitive = filter->primitives[i];
        if (primitive.kind != PrimitiveKind::Image || primitive.subtree == nullptr) continue;
        if (c.layer_depth + 1 > kMaxLayerDepth) return std::unexpected(layers_too_deep());
        const double base = static_cast<double>(i + 1) * buffer_bytes + layer_bytes;
        RenderContext sub_context = c;
        sub_context.bytes_in_use = c.bytes_in_use + base;
        sub_context.canvas_px = region_px;
        sub_context.max_area_px = region_px;
        ++sub_context.layer_depth;
        ++sub_context.group_depth;
        auto sub = shared(*primitive.subtree, scale_transform(sx, sy), sub_context);
        if (!sub) return sub;
        filter_peak = std::max(filter_peak, base + sub->peak_bytes);
        absorb(*sub);
      }
      peak = std::max(peak, filter_peak);
    }

    std::uint64_t k = 1;
    for (const GuardMask* m = g.mask; m != nullptr; m = m->mask, ++k) {
      if (k > kMaxChainDepth) return std::unexpected(masks_too_deep());
      const double mask_bytes = static_cast<double>(k) * 5 * layer_px + layer_bytes;
      RenderContext sub_context = c;
      sub_context.bytes_in_use = c.bytes_in_use + mask_bytes;
      sub_context.canvas_px = layer_px;
      ++sub_context.layer_depth;
      ++sub_context.group_depth;
      if (!m->root) continue;
      auto sub = shared(*m->root, tp, sub_context);
      if (!sub) return sub;
      peak = std::max(peak, mask_bytes + sub->peak_bytes);
      absorb(*sub);
    }

    auto inside = children(g.children, tp, inner);
    if (!inside) return inside;
    SubtreeCost result;
    result.peak_bytes = std::max(peak, layer_bytes + inside->peak_bytes);
    result.layer_depth = std::max(inside->layer_depth + 1, maxima.layer_depth);
    result.pattern_depth = std::max(inside->pattern_depth, maxima.pattern_depth);
    result.image_depth = std::max(inside->image_depth, maxima.image_depth);
    result.group_depth = std::max(inside->group_depth + 1, maxima.group_depth);
    return result;
  }

  Result<SubtreeCost> path_paints(const GuardPath& p, const Transform& t, const RenderContext& c) {
    SubtreeCost result;
    if (!p.visible) return result;
    for (const GuardPattern* pattern : {p.fill, p.stroke}) {
      if (pattern == nullptr) continue;
      const Transform pt = concat(concat(t, p.absolute), pattern->transform);
      const float sx = scale_x(pt), sy = scale_y(pt);
      const double tile_w = std::ceil(pattern->tile.width * sx);
      const double tile_h = std::ceil(pattern->tile.height * sy);
      if (!(tile_w >= 1) || !(tile_h >= 1)) continue;
      const double tile_px = tile_w * tile_h;
      const double tile_bytes = 4 * tile_px;
      if (exceeds(c.bytes_in_use + tile_bytes, limit_))
        return std::unexpected(memory_error(
            fmt::format("a pattern tile of {} \u00d7 {} px", tile_w, tile_h),
            c.bytes_in_use + tile_bytes, limit_));
      if (c.pattern_depth >= kMaxPatternDepth) return std::unexpected(patterns_too_deep());
      if (c.layer_depth + 1 > kMaxLayerDepth) return std::unexpected(layers_too_deep());
      if (!pattern->root) continue;
      RenderContext sub_context = c;
      sub_context.bytes_in_use = c.bytes_in_use + tile_bytes;
      sub_context.canvas_px = tile_px;
      ++sub_context.layer_depth;
      ++sub_context.pattern_depth;
      ++sub_context.group_depth;
      auto sub = shared(*pattern->root, scale_transform(sx, sy), sub_context);
      if (!sub) return sub;
      SubtreeCost contribution{tile_bytes + sub->peak_bytes, sub->layer_depth + 1,
                               sub->pattern_depth + 1, sub->image_depth, sub->group_depth + 1};
      take_max(result, contribution);
    }
    return result;
  }

  Result<SubtreeCost> embedded_image(const GuardImage& image, const Transform& t,
                                     const RenderContext& c) {
    if (image.embedded == nullptr) return SubtreeCost{};
    if (c.image_depth >= kMaxImageDepth) return std::unexpected(images_too_deep());
    const double need = c.bytes_in_use + 4 * c.canvas_px;
    if (exceeds(need, limit_)) return std::unexpected(memory_error("an embedded SVG image", need, limit_));
    if (c.layer_depth + 1 > kMaxLayerDepth) return std::unexpected(layers_too_deep());
    RenderContext sub_context{need, c.canvas_px, 25 * c.canvas_px, c.layer_depth + 1,
                              c.pattern_depth, c.image_depth + 1, c.group_depth + 1};
    auto sub = children(image.embedded->children, t, sub_context);
    if (!sub) return sub;
    return SubtreeCost{4 * c.canvas_px + sub->peak_bytes, sub->layer_depth + 1, sub->pattern_depth,
                       sub->image_depth + 1, sub->group_depth + 1};
  }

  // A definition referred to from many places is walked once per scale, canvas and area.
  Result<SubtreeCost> shared(const GuardGroup& root, const Transform& t, const RenderContext& c) {
    const SubtreeKey key = make_key(t, &root, c);
    if (auto hit = memo_.find(key); hit != memo_.end()) {
      const SubtreeCost& stored = hit->second;
      if (exceeds(c.bytes_in_use + stored.peak_bytes, limit_))
        return std::unexpected(
            memory_error("a shared definition used here", c.bytes_in_use + stored.peak_bytes, limit_));
      if (c.layer_depth + stored.layer_depth > kMaxLayerDepth) return std::unexpected(layers_too_deep());
      if (c.pattern_depth + stored.pattern_depth > kMaxPatternDepth)
        return std::unexpected(patterns_too_deep());
      if (c.image_depth + stored.image_depth > kMaxImageDepth) return std::unexpected(images_too_deep());
      if (c.group_depth + stored.group_depth > kMaxGroupDepth) return std::unexpected(groups_too_deep());
      return stored;
    }
    auto result = children(root.children, t, c);
    if (result) memo_.emplace(key, *result);
    return result;
  }

  Result<std::uint64_t> clip_chain_depth(const GuardClipPath& clip, std::uint64_t d) {
    if (auto hit = clip_depths_.find(&clip); hit != clip_depths_.end()) return hit->second;
    if (d >= kMaxChainDepth) return std::unexpected(clips_too_deep());
    std::uint64_t a = 0;
    if (clip.root) {
      auto root = clip_root_depth(*clip.root, d + 1);
      if (!root) return root;
      a = *root;
    }
    std::uint64_t b = 0;
    if (clip.clip_path != nullptr) {
      auto chain = clip_chain_depth(*clip.clip_path, d + 1);
      if (!chain) return chain;
      b = *chain;
    }
    const std::uint64_t depth = std::max(a, b) + 1;
    if (depth > kMaxChainDepth) return std::unexpected(clips_too_deep());
    clip_depths_.emplace(&clip, depth);
    return depth;
  }

  Result<std::uint64_t> clip_root_depth(const GuardGroup& g, std::uint64_t d) {
    std::uint64_t deepest = 0;
    for (const GuardChild& child : g.children) {
      std::uint64_t s = 0;
      if (child.group) {
        const GuardGroup& sub = *child.group;
        auto inner = clip_root_depth(sub, sub.clip_path != nullptr ? d + 1 : d);
        if (!inner) return inner;
        s = *inner;
        if (sub.clip_path != nullptr) {
          auto chain = clip_chain_depth(*sub.clip_path, d + 1);
          if (!chain) return chain;
          s = std::max(*chain, s) + 1;
        }
      }
      if (d + s > kMaxChainDepth) return std::unexpected(clips_too_deep());
      deepest = std::max(deepest, s);
    }
    return deepest;
  }

  Result<std::uint64_t> mask_chain_depth(const GuardMask& mask, std::uint64_t d) {
    if (auto hit = mask_depths_.find(&mask); hit != mask_depths_.end()) return hit->second;
    if (d >= kMaxChainDepth) return std::unexpected(masks_too_deep());
    std::uint64_t depth = 1;
    if (mask.mask != nullptr) {
      auto inner = mask_chain_depth(*mask.mask, d + 1);
      if (!inner) return inner;
      depth = *inner + 1;
      if (depth > kMaxChainDepth) return std::unexpected(masks_too_deep());
    }
    mask_depths_.emplace(&mask, depth);
    return depth;
  }

  double limit_;
  std::uint64_t visited_ = 0;
  std::map<SubtreeKey, SubtreeCost> memo_;
  std::unordered_map<const GuardClipPath*, std::uint64_t> clip_depths_;
  std::unordered_map<const GuardMask*, std::uint64_t> mask_depths_;
};

std::uint64_t primitive_kernel(const GuardPrimitive& p, float sx, float sy, std::uint64_t w,
                               std::uint64_t h) {
  switch (p.kind) {
    case PrimitiveKind::Turbulence: return mul_sat(16, p.octaves);
    case PrimitiveKind::Morphology:
      return mul_sat(std::min(mul_sat(2, to_count(std::ceil(p.x * sx))), w),
                     std::min(mul_sat(2, to_count(std::ceil(p.y * sy))), h));
    case PrimitiveKind::ConvolveMatrix: return mul_sat(p.columns, p.rows);
    default: return 0;
  }
}

}  // namespace

SvgRenderError memory_error(std::string_view subject, double needed, double limit_bytes) {
  const std::string amount =
      std::isnan(needed) || needed >= 1e15
          ? std::string("an enormous amount of memory")
          : fmt::format("about {} MiB", to_count(std::ceil(needed / 1048576.0)));
  return {fmt::format("{} needs {}, over the {} MiB limit", subject, amount,
                      to_count(limit_bytes) / 1048576)};
}

double filter_extra_buffers(const std::vector<GuardPrimitive>& primitives, float sx, float sy) {
  double extra = 0;
  for (const GuardPrimitive& p : primitives) {
    double factor = 1;
    switch (p.kind) {
      case PrimitiveKind::Blend:
      case PrimitiveKind::Composite:
      case PrimitiveKind::DisplacementMap: factor = 2; break;
      case PrimitiveKind::DropShadow: factor = 4; break;
      case PrimitiveKind::GaussianBlur: factor = (p.x * sx >= 2 || p.y * sy >= 2) ? 1 : 2; break;
      case PrimitiveKind::Tile: factor = p.from_source_graphic ? 2 : 1; break;
      default: factor = 1;
    }
    extra = std::max(extra, factor);
  }
  return extra;
}

std::uint64_t filter_cost(const GuardGroup& root, const Transform& transform, std::uint64_t nesting,
                          std::uint64_t& budget, std::uint64_t nesting_bound) {
  std::uint64_t cost = 0;
  std::vector<const GuardGroup*> stack{&root};
  auto walk_subtree = [&](const GuardGroup* sub, const Transform& t) {
    if (sub != nullptr) cost = add_sat(cost, filter_cost(*sub, t, nesting + 1, budget, nesting_bound));
  };
  while (!stack.empty()) {
    const GuardGroup& g = *stack.back();
    stack.pop_back();
    const Transform t = concat(transform, g.absolute);
    const float sx = scale_x(t), sy = scale_y(t);
    for (const GuardFilter* filter : g.filters) {
      const auto region = map_rect(filter->region, t);
      if (!region) continue;
      const std::uint64_t w = to_count(std::ceil(region->width));
      const std::uint64_t h = to_count(std::ceil(region->height));
      const std::uint64_t area = mul_sat(w, h);
      for (const GuardPrimitive& p : filter->primitives) {
        const std::uint64_t k = primitive_kernel(p, sx, sy, w, h);
        if (k > 256) cost = add_sat(cost, mul_sat(area, k - 256));
      }
    }
    for (const GuardChild& child : g.children) {
      if (budget <= 1) {
        budget = 0;
        return kSaturated;
      }
      --budget;
      const bool plain_group = child.group && !child.group->is_text;
      if (plain_group) stack.push_back(child.group.get());
      bool has_subtree = false;
      if (child.path) {
        has_subtree = child.path->fill != nullptr || child.path->stroke != nullptr;
      } else if (child.image) {
        has_subtree = child.image->embedded != nullptr;
      } else if (child.group) {
        const GuardGroup& sub = *child.group;
        has_subtree = sub.is_text || sub.clip_path != nullptr || sub.mask != nullptr;
        for (const GuardFilter* filter : sub.filters)
          for (const GuardPrimitive& p : filter->primitives)
            has_subtree = has_subtree || (p.kind == PrimitiveKind::Image && p.subtree != nullptr);
      }
      if (!has_subtree) continue;
      if (nesting >= nesting_bound) return kSaturated;
      if (child.path) {
        for (const GuardPattern* pattern : {child.path->fill, child.path->stroke}) {
          if (pattern == nullptr || !pattern->root) continue;
          const Transform p = concat(concat(transform, child.path->absolute), pattern->transform);
          walk_subtree(pattern->root.get(), scale_transform(scale_x(p), scale_y(p)));
        }
      } else if (child.image) {
        walk_subtree(child.image->embedded, concat(transform, child.image->absolute));
      } else {
        const GuardGroup& sub = *child.group;
        const Transform t2 = concat(transform, sub.absolute);
        if (sub.is_text) {
          // A text's flattened group is its own subtree.
          std::uint64_t inner_budget_cost = filter_cost(sub, transform, nesting + 1, budget, nesting_bound);
          cost = add_sat(cost, inner_budget_cost);
        }
        if (sub.clip_path != nullptr) {
          walk_subtree(sub.clip_path->root.get(), t2);
          if (sub.clip_path->clip_path != nullptr) walk_subtree(sub.clip_path->clip_path->root.get(), t2);
        }
        if (sub.mask != nullptr) {
          walk_subtree(sub.mask->root.get(), t2);
          if (sub.mask->mask != nullptr) walk_subtree(sub.mask->mask->root.get(), t2);
        }
        for (const GuardFilter* filter : sub.filters)
          for (const GuardPrimitive& p : filter->primitives)
            if (p.kind == PrimitiveKind::Image) walk_subtree(p.subtree, t2);
      }
      if (cost == kSaturated) return cost;
    }
  }
  return cost;
}

std::expected<void, SvgRenderError> check_render_budget(const GuardGroup& root,
                                                        const Transform& transform,
                                                        std::uint32_t width, std::uint32_t height,
                                                        std::uint64_t bytes_in_use,
                                                        std::uint64_t limit_bytes) {
  const double px = static_cast<double>(width) * static_cast<double>(height);
  RenderContext first{static_cast<double>(bytes_in_use) + 4 * px, px, 25 * px};
  MemoryWalk walk(static_cast<double>(limit_bytes));
  auto cost = walk.children(root.children, transform, first);
  if (!cost) return std::unexpected(cost.error());
  return {};
}

std::expected<void, SvgRenderError> check_render(const GuardGroup& root, const Transform& transform,
                                                 std::uint32_t width, std::uint32_t height,
                                                 std::uint64_t bytes_in_use,
                                                 std::uint64_t limit_bytes) {
  std::uint64_t budget = kCostWalkBudget;
  if (filter_cost(root, transform, 0, budget, kCostWalkNesting) > kMaxFilterCost)
    return std::unexpected(SvgRenderError{
        "the drawing's filters are too costly to render (a large morphology radius, convolution "
        "kernel or turbulence octave count, or patterns nested too deep)"});
  const std::uint64_t need = add_sat(bytes_in_use, mul_sat(mul_sat(width, height), 4));
  if (need > limit_bytes)
    return std::unexpected(memory_error("the target pixmap", static_cast<double>(need),
                                        static_cast<double>(limit_bytes)));
  if (auto budget_check = check_render_budget(root, transform, width, height, bytes_in_use, limit_bytes);
      !budget_check)
    return budget_check;
  if (width == 0 || height == 0 || width > kMaxPixmapWidth)
    return std::unexpected(
        SvgRenderError{fmt::format("the {}\u00d7{} px target pixmap could not be allocated", width, height)});
  return {};
}

}  // namespace tessaphon::svg
