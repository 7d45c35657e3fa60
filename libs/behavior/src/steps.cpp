#include "tessaphon/behavior/steps.hpp"

#include <cmath>
#include <limits>

namespace tessaphon::behavior {

namespace {

template <class T>
T clamp_to(T x, T lo, T hi) {
  return std::fmin(hi, std::fmax(lo, x));
}

}  // namespace

std::optional<std::pair<double, double>> step_span_in_bounds(const SpanInBounds& s, StepKind kind) {
  if (std::isnan(s.min)) return std::nullopt;
  const double len = s.end - s.start;
  const double hi = std::fmax(s.max - len, s.min);
  double start = 0.0;
  switch (kind) {
    case StepKind::PageUp: start = clamp_to(s.start - len, s.min, hi); break;
    case StepKind::PageDown: start = clamp_to(s.start + len, s.min, hi); break;
    case StepKind::Home: start = s.min; break;
    case StepKind::End: start = clamp_to(s.start + (s.max - s.min), s.min, hi); break;
    default: return std::nullopt;
  }
  return std::pair{start, start + len};
}

std::optional<double> step_value_by_key(const SteppedValue& v, bool vertical, StepKind kind,
                                        keymap::Modifiers modifiers) {
  if (!(v.min <= v.max)) return std::nullopt;  // also refuses a NaN bound
  double s = v.step;
  if (modifiers.cmd && !modifiers.alt) s = v.page_step;
  if (modifiers.alt && !modifiers.cmd) s = v.fine_step;
  double delta = 0.0;
  switch (kind) {
    case StepKind::Right:
      if (vertical) return std::nullopt;
      delta = s;
      break;
    case StepKind::Left:
      if (vertical) return std::nullopt;
      delta = -s;
      break;
    case StepKind::Up:
      if (!vertical) return std::nullopt;
      delta = s;
      break;
    case StepKind::Down:
      if (!vertical) return std::nullopt;
      delta = -s;
      break;
    case StepKind::PageUp: delta = v.page_step; break;
    case StepKind::PageDown: delta = -v.page_step; break;
    case StepKind::Home: return v.min;
    case StepKind::End: return v.max;
  }
  return clamp_to(v.value + delta, v.min, v.max);
}

Vec2 clamp_offset(Vec2 offset, float limit) {
  const float l = limit >= 0.0F ? limit : 0.0F;
  const auto one = [l](float x) { return std::isfinite(x) ? clamp_to(x, -l, l) : 0.0F; };
  return {one(offset.x), one(offset.y)};
}

Vec2 auto_scroll_step(AutoScrollState& state, bool count_tick, Vec2 pointer, bool reverse, double dt) {
  if (state.active != 1) return {};
  const float d = pointer.y - state.anchor;
  if (!std::isfinite(d) || std::fabs(d) <= 15.0F) return {};
  const double t = std::isfinite(dt) ? clamp_to(dt, 0.0, 0.1) : 0.0;
  if (count_tick && t > 0.0 && state.ticks != std::numeric_limits<std::uint32_t>::max()) state.ticks += 1;
  const float magnitude = std::pow(std::fmin(std::fabs(d), 1000000.0F), 2.2F) * 0.04F;
  const float speed = d > 0.0F ? -magnitude : magnitude;
  float y = static_cast<float>(speed * t);
  if (reverse) y = -y;
  return {0.0F, y};
}

SpanPlacement place_in_span(const SpanItem& item, const PlaceSpan& span, bool shifted, float max_length, float carry,
                            float shift_base, float shift) {
  SpanPlacement out;
  out.payload = span.payload;
  const float span_len = span.end - span.start;
  if (item.fill > span_len) {
    const float l = std::fmin(max_length, span_len);
    const float lead = span.at_end ? span.end - l : span.start;
    out.item_start = lead;
    out.item_end = lead + l;
    out.before = span.pad;
    out.carry = carry + span.pad;
    out.after = item.trail + carry + span.pad;
    out.rest_start = span.start;
    out.rest_end = span.end;
    out.stretched = true;
    return out;
  }
  const float u = std::fmin(std::fmax(span_len, 0.0F), std::fmax(item.length, 0.0F));
  float rest_start = span.at_end ? span.start : span.start + u;
  float rest_end = span.at_end ? span.end - u : span.end;
  const float b = std::fmin(std::fmax(rest_end - rest_start, 0.0F), std::fmax(item.trail, 0.0F));
  if (span.at_end)
    rest_end -= b;
  else
    rest_start += b;
  const float l = std::fmin(max_length, u);
  out.item_start = span.at_end ? span.end - l : span.start;
  out.item_end = span.at_end ? span.end : span.start + l;
  const float s = shifted ? shift - shift_base : 0.0F;
  out.before = std::fmax(s, 0.0F) + span.pad;
  out.after = std::fmax(-s, 0.0F) + span.pad;
  out.carry = carry + out.before;
  out.rest_start = rest_start;
  out.rest_end = rest_end;
  return out;
}

}  // namespace tessaphon::behavior
