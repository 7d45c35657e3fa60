#include "tessaphon/time/grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/time/frame_units.hpp"
#include "tessaphon/time/timecode.hpp"
#include "wide.hpp"

namespace tessaphon::time {

namespace {

using base::round_to_i64;
using base::saturating_add;
using base::saturating_mul;
using base::saturating_sub;
using wide::i128;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

template <class... F>
struct Overload : F... {
  using F::operator()...;
};

double clamped_seconds(double s) { return std::clamp(s, 0.00001, 3600.0); }

std::int64_t clamped_frames(std::int64_t n) { return std::clamp<std::int64_t>(n, 1, 1000000); }

double samples_per_frame(std::uint32_t rate, FrameRate fr) {
  return static_cast<double>(rate) * static_cast<double>(frame_rate_den(fr)) /
         static_cast<double>(frame_rate_num(fr));
}

// Frames in one step of a frame-based value; a whole count or 0.5, 0.25, 0.01.
struct FrameStep {
  double frames;
  std::int64_t whole;  // 0 when the step is a fraction of a frame
};

FrameStep timecode_step_frames(TimecodeStep step, FrameRate fr) {
  switch (step) {
    case TimecodeStep::Second: {
      const std::int64_t n = nominal_fps(fr);
      return {static_cast<double>(n), n};
    }
    case TimecodeStep::FiveFrames: return {5.0, 5};
    case TimecodeStep::Frame: return {1.0, 1};
    case TimecodeStep::HalfFrame: return {0.5, 0};
    case TimecodeStep::QuarterFrame: return {0.25, 0};
    case TimecodeStep::SubFrame: return {0.01, 0};
  }
  return {1.0, 1};
}

double feet_frames_step_frames(FeetFramesStep step) {
  switch (step) {
    case FeetFramesStep::Foot: return 16.0;
    case FeetFramesStep::Frame: return 1.0;
    case FeetFramesStep::QuarterFrame: return 0.25;
    case FeetFramesStep::SubFrame: return 0.01;
  }
  return 1.0;
}

std::int64_t note_ticks(const GridNote& note, const TempoMapData& map, std::int64_t at_tick) {
  std::int64_t length = 0;
  switch (note.value) {
    case NoteValue::Bar: length = meter_bar_ticks(meter_at(map, at_tick)); break;
    case NoteValue::Whole: length = 3840; break;
    case NoteValue::Half: length = 1920; break;
    case NoteValue::Quarter: length = 960; break;
    case NoteValue::Eighth: length = 480; break;
    case NoteValue::Sixteenth: length = 240; break;
    case NoteValue::ThirtySecond: length = 120; break;
    case NoteValue::SixtyFourth: length = 60; break;
  }
  if (note.dotted) length += length / 2;
  if (note.triplet) length = std::max<std::int64_t>(length * 2 / 3, 1);
  return length;
}

bool is_drop_second(const GridTimecode& tc, FrameRate fr) {
  return tc.step == TimecodeStep::Second && is_drop_frame(fr);
}

// The timecode second of frame `index` at a drop-frame rate, as labelled: the first second of a
// dropped minute begins at label ;02 (;04), so it is that many frames shorter.
std::int64_t drop_second_start(std::int64_t index, std::uint32_t rate, FrameRate fr) {
  const auto magnitude = static_cast<std::uint64_t>(index < 0 ? -static_cast<i128>(index) : index);
  TimecodeFields fields;
  fields.hours = static_cast<std::int64_t>(magnitude / 3600);
  fields.minutes = static_cast<std::int64_t>((magnitude / 60) % 60);
  fields.seconds = static_cast<std::int64_t>(magnitude % 60);
  const bool dropped_minute = magnitude % 60 == 0 && (magnitude / 60) % 10 != 0;
  fields.frames = dropped_minute ? dropped_frames_per_minute(fr) : 0;
  fields.negative = index < 0;
  return frames_to_samples(fr, timecode_to_frames(fields, fr), rate);
}

std::int64_t drop_second_index(std::int64_t position, std::uint32_t rate, FrameRate fr) {
  // The timecode second of the frame holding the position, counted in 128 bits so that the
  // estimate is right also where the frame count does not fit in 64 bits; the searches below
  // then move it by a cell at most, and stop where the cell starts saturate.
  const i128 frame = wide::floor_div(static_cast<i128>(position) * frame_rate_num(fr),
                                     static_cast<i128>(frame_rate_den(fr)) * rate);
  using u128 = unsigned __int128;
  u128 labels = static_cast<u128>(frame < 0 ? -frame : frame);
  const u128 fps = nominal_fps(fr);
  const u128 drop = dropped_frames_per_minute(fr);
  const u128 per_ten = fps * 600 - 9 * drop;
  const u128 per_minute = fps * 60 - drop;
  const u128 rest = labels % per_ten;
  labels += 9 * drop * (labels / per_ten);
  if (rest > drop) labels += drop * ((rest - drop) / per_minute);
  const i128 seconds = static_cast<i128>(labels / fps);
  std::int64_t index = wide::saturate(frame < 0 ? -seconds : seconds);

  while (index > kMin && position < drop_second_start(index, rate, fr)) --index;
  while (index < kMax) {
    const std::int64_t next = drop_second_start(index + 1, rate, fr);
    if (position < next) break;
    if (next == kMax && drop_second_start(index, rate, fr) == kMax) break;
    ++index;
  }
  return index;
}

// Start of cell k of a grid of `whole` frames (exact) or of a fraction of a frame.
std::int64_t frame_cell_start(const FrameStep& step, std::int64_t k, std::uint32_t rate,
                              FrameRate fr) {
  if (step.whole > 0) {
    const i128 frames = saturating_mul(k, step.whole);
    return wide::saturate(wide::ceil_div(frames * rate * frame_rate_den(fr),
                                         static_cast<i128>(frame_rate_num(fr))));
  }
  return round_to_i64(static_cast<double>(k) *
                      std::max(step.frames * samples_per_frame(rate, fr), 1.0));
}

FrameStep frame_step_of(const GridValue& value, FrameRate fr) {
  if (const auto* frames = std::get_if<GridFrames>(&value)) {
    const std::int64_t n = clamped_frames(frames->frames);
    return {static_cast<double>(n), n};
  }
  if (const auto* tc = std::get_if<GridTimecode>(&value)) return timecode_step_frames(tc->step, fr);
  return {1.0, 1};
}

std::int64_t floor_div(std::int64_t x, std::int64_t y) {
  return wide::saturate(wide::floor_div(x, y));
}

std::int64_t plus_one(std::int64_t v) { return v == kMax ? v : v + 1; }

std::int64_t note_floor(const GridNote& note, std::int64_t position, std::uint32_t rate,
                        const TempoMapData& map) {
  // The tick holding the position: floor of the exact tick, corrected by the rounded samples.
  const std::int64_t rough = round_to_i64(std::floor(samples_to_tick_exact(map, position, rate)));
  std::int64_t u;
  if (tick_to_samples(map, rough, rate) > position)
    u = saturating_sub(rough, 1);
  else if (tick_to_samples(map, saturating_add(rough, 1), rate) > position)
    u = rough;
  else
    u = saturating_add(rough, 1);

  const std::int64_t bar_start = bar_start_tick(map, bar_beat_at(map, u).bar);
  const bool from_zero =
      note.value == NoteValue::Whole || (note.value == NoteValue::Bar && note.dotted);
  const std::int64_t origin = from_zero ? 0 : bar_start;
  const std::int64_t length = note_ticks(note, map, origin);
  const std::int64_t steps = floor_div(saturating_sub(u, origin), length);
  return tick_to_samples(map, saturating_add(origin, saturating_mul(length, steps)), rate);
}

std::int64_t note_next(const GridNote& note, std::int64_t position, std::uint32_t rate,
                       const TempoMapData& map, FrameRate fr) {
  const GridValue value{note};
  const std::int64_t ahead = saturating_add(position, grid_step_length(value, position, rate, map, fr));
  const std::int64_t floor = note_floor(note, ahead, rate, map);
  const std::int64_t next = floor > position ? floor : ahead;
  if (note.value == NoteValue::Bar) return next;
  const std::int64_t bar = bar_beat_at(map, samples_to_tick(map, position, rate)).bar;
  const std::int64_t bar_line =
      tick_to_samples(map, bar_start_tick(map, saturating_add(bar, 1)), rate);
  return bar_line > position ? std::min(next, bar_line) : next;
}

}  // namespace

std::int64_t grid_step_length(const GridValue& value, std::int64_t position, std::uint32_t rate,
                              const TempoMapData& map, FrameRate fr) {
  const double spf = samples_per_frame(rate, fr);
  const std::int64_t length = std::visit(
      Overload{
          [&](const GridSamples& v) { return std::max<std::int64_t>(v.samples, 1); },
          [&](const GridSeconds& v) {
            return round_to_i64(static_cast<double>(rate) * clamped_seconds(v.seconds));
          },
          [&](const GridFrames& v) {
            return round_to_i64(static_cast<double>(clamped_frames(v.frames)) * spf);
          },
          [&](const GridTimecode& v) {
            return round_to_i64(timecode_step_frames(v.step, fr).frames * spf);
          },
          [&](const GridFeetFrames& v) { return round_to_i64(feet_frames_step_frames(v.step) * spf); },
          [&](const GridNote& v) {
            const std::int64_t at = samples_to_tick(map, position, rate);
            const std::int64_t end = saturating_add(at, note_ticks(v, map, at));
            return saturating_sub(tick_to_samples(map, end, rate), tick_to_samples(map, at, rate));
          },
      },
      value);
  return std::max<std::int64_t>(length, 1);
}

std::int64_t grid_cell_index(const GridValue& value, std::int64_t position, std::uint32_t rate,
                             FrameRate fr) {
  if (const auto* samples = std::get_if<GridSamples>(&value))
    return floor_div(position, std::max<std::int64_t>(samples->samples, 1));
  if (const auto* tc = std::get_if<GridTimecode>(&value); tc && is_drop_second(*tc, fr)) {
    // At a rate of 0 every cell would start at sample 0 and the search would never end.
    return drop_second_index(position, std::max<std::uint32_t>(rate, 1), fr);
  }
  double step;
  if (const auto* seconds = std::get_if<GridSeconds>(&value))
    step = static_cast<double>(rate) * clamped_seconds(seconds->seconds);
  else if (std::holds_alternative<GridFrames>(value) || std::holds_alternative<GridTimecode>(value))
    step = frame_step_of(value, fr).frames * samples_per_frame(rate, fr);
  else
    return 0;
  const std::int64_t rough =
      round_to_i64(std::floor(static_cast<double>(position) / std::max(step, 1.0)));
  if (position < grid_cell_start(value, rough, rate, fr)) return saturating_sub(rough, 1);
  if (position < grid_cell_start(value, saturating_add(rough, 1), rate, fr)) return rough;
  return saturating_add(rough, 1);
}

std::int64_t grid_cell_start(const GridValue& value, std::int64_t index, std::uint32_t rate,
                             FrameRate fr) {
  if (const auto* samples = std::get_if<GridSamples>(&value))
    return saturating_mul(index, std::max<std::int64_t>(samples->samples, 1));
  if (const auto* seconds = std::get_if<GridSeconds>(&value))
    return round_to_i64(static_cast<double>(index) *
                        std::max(static_cast<double>(rate) * clamped_seconds(seconds->seconds), 1.0));
  if (const auto* tc = std::get_if<GridTimecode>(&value); tc && is_drop_second(*tc, fr))
    return drop_second_start(index, std::max<std::uint32_t>(rate, 1), fr);
  if (std::holds_alternative<GridFrames>(value) || std::holds_alternative<GridTimecode>(value))
    return frame_cell_start(frame_step_of(value, fr), index, rate, fr);
  return 0;
}

std::int64_t grid_floor(const GridValue& value, std::int64_t position, std::uint32_t rate,
                        const TempoMapData& map, FrameRate fr) {
  if (const auto* ff = std::get_if<GridFeetFrames>(&value))
    return frame_unit_start(ff->step, frames_at_rate(ff->step, position, rate, fr, 0), rate, fr, 0);
  if (const auto* note = std::get_if<GridNote>(&value)) return note_floor(*note, position, rate, map);
  return grid_cell_start(value, grid_cell_index(value, position, rate, fr), rate, fr);
}

std::int64_t grid_next(const GridValue& value, std::int64_t position, std::uint32_t rate,
                       const TempoMapData& map, FrameRate fr) {
  if (const auto* ff = std::get_if<GridFeetFrames>(&value))
    return next_frame_unit(ff->step, position, rate, fr, 0);
  if (const auto* note = std::get_if<GridNote>(&value)) return note_next(*note, position, rate, map, fr);
  const std::int64_t index = grid_cell_index(value, position, rate, fr);
  const std::int64_t start = grid_cell_start(value, saturating_add(index, 1), rate, fr);
  return start > position ? start : plus_one(position);
}

std::vector<std::int64_t> grid_lines(const GridValue& value, std::int64_t from, std::int64_t to,
                                     std::uint32_t rate, const TempoMapData& map, FrameRate fr,
                                     std::size_t max_count) {
  if (const auto* ff = std::get_if<GridFeetFrames>(&value))
    return frame_unit_boundaries(ff->step, from, to, rate, fr, 0, max_count);
  std::vector<std::int64_t> lines;
  std::int64_t line = grid_floor(value, from, rate, map, fr);
  while (line < to && lines.size() < max_count) {
    if (line >= from) lines.push_back(line);
    const std::int64_t next = grid_next(value, line, rate, map, fr);
    if (next <= line) break;
    line = next;
  }
  return lines;
}

}  // namespace tessaphon::time
