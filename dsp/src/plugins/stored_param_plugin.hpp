#pragma once
// What every built-in with parameters shares: its descriptor, its parameter store, the lookup
// behind set_param and param, and the rule for which buffers and frames a process call touches.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "tessaphon/dsp/plugins/conversions.hpp"
#include "tessaphon/dsp/plugins/param_store.hpp"
#include "tessaphon/dsp/plugins/plugin_instance.hpp"

namespace tessaphon::dsp {

inline constexpr std::size_t kMaxChannels = 64;

inline std::size_t kept_channels(std::size_t channels) { return std::min(channels, kMaxChannels); }

// The buffers and frames a process call works on: the first min(prepared, buffers) buffers and
// the first min(frames, their lengths) samples. Without buffers the frame count stays, so
// per-frame state can still advance.
struct ProcessSpan {
  std::size_t channels = 0;
  std::size_t frames = 0;
};

inline ProcessSpan process_span_rt(ChannelBuffers buffers, std::size_t prepared, std::size_t frames) {
  ProcessSpan span{std::min(prepared, buffers.size()), frames};
  for (std::size_t c = 0; c < span.channels; ++c) span.frames = std::min(span.frames, buffers[c].size());
  return span;
}

// Whole samples from a computed length: truncated, saturating, and 0 when not finite or negative.
inline std::size_t whole_samples(double value) {
  if (!std::isfinite(value) || value <= 0.0) return 0;
  if (value >= 1.8446744073709552e19) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(value);
}

// One step of the 32-bit xorshift generator (13 left, 17 right, 5 left).
inline std::uint32_t xorshift32_rt(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// A uniform value in [-1, 1) from a generator state.
inline float uniform_from(std::uint32_t state) {
  return static_cast<float>(state >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

class StoredParamPlugin : public PluginInstance {
 public:
  explicit StoredParamPlugin(const PluginDescriptor& descriptor)
      : descriptor_(&descriptor), store_(make_param_store(descriptor.params)) {}

  const PluginDescriptor& descriptor() const override { return *descriptor_; }

  bool set_param(std::string_view id, float value) override {
    const ParamSetResult result = set_param_value(store_, id, value);
    if (!result.found) return false;
    params_changed(result.index);
    return true;
  }

  std::optional<float> param(std::string_view id) const override { return stored_param_rt(store_, id); }

 protected:
  // Audio thread: recompute what depends on the parameter at `index`.
  virtual void params_changed(std::size_t index) = 0;

  float value(std::size_t index) const { return value_or_zero(store_, index); }
  bool toggle_on(std::size_t index) const { return value(index) >= 0.5f; }
  // A choice index: rounded half away from zero, negative and NaN as 0.
  std::size_t choice_index(std::size_t index) const {
    const float v = value(index);
    if (!(v > 0.0f)) return 0;
    return static_cast<std::size_t>(std::round(std::min(v, 1e6f)));
  }

  const PluginDescriptor* descriptor_;
  ParamStore store_;
};

}  // namespace tessaphon::dsp
