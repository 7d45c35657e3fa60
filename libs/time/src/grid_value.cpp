#include "tessaphon/time/grid_value.hpp"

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

}  // namespace tessaphon::time
