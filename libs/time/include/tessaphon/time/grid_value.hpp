#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tessaphon::time {

// A musical note length for the grid; `Bar` follows the meter in force.
enum class NoteValue : std::uint8_t {
  Bar,
  Whole,
  Half,
  Quarter,
  Eighth,
  Sixteenth,
  ThirtySecond,
  SixtyFourth,
};

// One step of the timecode counter.
enum class TimecodeStep : std::uint8_t {
  Second,  // the nominal whole number of frames of one timecode second
  FiveFrames,
  Frame,
  HalfFrame,
  QuarterFrame,
  SubFrame,  // a hundredth of a frame
};

// One step of the feet+frames counter; also the unit of the frame-unit arithmetic.
enum class FeetFramesStep : std::uint8_t {
  Foot,  // 16 frames of 35 mm film
  Frame,
  QuarterFrame,
  SubFrame,
};

inline constexpr std::array<std::string_view, 8> NOTE_VALUE_NAMES = {
    "Bar", "Whole", "Half", "Quarter", "Eighth", "Sixteenth", "ThirtySecond", "SixtyFourth"};
inline constexpr std::array<std::string_view, 6> TIMECODE_STEP_NAMES = {
    "Second", "FiveFrames", "Frame", "HalfFrame", "QuarterFrame", "SubFrame"};
inline constexpr std::array<std::string_view, 4> FEET_FRAMES_STEP_NAMES = {
    "Foot", "Frame", "QuarterFrame", "SubFrame"};

// The payloads of a grid or nudge value, one per variant.
struct GridNote {
  NoteValue value = NoteValue::Quarter;
  bool dotted = false;   // adds half the length again
  bool triplet = false;  // takes two thirds of the length
  friend bool operator==(const GridNote&, const GridNote&) = default;
};
struct GridSeconds {
  double seconds = 1.0;
  friend bool operator==(const GridSeconds&, const GridSeconds&) = default;
};
struct GridFrames {
  std::int64_t frames = 1;
  friend bool operator==(const GridFrames&, const GridFrames&) = default;
};
struct GridTimecode {
  TimecodeStep step = TimecodeStep::Frame;
  friend bool operator==(const GridTimecode&, const GridTimecode&) = default;
};
struct GridFeetFrames {
  FeetFramesStep step = FeetFramesStep::Frame;
  friend bool operator==(const GridFeetFrames&, const GridFeetFrames&) = default;
};
struct GridSamples {
  std::int64_t samples = 1;
  friend bool operator==(const GridSamples&, const GridSamples&) = default;
};

// The grid and nudge value. The variant index is the value's stored index: Note, Seconds,
// Frames, Timecode, FeetFrames, Samples.
using GridValue =
    std::variant<GridNote, GridSeconds, GridFrames, GridTimecode, GridFeetFrames, GridSamples>;

inline constexpr std::array<std::string_view, 6> GRID_VALUE_NAMES = {
    "Note", "Seconds", "Frames", "Timecode", "FeetFrames", "Samples"};

// Variant names as a document stores them, and their exact, case-sensitive reverse.
std::string_view note_value_name(NoteValue value);
std::optional<NoteValue> note_value_from_name(std::string_view name);
std::string_view timecode_step_name(TimecodeStep step);
std::optional<TimecodeStep> timecode_step_from_name(std::string_view name);
std::string_view feet_frames_step_name(FeetFramesStep step);
std::optional<FeetFramesStep> feet_frames_step_from_name(std::string_view name);
std::string_view grid_value_name(const GridValue& value);

// The neighbouring value one notch coarser or finer on the value's own ladder; the kind never
// changes (a note keeps its dotted and triplet flags) and the ends of a ladder stay where they
// are. Seconds, frames and samples may hold any number and move to the next ladder entry.
GridValue step_grid_value(const GridValue& value, bool coarser);

// The short text of a value for menus and status texts ("1/4 note dotted", "500 ms", "2 frames").
std::string grid_value_label(const GridValue& value);

// A step's key ("half_frame") exactly, or its label ("1/2 frame") in any ASCII case; no trimming.
std::optional<TimecodeStep> parse_timecode_step(std::string_view text);
std::optional<FeetFramesStep> parse_feet_frames_step(std::string_view text);

}  // namespace tessaphon::time
