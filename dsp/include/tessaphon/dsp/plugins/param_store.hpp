#pragma once
// A built-in's live parameter values and the one routine that sets them.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"

namespace tessaphon::dsp {

struct ParamStore {
  std::vector<float> values;         // one per entry of `specs`, in order
  std::span<const ParamInfo> specs;  // the descriptor's list
};

// A store holding every default.
ParamStore make_param_store(std::span<const ParamInfo> specs);

struct ParamSetResult {
  bool found = false;
  std::size_t index = 0;
};

// Audio thread. Stores clamp_param_value of `value` at the first entry with this id; an unknown
// id, or one whose index has no stored value, stores nothing and reports not found.
ParamSetResult set_param_value(ParamStore& store, std::string_view id, float value);

// The stored value of the first entry with this id, or none.
std::optional<float> stored_param_rt(const ParamStore& store, std::string_view id);

// The value at `index`, or 0 for a store that holds fewer values.
inline float value_or_zero(const ParamStore& store, std::size_t index) {
  return index < store.values.size() ? store.values[index] : 0.0f;
}

// A value that glides: each step moves `current` by the fraction 1 - `coeff` toward `target`
// and lands on it exactly once within a millionth of its size, or once a step no longer moves
// it (with a slow coefficient the float steps round to nothing before that tolerance is met).
struct ParamSmoother {
  float current = 0.0f;
  float target = 0.0f;
  float coeff = 0.0f;
};

inline void smoother_step_rt(ParamSmoother& s) {
  if (s.current == s.target) return;  // a NaN on either side compares unequal and steps
  const float before = s.current;
  s.current = (s.current - s.target) * s.coeff + s.target;
  const float diff = s.current - s.target;
  const float target_size = s.target < 0.0f ? -s.target : s.target;
  if ((diff < 0.0f ? -diff : diff) <= (target_size + 1.0f) * 1e-6f || s.current == before) s.current = s.target;
}

inline void snap(ParamSmoother& s) { s.current = s.target; }

// Sets the target only when it is finite, so a derived value that blows up keeps the old one.
inline void set_target_if_finite(ParamSmoother& s, float target) {
  if (target - target == 0.0f) s.target = target;
}

}  // namespace tessaphon::dsp
