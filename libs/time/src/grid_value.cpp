#include "tessaphon/time/grid_value.hpp"

#include <cmath>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/time/time_error.hpp"

namespace tessaphon::time {

namespace {

template <typename Enum, std::size_t N>
std::string_view name_in(const std::array<std::string_view, N>& names, Enum value) {
  const auto i = static_cast<std::size_t>(value);
  return i < N ? names[i] : std::string_view{};
}

template <typename Enum, std::size_t N>
std::optional<Enum> find_name(const std::array<std::string_view, N>& names,
                              std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<Enum>(i);
  return std::nullopt;
}

constexpr std::array<std::string_view, 8> kNoteLabels = {
    "1 bar", "Whole note", "1/2 note", "1/4 note", "1/8 note", "1/16 note", "1/32 note", "1/64 note"};
constexpr std::array<std::string_view, 6> kTimecodeLabels = {
    "1 second", "5 frames", "1 frame", "1/2 frame", "1/4 frame", "1 subframe"};
constexpr std::array<std::string_view, 6> kTimecodeKeys = {
    "second", "5_frames", "frame", "half_frame", "quarter_frame", "subframe"};
constexpr std::array<std::string_view, 4> kFeetFramesLabels = {
    "1 foot", "1 frame", "1/4 frame", "1 subframe"};
constexpr std::array<std::string_view, 4> kFeetFramesKeys = {
    "foot", "frame", "quarter_frame", "subframe"};

// One notch along a ladder of `count` enumerated steps ordered from coarse to fine.
template <typename Enum>
Enum step_along(Enum value, std::size_t count, bool coarser) {
  const auto i = static_cast<std::size_t>(value);
  if (coarser) return i == 0 ? value : static_cast<Enum>(i - 1);
  return i + 1 >= count ? value : static_cast<Enum>(i + 1);
}

double step_seconds(double s, bool coarser) {
  static constexpr double kRising[] = {0.001, 0.01, 0.1, 0.5, 1.0};
  static constexpr double kFalling[] = {1.0, 0.5, 0.1, 0.01, 0.001};
  if (coarser) {
    for (double v : kRising)
      if (v > s) return v;
  } else {
    for (double v : kFalling)
      if (v < s) return v;
  }
  return s;  // past either end, or not a number
}

std::int64_t step_frames(std::int64_t n, bool coarser) {
  if (coarser) {
    if (n <= 0) return 1;
    if (n < 10) return 10;
    if (n < 100) return 100;
    return n;
  }
  if (n > 100) return 100;
  if (n > 10) return 10;
  if (n > 1) return 1;
  return n;
}

std::int64_t step_samples(std::int64_t n, bool coarser) {
  if (coarser) {
    if (n <= 0) return 1;
    if (n == 1) return 2;
    if (n < 10) return 10;
    if (n < 100) return 100;
    if (n < 1000) return 1000;
    if (n < 10000) return 10000;
    return n;
  }
  if (n > 10000) return 10000;
  if (n > 1000) return 1000;
  if (n > 100) return 100;
  if (n > 10) return 10;
  if (n > 2) return 2;
  if (n == 2) return 1;
  return n;
}

std::string counted(std::int64_t n, std::string_view unit) {
  std::string out = std::to_string(n);
  out += ' ';
  out += unit;
  if (n != 1) out += 's';
  return out;
}

template <typename Enum, std::size_t N>
std::optional<Enum> match_step(std::string_view text, const std::array<std::string_view, N>& keys,
                               const std::array<std::string_view, N>& labels) {
  const std::string lower = base::ascii_lower(text);
  for (std::size_t i = 0; i < N; ++i)
    if (text == keys[i] || lower == base::ascii_lower(labels[i])) return static_cast<Enum>(i);
  return std::nullopt;
}

template <class... F>
struct Overload : F... {
  using F::operator()...;
};

}  // namespace

std::string_view note_value_name(NoteValue value) { return name_in(NOTE_VALUE_NAMES, value); }

std::optional<NoteValue> note_value_from_name(std::string_view name) {
  return find_name<NoteValue>(NOTE_VALUE_NAMES, name);
}

std::string_view timecode_step_name(TimecodeStep step) {
  return name_in(TIMECODE_STEP_NAMES, step);
}

std::optional<TimecodeStep> timecode_step_from_name(std::string_view name) {
  return find_name<TimecodeStep>(TIMECODE_STEP_NAMES, name);
}

std::string_view feet_frames_step_name(FeetFramesStep step) {
  return name_in(FEET_FRAMES_STEP_NAMES, step);
}

std::optional<FeetFramesStep> feet_frames_step_from_name(std::string_view name) {
  return find_name<FeetFramesStep>(FEET_FRAMES_STEP_NAMES, name);
}

std::string_view grid_value_name(const GridValue& value) {
  return GRID_VALUE_NAMES[value.index()];
}

GridValue step_grid_value(const GridValue& value, bool coarser) {
  return std::visit(
      Overload{
          [&](GridNote v) -> GridValue {
            v.value = step_along(v.value, NOTE_VALUE_NAMES.size(), coarser);
            return v;
          },
          [&](const GridSeconds& v) -> GridValue { return GridSeconds{step_seconds(v.seconds, coarser)}; },
          [&](const GridFrames& v) -> GridValue { return GridFrames{step_frames(v.frames, coarser)}; },
          [&](const GridTimecode& v) -> GridValue {
            return GridTimecode{step_along(v.step, TIMECODE_STEP_NAMES.size(), coarser)};
          },
          [&](const GridFeetFrames& v) -> GridValue {
            return GridFeetFrames{step_along(v.step, FEET_FRAMES_STEP_NAMES.size(), coarser)};
          },
          [&](const GridSamples& v) -> GridValue { return GridSamples{step_samples(v.samples, coarser)}; },
      },
      value);
}

std::string grid_value_label(const GridValue& value) {
  return std::visit(
      Overload{
          [](const GridNote& v) {
            std::string out(name_in(kNoteLabels, v.value));
            if (v.dotted) out += " dotted";
            if (v.triplet) out += " triplet";
            return out;
          },
          [](const GridSeconds& v) {
            if (v.seconds >= 1.0)
              return shortest_decimal(v.seconds) + (v.seconds == 1.0 ? " second" : " seconds");
            return std::to_string(base::round_to_i64(v.seconds * 1000.0)) + " ms";
          },
          [](const GridFrames& v) { return counted(v.frames, "frame"); },
          [](const GridTimecode& v) { return std::string(name_in(kTimecodeLabels, v.step)); },
          [](const GridFeetFrames& v) { return std::string(name_in(kFeetFramesLabels, v.step)); },
          [](const GridSamples& v) { return counted(v.samples, "sample"); },
      },
      value);
}

std::optional<TimecodeStep> parse_timecode_step(std::string_view text) {
  return match_step<TimecodeStep>(text, kTimecodeKeys, kTimecodeLabels);
}

std::optional<FeetFramesStep> parse_feet_frames_step(std::string_view text) {
  return match_step<FeetFramesStep>(text, kFeetFramesKeys, kFeetFramesLabels);
}

}  // namespace tessaphon::time
