#include "tessaphon/ui_widgets/tabs/strip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using namespace tessaphon::ui_widgets;
using Ids = std::vector<std::uint64_t>;

// Five tabs 100 wide from x = 0, ids 10, 11, ...; the strip is 24 high.
struct Tabs : StripItems {
  std::set<std::size_t> absent, skipped;
  bool is_absent(std::size_t i) const override { return absent.contains(i); }
  bool is_skipped(std::size_t i) const override { return skipped.contains(i); }
  std::uint64_t id(std::size_t i) const override { return 10 + i; }
  float start(std::size_t i) const override { return 100.0F * static_cast<float>(i); }
  float size(std::size_t) const override { return 100.0F; }
  float cross_extent() const override { return 24.0F; }
};

const std::vector<std::size_t> kAll{0, 1, 2, 3, 4};

TEST(BandSelection, MergesByMode) {
  Tabs tabs;
  tabs.skipped = {3};
  using M = BandSelectMode;
  struct Case {
    const char* what;
    Ids current;
    float a[2], b[2];
    M mode;
    Ids want;
  };
  const Case cases[] = {
      {"replace with the hits", {14}, {150, 5}, {250, 20}, M::Replace, {11, 12}},
      {"a zero-width band on an edge hits both sides", {}, {200, 5}, {200, 5}, M::Replace, {11, 12}},
      {"a band touching nothing empties the selection", {11}, {150, 30}, {250, 40}, M::Replace, {}},
      {"a band above the strip touches nothing", {}, {150, -10}, {250, -1}, M::Replace, {}},
      {"skipped items are never hit", {}, {250, 0}, {450, 10}, M::Replace, {12, 14}},
      {"add keeps order and appends new hits in strip order", {14, 11}, {250, 5}, {50, 10}, M::Add, {14, 11, 10, 12}},
      {"toggle of exactly the selection empties it", {11, 12}, {150, 5}, {250, 10}, M::Toggle, {}},
      {"toggle of nothing keeps it", {12, 10}, {150, 50}, {250, 60}, M::Toggle, {12, 10}},
      {"toggle swaps", {10, 11}, {150, 5}, {250, 10}, M::Toggle, {10, 12}},
      {"subtract never adds", {12, 14}, {50, 5}, {250, 10}, M::Subtract, {14}},
      {"a NaN x takes the other corner's", {}, {NAN, 5}, {150, 10}, M::Replace, {11}},
      {"both NaN hits nothing", {}, {NAN, 5}, {NAN, 10}, M::Replace, {}},
  };
  // The corner order of the table cases never matters.
  for (const Case& c : cases) {
    BandRequest r{c.current, {c.a[0], c.a[1]}, {c.b[0], c.b[1]}, c.mode};
    EXPECT_EQ(merge_band_selection(r, tabs, kAll), c.want) << c.what;
    std::swap(r.a, r.b);
    EXPECT_EQ(merge_band_selection(r, tabs, kAll), c.want) << c.what << " (corners swapped)";
  }
}

TEST(BandSelection, OnlyCandidatesInTheirOrderAreHit) {
  Tabs tabs;
  tabs.absent = {1};
  const Ids hits = band_hits(tabs, {4, 1, 0, 2}, Band{0, 0, 1000, 10});
  EXPECT_EQ(hits, (Ids{14, 10, 12}));
}

}  // namespace
