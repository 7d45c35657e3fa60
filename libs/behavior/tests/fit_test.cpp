#include "tessaphon/behavior/fit.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tessaphon::behavior;

std::vector<std::size_t> indices(const FitResult& r) {
  std::vector<std::size_t> out;
  for (const auto& v : r.visible) out.push_back(v.index);
  return out;
}

TEST(FitShrink, SharesOneCapWhenTheMinimumsFit) {
  const float w[] = {100, 100, 100};
  const FitResult r = fit_shrink_or_overflow(w, 0, false, 250, 40, 20);
  ASSERT_EQ(r.visible.size(), 3u);
  for (const auto& v : r.visible) EXPECT_NEAR(v.width, 250.0F / 3, 0.01F);
  EXPECT_TRUE(r.overflow.empty());
  EXPECT_EQ(r.overflow_width, 0.0F);
}

TEST(FitShrink, NarrowItemsKeepTheirWidthUnderTheCap) {
  const float w[] = {30, 200, 200};
  const FitResult r = fit_shrink_or_overflow(w, 0, false, 250, 40, 20);
  EXPECT_EQ(r.visible[0].width, 30.0F);
  EXPECT_NEAR(r.visible[1].width, 110.0F, 0.01F);
  EXPECT_NEAR(r.visible[2].width, 110.0F, 0.01F);
}

TEST(FitShrink, OverflowsWhatTheMinimumsCannotHold) {
  const float w[] = {100, 100, 100};
  struct Case {
    const char* what;
    std::size_t active;
    bool keep;
    std::vector<FitVisible> visible;
    std::vector<std::size_t> overflow;
  };
  const Case cases[] = {
      {"active first, then every item that still fits", 2, false, {{0, 40}, {2, 40}}, {1}},
      {"active index past the end is the last", 99, false, {{0, 40}, {2, 40}}, {1}},
      {"the kept active item leaves no room", 2, true, {{2, 80}}, {0, 1}},
  };
  for (const Case& c : cases) {
    const FitResult r = fit_shrink_or_overflow(w, c.active, c.keep, 100, 40, 20);
    EXPECT_EQ(r.overflow, c.overflow) << c.what;
    EXPECT_EQ(r.overflow_width, 20.0F) << c.what;
    ASSERT_EQ(r.visible.size(), c.visible.size()) << c.what;
    for (std::size_t i = 0; i < c.visible.size(); ++i) {
      EXPECT_EQ(r.visible[i].index, c.visible[i].index) << c.what;
      EXPECT_NEAR(r.visible[i].width, c.visible[i].width, 0.01F) << c.what;
    }
  }
}

TEST(FitShrink, ALaterNarrowerItemTakesASkippedPlace) {
  const float w[] = {100, 100, 10};
  const FitResult r = fit_shrink_or_overflow(w, 0, false, 80, 40, 20);
  EXPECT_EQ(indices(r), (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(r.overflow, (std::vector<std::size_t>{1}));
  EXPECT_NEAR(r.visible[0].width, 50.0F, 0.01F);
  EXPECT_EQ(r.visible[1].width, 10.0F);
}

TEST(FitShrink, KeepingTheActiveItemEndsTheOthersAtTheFirstMisfit) {
  const float w[] = {100, 10, 100, 10};
  const FitResult r = fit_shrink_or_overflow(w, 0, true, 130, 40, 20);
  // Room after the control and the active item is 10: item 1 fits, item 2 ends the prefix.
  EXPECT_EQ(indices(r), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(r.overflow, (std::vector<std::size_t>{2, 3}));
}

TEST(FitShrink, SanitisesWidths) {
  const float w[] = {NAN, INFINITY, 5000000, -3};
  const FitResult r = fit_shrink_or_overflow(w, 0, false, 2000000, 0, 0);
  ASSERT_EQ(r.visible.size(), 4u);
  EXPECT_EQ(r.visible[0].width, 0.0F);
  EXPECT_EQ(r.visible[1].width, 0.0F);
  EXPECT_EQ(r.visible[2].width, 1000000.0F);
  EXPECT_EQ(r.visible[3].width, 0.0F);
  const float one[] = {500};
  EXPECT_EQ(fit_shrink_or_overflow(one, 0, false, 120, 40, 20).visible, (std::vector<FitVisible>{{0, 120}}));
  EXPECT_EQ(fit_shrink_or_overflow({}, 0, false, 120, 40, 20), FitResult{});
}

TEST(FitPreferred, PreferredItemsComeFirstAndEachPassStopsAtAMisfit) {
  struct Case {
    const char* what;
    std::vector<float> widths;
    std::vector<std::uint8_t> preferred;
    std::size_t active;
    float available;
    std::vector<FitVisible> visible;
    std::vector<std::size_t> overflow;
  };
  const Case cases[] = {
      {"preferred item stays, the last overflows", {50, 50, 50}, {0, 1, 0}, 0, 120, {{0, 50}, {1, 50}}, {2}},
      {"a preferred misfit ends the first pass, the second still runs",
       {10, 90, 10, 10},
       {0, 1, 1},
       0,
       70,
       {{0, 10}, {3, 10}},
       {1, 2}},
      {"the active item shrinks to the rest", {300, 50}, {}, 0, 120, {{0, 100}}, {1}},
      {"missing flags count as 0", {50, 50, 50}, {}, 2, 120, {{0, 50}, {2, 50}}, {1}},
  };
  for (const Case& c : cases) {
    const FitResult r = fit_preferred_or_overflow(c.widths, c.active, c.preferred, c.available, 20);
    EXPECT_EQ(r.visible, c.visible) << c.what;
    EXPECT_EQ(r.overflow, c.overflow) << c.what;
  }
}

TEST(FitCollapse, CollapsesThenHidesFromTheEnd) {
  using P = FitPolicy;
  const auto item = [](float w, bool collapsible, std::uint16_t group = 0, P policy = P::MayHide) {
    return GroupFitItem{collapsible, 30, w, group, policy};
  };
  struct Case {
    const char* what;
    std::vector<GroupFitItem> items;
    float available;
    GroupFitResult want;
  };
  const Case cases[] = {
      {"the collapsible item collapses", {item(80, false), item(80, false), item(80, true)}, 200, {{0, 1, 2}, {}, {2}}},
      {"everything fits", {item(80, false), item(80, false), item(80, true)}, 248, {{0, 1, 2}, {}, {}}},
      {"outer gaps between groups", {item(80, false), item(80, false, 1), item(80, false, 2)}, 259,
       {{0, 1}, {2}, {}}},
      {"hiding from the end, never-hide items stay",
       {item(80, false), item(80, false, 0, P::NeverHide), item(80, false)},
       100,
       {{1}, {0, 2}, {}}},
      {"an always-hidden item costs the control and a gap", {item(80, false), item(80, false, 0, P::AlwaysHide)}, 109,
       {{0}, {1}, {}}},
      {"an always-hidden item with no room", {item(80, false), item(80, false, 0, P::AlwaysHide)}, 108,
       {{}, {0, 1}, {}}},
      {"a collapsed item that is hidden later is only hidden",
       {item(80, false), item(80, true)},
       50,
       {{}, {0, 1}, {}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fit_collapse_or_hide(c.items, c.available, 4, 10, 25), c.want) << c.what;
}

}  // namespace
