#include "tessaphon/host/popup_placement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

using namespace tessaphon::host;

namespace {

PopupRequest menu_below(PopupRect anchor) {
  PopupRequest r;
  r.anchor = anchor;
  r.width = 150;
  r.height = 80;
  r.gap = 4;
  r.bounds_min = {0, 0};
  r.bounds_max = {800, 600};
  return r;
}

std::string placement_text(const PopupPlacement& p) {
  std::ostringstream os;
  os << "(" << p.rect.x0 << ", " << p.rect.y0 << ", " << p.rect.x1 << ", " << p.rect.y1
     << ") side " << int(p.side);
  return os.str();
}

}  // namespace

TEST(PopupPlacement, PlacesBesideTheAnchorInsideTheBounds) {
  using S = PopupSide;
  struct Case {
    const char* what;
    std::function<void(PopupRequest&)> change;
    PopupPlacement expected;
  };
  const Case cases[] = {
      {"below, aligned at the start", [](PopupRequest&) {}, {{100, 124, 250, 204}, S::Below}},
      {"no room below: above",
       [](PopupRequest& r) { r.anchor = {100, 560, 200, 580}; },
       {{100, 476, 250, 556}, S::Above}},
      {"shrinking changes nothing when it fits above",
       [](PopupRequest& r) {
         r.anchor = {100, 560, 200, 580};
         r.shrink_vertically = true;
       },
       {{100, 476, 250, 556}, S::Above}},
      {"too tall for either side: the larger one, cut to its room",
       [](PopupRequest& r) {
         r.anchor = {100, 300, 200, 320};
         r.height = 500;
       },
       {{100, 0, 250, 296}, S::Above}},
      {"too tall, shrinking: stays below and is pushed up",
       [](PopupRequest& r) {
         r.anchor = {100, 300, 200, 320};
         r.height = 500;
         r.shrink_vertically = true;
       },
       {{100, 100, 250, 600}, S::Below}},
      {"wider than the bounds", [](PopupRequest& r) { r.width = 1000; },
       {{0, 124, 800, 204}, S::Below}},
      {"centered", [](PopupRequest& r) { r.align = 1; }, {{75, 124, 225, 204}, S::Below}},
      {"end aligned", [](PopupRequest& r) { r.align = 2; }, {{50, 124, 200, 204}, S::Below}},
      {"right to left, start aligned", [](PopupRequest& r) { r.right_to_left = true; },
       {{50, 124, 200, 204}, S::Below}},
      {"at least the anchor's width", [](PopupRequest& r) {
         r.width = 10;
         r.min_width_mode = 1;
       },
       {{100, 124, 200, 204}, S::Below}},
      {"a fixed minimum width", [](PopupRequest& r) {
         r.width = 10;
         r.min_width_mode = 2;
         r.min_width = 60;
       },
       {{100, 124, 160, 204}, S::Below}},
      {"start side is left", [](PopupRequest& r) {
         r.side = S::Start;
         r.anchor = {400, 100, 500, 120};
       },
       {{246, 100, 396, 180}, S::Start}},
      {"too narrow on the start side: the end side", [](PopupRequest& r) { r.side = S::Start; },
       {{204, 100, 354, 180}, S::End}},
      {"start side is right in a right-to-left layout",
       [](PopupRequest& r) {
         r.side = S::Start;
         r.right_to_left = true;
       },
       {{204, 100, 354, 180}, S::Start}},
      {"end side, end aligned", [](PopupRequest& r) {
         r.side = S::End;
         r.align = 2;
       },
       {{204, 40, 354, 120}, S::End}},
      {"beside, flipped to end alignment near the bottom",
       [](PopupRequest& r) {
         r.side = S::End;
         r.anchor = {100, 560, 200, 580};
         r.flip_alignment = true;
       },
       {{204, 500, 354, 580}, S::End}},
      {"forced to the opposite side", [](PopupRequest& r) { r.forced_side = S::Above; },
       {{100, 16, 250, 96}, S::Above}},
      {"shifted", [](PopupRequest& r) { r.shift = {10, 20}; }, {{110, 144, 260, 224}, S::Below}},
      {"shift undone when it would cover the kept-clear area",
       [](PopupRequest& r) {
         r.shift = {10, 20};
         r.keep_clear = PopupRect{0, 220, 800, 240};
       },
       {{100, 124, 250, 204}, S::Below}},
      {"a non-finite anchor coordinate counts as 0",
       [](PopupRequest& r) { r.anchor = {NAN, 100, 200, INFINITY}; },
       {{0, 104, 150, 184}, S::Below}},
  };
  for (const auto& c : cases) {
    PopupRequest request = menu_below({100, 100, 200, 120});
    c.change(request);
    EXPECT_EQ(placement_text(place_popup(request)), placement_text(c.expected)) << c.what;
  }
}
