#include "tessaphon/time/frame_units.hpp"

#include <algorithm>
#include <limits>

#include "wide.hpp"

namespace tessaphon::time {

using wide::i128;

namespace {

// A unit as a ratio of frames: unit count = frames * per / every.
struct Ratio {
  i128 per;
  i128 every;
};

Ratio ratio_of(FeetFramesStep unit) {
  switch (unit) {
    case FeetFramesStep::Foot: return {1, 16};
    case FeetFramesStep::Frame: return {1, 1};
    case FeetFramesStep::QuarterFrame: return {4, 1};
    case FeetFramesStep::SubFrame: return {100, 1};
  }
  return {1, 1};
}

i128 rate_or_one(std::uint32_t rate) { return std::max<std::uint32_t>(rate, 1); }

std::int64_t plus_one(std::int64_t v) {
  return v == std::numeric_limits<std::int64_t>::max() ? v : v + 1;
}

}  // namespace

__int128 frames_at_rate(FeetFramesStep unit, std::int64_t samples, std::uint32_t rate,
                        FrameRate fr, std::int64_t offset) {
  const Ratio u = ratio_of(unit);
  const i128 r = rate_or_one(rate);
  const i128 num = frame_rate_num(fr);
  const i128 den = frame_rate_den(fr);
  const i128 position = static_cast<i128>(samples) * num + static_cast<i128>(offset) * den * r;
  const i128 k = wide::floor_div(position * u.per, den * r * u.every);
  return samples >= frame_unit_start(unit, k + 1, rate, fr, offset) ? k + 1 : k;
}

std::int64_t frame_unit_start(FeetFramesStep unit, __int128 index, std::uint32_t rate,
                              FrameRate fr, std::int64_t offset) {
  const Ratio u = ratio_of(unit);
  const i128 units = wide::sub(wide::mul(index, u.every), static_cast<i128>(offset) * u.per);
  const i128 scaled = wide::mul(wide::mul(units, rate_or_one(rate)), frame_rate_den(fr));
  return wide::saturate(wide::ceil_div(scaled, u.per * frame_rate_num(fr)));
}

std::int64_t next_frame_unit(FeetFramesStep unit, std::int64_t samples, std::uint32_t rate,
                             FrameRate fr, std::int64_t offset) {
  const i128 k = frames_at_rate(unit, samples, rate, fr, offset);
  return std::max(frame_unit_start(unit, k + 1, rate, fr, offset), plus_one(samples));
}

std::int64_t snap_to_frame_unit(FeetFramesStep unit, std::int64_t samples, std::uint32_t rate,
                                FrameRate fr, std::int64_t offset) {
  const std::int64_t before =
      frame_unit_start(unit, frames_at_rate(unit, samples, rate, fr, offset), rate, fr, offset);
  const std::int64_t after = next_frame_unit(unit, before, rate, fr, offset);
  const i128 to_after = static_cast<i128>(after) - samples;
  const i128 to_before = static_cast<i128>(samples) - before;
  return to_after < to_before ? after : before;
}

std::vector<std::int64_t> frame_unit_boundaries(FeetFramesStep unit, std::int64_t from,
                                                std::int64_t to, std::uint32_t rate, FrameRate fr,
                                                std::int64_t offset, std::size_t max_count) {
  std::vector<std::int64_t> out;
  std::int64_t b =
      frame_unit_start(unit, frames_at_rate(unit, from, rate, fr, offset), rate, fr, offset);
  while (b < to && out.size() < max_count) {
    if (b >= from) out.push_back(b);
    const std::int64_t n = next_frame_unit(unit, b, rate, fr, offset);
    if (n <= b) break;
    b = n;
  }
  return out;
}

}  // namespace tessaphon::time
