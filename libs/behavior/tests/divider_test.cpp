#include "tessaphon/behavior/divider.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace tessaphon::behavior;

TEST(Divider, Drags) {
  const std::vector<Pane> three(3, Pane{100, 50, 500});
  std::vector<Pane> full = three;
  full[0].size = 500;  // at its maximum
  struct Case {
    const char* what;
    std::vector<Pane> panes;
    std::size_t k;
    bool neighbours_only;
    float target;
    std::vector<float> sizes;
  };
  const Case cases[] = {
      {"nearest pane gives way first, then the next", three, 0, false, 180, {180, 50, 70}},
      {"neighbours only: the movement stops at pane 1's minimum", three, 0, true, 180, {150, 50, 100}},
      {"towards the start the panes before give way", three, 1, false, 120, {70, 50, 180}},
      {"beyond all capacity the movement is clamped", three, 1, false, -1000, {50, 50, 200}},
      {"a pane at its maximum blocks growing", full, 0, false, 600, {500, 100, 100}},
      {"but not shrinking", full, 0, false, 480, {480, 120, 100}},
      {"neighbours only keeps the base of the panes before", three, 1, true, 180, {100, 80, 120}},
      {"the divider after the last pane changes nothing", three, 2, false, 0, {100, 100, 100}},
      {"a huge divider index changes nothing", three, std::numeric_limits<std::size_t>::max(), false, 0,
       {100, 100, 100}},
      {"an infinite target changes nothing", three, 0, false, INFINITY, {100, 100, 100}},
      {"a NaN target changes nothing", three, 0, false, NAN, {100, 100, 100}},
      {"a pane below its minimum gives nothing", {{40, 50, 500}, {100, 50, 500}}, 0, false, 0, {40, 100}},
  };
  for (const Case& c : cases) EXPECT_EQ(divider_drag(c.panes, c.k, c.neighbours_only, c.target), c.sizes) << c.what;
  EXPECT_TRUE(divider_drag({}, 0, false, 10).empty());
}

}  // namespace
