#pragma once
// The device samples a viewport shares with whatever fills them (a level, an optional second
// level, two tilt angles, a rotation and flags), handed over at the start of each pass cleaned to
// their ranges.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace tessaphon::ui_contract {

struct InputSample {
  std::uint32_t kind = 2;  // 1: the second level holds a value; 2: no sample
  float second_level = 0.0f;
  float level = 0.0f;  // a level of 0 or less does not count
  std::array<float, 2> tilt{};
  float rotation = 0.0f;
  std::uint8_t flags = 0;
  friend bool operator==(const InputSample&, const InputSample&) = default;
};

struct InputSnapshot {
  std::vector<InputSample> samples;
  InputSample last_valid;
  InputSample current;
  bool flag_a = false;
  bool flag_b = false;
};

// Shared between the code that fills it and the runtime; every field is used under `lock`.
struct SharedInputState {
  std::mutex lock;
  std::vector<InputSample> queue;
  InputSample current;
  InputSample last_valid;
  bool flag_a = false;
  bool flag_b = false;
};

InputSnapshot input_state_peek(SharedInputState& state);
// Empties the queue; samples without a positive level are dropped.
InputSnapshot input_state_drain(SharedInputState& state);
// A snapshot of one sample description, cleaned to the ranges.
InputSnapshot input_state_seed(const InputSample& description);
// The sample for sub-step `step` of `steps` over the drained samples.
InputSample input_sample_at(const InputSnapshot& snapshot, std::uint32_t step, std::uint32_t steps);

}  // namespace tessaphon::ui_contract
