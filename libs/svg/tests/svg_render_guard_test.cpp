#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "tessaphon/svg/svg_render_guard.hpp"

namespace tessaphon::svg {
namespace {

constexpr std::uint64_t kLimit = 67108864;

GuardChild group_child(std::unique_ptr<GuardGroup> group) {
  return GuardChild{std::move(group), std::nullopt, std::nullopt};
}

std::unique_ptr<GuardGroup> group(Rect bounds = {0, 0, 16, 16}, float opacity = 1) {
  auto g = std::make_unique<GuardGroup>();
  g->layer_bounds = bounds;
  g->opacity = opacity;
  return g;
}

// `depth` groups inside one another, each with `opacity`.
GuardGroup nested(int depth, float opacity) {
  GuardGroup root;
  GuardGroup* at = &root;
  for (int i = 0; i < depth; ++i) {
    at->children.push_back(group_child(group({0, 0, 16, 16}, opacity)));
    at = at->children.back().group.get();
  }
  return root;
}

std::string outcome(const GuardGroup& root, std::uint32_t size = 16, std::uint64_t limit = kLimit,
                    std::uint64_t in_use = 0) {
  auto checked = check_render(root, {}, size, size, in_use, limit);
  return checked ? "passes" : checked.error().message;
}

TEST(SvgRenderGuard, BoundsNesting) {
  EXPECT_EQ(outcome(nested(200, 0.5f)), "passes");
  EXPECT_EQ(outcome(nested(201, 0.5f)), "layers are nested too deeply (limit 200)");
  EXPECT_EQ(outcome(nested(2100, 1)), "passes");
  EXPECT_EQ(outcome(nested(2101, 1)), "groups are nested too deeply (limit 2100)");
}

TEST(SvgRenderGuard, CountsLayersAlongTheDeepestPathOnly) {
  // Each layer of 2044 × 2044 (plus its margin of 4) holds about 16 MiB; the target 16 MiB more.
  auto big = [] { return group({0, 0, 2044, 2044}, 0.5f); };
  GuardGroup siblings;
  siblings.children.push_back(group_child(big()));
  siblings.children.push_back(group_child(big()));
  GuardGroup inside;
  auto outer = big();
  outer->children.push_back(group_child(big()));
  auto third = big();
  third->children.push_back(group_child(big()));
  outer->children.back().group->children.push_back(group_child(std::move(third)));
  inside.children.push_back(group_child(std::move(outer)));
  EXPECT_EQ(outcome(siblings, 2048), "passes");
  EXPECT_EQ(outcome(inside, 2048),
            "a group with 0 clip or mask layers of 4194304 px needs about 80 MiB, over the 64 MiB limit");
}

TEST(SvgRenderGuard, MemoryComparisonsAreStrict) {
  // A 100 × 100 layer counts (104 × 104) × 4 = 43,264 bytes; the 64 × 64 target 16,384.
  GuardGroup root;
  root.children.push_back(group_child(group({0, 0, 100, 100}, 0.5f)));
  EXPECT_EQ(outcome(root, 64, 16384 + 43264), "passes");
  EXPECT_EQ(outcome(root, 64, 16384 + 43263),
            "a group with 0 clip or mask layers of 10816 px needs about 1 MiB, over the 0 MiB limit");
}

TEST(SvgRenderGuard, NeedsBeyondMeasureAreRefused) {
  GuardPattern infinite;
  infinite.tile = {0, 0, INFINITY, 16};
  infinite.root = group();
  GuardPath path;
  path.fill = &infinite;
  GuardGroup root;
  root.children.push_back(GuardChild{nullptr, path, std::nullopt});
  EXPECT_EQ(outcome(root),
            "a pattern tile of inf \u00d7 16 px needs an enormous amount of memory, over the 64 MiB limit");
  // A need that is not a number cannot be shown to fit.
  EXPECT_EQ(memory_error("x", NAN, kLimit).message,
            "x needs an enormous amount of memory, over the 64 MiB limit");
}

GuardGroup with_filter(GuardFilter& filter) {
  GuardGroup root;
  auto g = group({0, 0, 16, 16});
  g->filters.push_back(&filter);
  root.children.push_back(group_child(std::move(g)));
  return root;
}

TEST(SvgRenderGuard, PricesExpensiveFilterKernels) {
  auto primitive = [](PrimitiveKind kind, float x, std::uint32_t n) {
    GuardPrimitive p;
    p.kind = kind;
    p.x = p.y = x;
    p.columns = p.rows = n;
    p.octaves = n;
    return p;
  };
  struct Case {
    const char* what;
    GuardPrimitive primitive;
    Rect region;
    std::uint64_t cost;
  };
  const Case cases[] = {
      {"morphology radius 8", primitive(PrimitiveKind::Morphology, 8, 0), {0, 0, 4096, 4096}, 0},
      {"morphology radius 1000", primitive(PrimitiveKind::Morphology, 1000, 0), {0, 0, 4096, 4096},
       16777216ull * 3999744ull},
      {"convolution 16 × 16", primitive(PrimitiveKind::ConvolveMatrix, 0, 16), {0, 0, 100, 100}, 0},
      {"convolution 17 × 17", primitive(PrimitiveKind::ConvolveMatrix, 0, 17), {0, 0, 100, 100}, 10000 * 33},
      {"turbulence 17 octaves", primitive(PrimitiveKind::Turbulence, 0, 17), {0, 0, 1000, 1000}, 16000000},
  };
  for (const Case& c : cases) {
    GuardFilter filter{c.region, {c.primitive}};
    const GuardGroup root = with_filter(filter);
    std::uint64_t budget = kCostWalkBudget;
    EXPECT_EQ(filter_cost(root, {}, 0, budget, kCostWalkNesting), c.cost) << c.what;
  }
  GuardFilter costly{{0, 0, 4096, 4096}, {primitive(PrimitiveKind::Morphology, 1000, 0)}};
  EXPECT_EQ(outcome(with_filter(costly)),
            "the drawing's filters are too costly to render (a large morphology radius, convolution "
            "kernel or turbulence octave count, or patterns nested too deep)");
  GuardFilter sixty_four{{0, 0, 16, 16}, std::vector<GuardPrimitive>(64)};
  GuardFilter sixty_five{{0, 0, 16, 16}, std::vector<GuardPrimitive>(65)};
  EXPECT_EQ(outcome(with_filter(sixty_four)), "passes");
  EXPECT_EQ(outcome(with_filter(sixty_five)), "a filter has too many primitives (limit 64)");
}

TEST(SvgRenderGuard, SharedPatternsAreWalkedOncePerScaleAndEmptyTilesAddNothing) {
  GuardPattern shared;
  shared.tile = {0, 0, 8, 8};
  shared.root = group();
  GuardGroup root;
  GuardPath path;
  path.fill = &shared;
  for (int i = 0; i < 100000; ++i) root.children.push_back(GuardChild{nullptr, path, std::nullopt});
  EXPECT_EQ(outcome(root), "passes");
  for (int i = 0; i < 1900001; ++i) root.children.push_back(GuardChild{nullptr, GuardPath{}, std::nullopt});
  EXPECT_EQ(outcome(root), "the drawing has more than 2000000 elements to check");

  GuardPattern tiny;
  tiny.tile = {0, 0, 0, 8};
  GuardGroup deep = nested(2200, 1);
  tiny.root = std::make_unique<GuardGroup>(std::move(deep));
  GuardGroup uses_tiny;
  GuardPath tiny_path;
  tiny_path.fill = &tiny;
  uses_tiny.children.push_back(GuardChild{nullptr, tiny_path, std::nullopt});
  EXPECT_EQ(outcome(uses_tiny), "passes");
}

}  // namespace
}  // namespace tessaphon::svg
