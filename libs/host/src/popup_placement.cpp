#include "tessaphon/host/popup_placement.hpp"

#include <cmath>

namespace tessaphon::host {
namespace {

// fmin and fmax ignore a NaN operand, which the placement relies on.
float lo(float a, float b) { return std::fmin(a, b); }
float hi(float a, float b) { return std::fmax(a, b); }
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

PopupRect finite(PopupRect r) {
  return {finite_or_zero(r.x0), finite_or_zero(r.y0), finite_or_zero(r.x1), finite_or_zero(r.y1)};
}
PopupPoint finite(PopupPoint p) { return {finite_or_zero(p.x), finite_or_zero(p.y)}; }

PopupSide opposite(PopupSide side) {
  switch (side) {
    case PopupSide::Below: return PopupSide::Above;
    case PopupSide::Above: return PopupSide::Below;
    case PopupSide::Start: return PopupSide::End;
    case PopupSide::End: return PopupSide::Start;
  }
  return side;
}

bool is_vertical(PopupSide side) { return side == PopupSide::Below || side == PopupSide::Above; }

float clamp_into(float v, float min, float max) { return hi(lo(v, max), min); }

}  // namespace

PopupPlacement place_popup(const PopupRequest& request) {
  const bool rtl = request.right_to_left;
  PopupRect a = finite(request.anchor);
  a.x1 = hi(a.x0, a.x1);
  a.y1 = hi(a.y0, a.y1);
  const PopupPoint bmin = finite(request.bounds_min);
  PopupPoint bmax = finite(request.bounds_max);
  bmax.x = hi(bmax.x, bmin.x);
  bmax.y = hi(bmax.y, bmin.y);
  const PopupPoint shift = finite(request.shift);
  const float gap = hi(finite_or_zero(request.gap), 0.0f);
  const float wanted_height = hi(finite_or_zero(request.height), 0.0f);
  const float bounds_width = bmax.x - bmin.x;
  const float bounds_height = bmax.y - bmin.y;

  float min_width = 0;
  if (request.min_width_mode == 1) {
    if (is_vertical(request.side)) min_width = a.x1 - a.x0;
  } else if (request.min_width_mode != 0) {
    min_width = hi(finite_or_zero(request.min_width), 0.0f);
  }
  const float w = hi(hi(finite_or_zero(request.width), min_width), 0.0f);

  const float left = a.x0 - bmin.x;
  const float right = bmax.x - a.x1;
  auto room = [&](PopupSide side) {
    switch (side) {
      case PopupSide::Below: return bmax.y - a.y1;
      case PopupSide::Above: return a.y0 - bmin.y;
      case PopupSide::Start: return rtl ? right : left;
      case PopupSide::End: return rtl ? left : right;
    }
    return 0.0f;
  };

  PopupSide side = request.side;
  const bool shrink = request.shrink_vertically && is_vertical(request.side);
  if (request.forced_side) {
    side = *request.forced_side;
  } else {
    const float extent = is_vertical(side) ? wanted_height : w;
    const float p = room(side) - gap;
    const float o = room(opposite(side)) - gap;
    const bool keep = p >= extent || p >= o || (shrink && extent > o);
    if (!keep) side = opposite(side);
  }

  const float space = hi(room(side) - gap, 0.0f);
  float width, height, x, y;
  if (is_vertical(side)) {
    width = lo(w, bounds_width);
    height = lo(lo(wanted_height, shrink ? bounds_height : space), bounds_height);
    y = side == PopupSide::Below ? a.y1 + gap : a.y0 - gap - height;
    if (request.align == 0) x = rtl ? a.x1 - width : a.x0;
    else if (request.align == 1) x = (a.x0 + a.x1) / 2 - width / 2;
    else x = rtl ? a.x0 : a.x1 - width;
  } else {
    width = lo(lo(w, space), bounds_width);
    height = lo(wanted_height, bounds_height);
    const bool on_left = (side == PopupSide::Start) != rtl;
    x = on_left ? a.x0 - gap - width : a.x1 + gap;
    enum { Start, Center, End } align;
    if (request.flip_alignment) {
      align = request.align == 0 ? Start : request.align == 2 ? End : Center;
      if (align == Start && a.y0 + height > bmax.y && a.y1 - height >= bmin.y) align = End;
      else if (align == End && a.y1 - height < bmin.y && a.y0 + height <= bmax.y) align = Start;
    } else {
      align = request.align == 0 ? Start : request.align == 1 ? Center : End;
    }
    if (align == Start) y = a.y0;
    else if (align == Center) y = (a.y0 + a.y1) / 2 - height / 2;
    else y = a.y1 - height;
  }

  const float max_x = hi(bmax.x - width, bmin.x);
  const float max_y = hi(bmax.y - height, bmin.y);
  x = clamp_into(x, bmin.x, max_x);
  y = clamp_into(y, bmin.y, max_y);
  float sx = clamp_into(x + shift.x, bmin.x, max_x);
  float sy = clamp_into(y + shift.y, bmin.y, max_y);
  if (request.keep_clear) {
    PopupRect k = finite(*request.keep_clear);
    k.x1 = hi(k.x0, k.x1);
    k.y1 = hi(k.y0, k.y1);
    if (sy + height >= k.y0 && sx + width >= k.x0 && sx <= k.x1 && sy <= k.y1) {
      sx = x;
      sy = y;
    }
  }
  return {{sx, sy, sx + width, sy + height}, side};
}

}  // namespace tessaphon::host
