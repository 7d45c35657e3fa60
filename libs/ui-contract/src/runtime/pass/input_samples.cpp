// Peeking, draining, seeding and interpolating a viewport's shared device samples.
#include "tessaphon/ui_contract/runtime/input_samples.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tessaphon/behavior/steps.hpp"

namespace tessaphon::ui_contract {

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

float clamp_level(float level) {
  if (std::isnan(level) || level > 1.0f) return 1.0f;
  return std::max(level, 0.0f);
}

std::array<float, 2> clamp_tilt(std::array<float, 2> tilt) {
  const behavior::Vec2 clamped = behavior::clamp_offset({tilt[0], tilt[1]}, kHalfPi);
  return {clamped.x, clamped.y};
}

}  // namespace

InputSnapshot input_state_peek(SharedInputState& state) {
  std::lock_guard guard(state.lock);
  InputSnapshot snapshot;
  snapshot.current = state.current;
  snapshot.flag_a = state.flag_a;
  snapshot.flag_b = state.flag_b;
  return snapshot;
}

InputSnapshot input_state_drain(SharedInputState& state) {
  InputSnapshot snapshot;
  {
    std::lock_guard guard(state.lock);
    snapshot.samples = std::move(state.queue);
    state.queue.clear();
  }
  std::erase_if(snapshot.samples, [](const InputSample& s) { return !(s.level > 0.0f); });
  {
    std::lock_guard guard(state.lock);
    if (!snapshot.samples.empty()) state.last_valid = snapshot.samples.back();
    snapshot.last_valid = state.last_valid;
  }
  std::lock_guard guard(state.lock);
  snapshot.current = state.current;
  snapshot.flag_a = state.flag_a;
  snapshot.flag_b = state.flag_b;
  if (!snapshot.samples.empty()) {
    const InputSample& last = snapshot.samples.back();
    if (last.kind != 2 && last.level > 0.0f && (state.current.kind == 2 || !(state.current.level > 0.0f)))
      snapshot.current = last;
  }
  return snapshot;
}

InputSnapshot input_state_seed(const InputSample& d) {
  InputSample sample = d;
  sample.level = clamp_level(d.level);
  if (d.kind == 1 && std::isfinite(d.second_level)) {
    sample.second_level = std::clamp(d.second_level, 0.0f, 1.0f);
  } else {
    sample.kind = d.kind == 1 ? 0 : d.kind;
    sample.second_level = 0.0f;
  }
  sample.tilt = clamp_tilt(d.tilt);
  if (!std::isfinite(d.rotation)) sample.rotation = 0.0f;
  InputSnapshot snapshot;
  snapshot.samples = {sample};
  snapshot.current = sample;
  return snapshot;
}

InputSample input_sample_at(const InputSnapshot& snapshot, std::uint32_t step, std::uint32_t steps) {
  const std::vector<InputSample>& drained = snapshot.samples;
  if (drained.empty()) return snapshot.current;
  const InputSample& start = snapshot.last_valid.kind == 2 ? drained.front() : snapshot.last_valid;
  const std::uint32_t n = std::max<std::uint32_t>(steps, 1);
  const double count = static_cast<double>(drained.size());
  const double r = count * std::min(step + 1, n) / n;
  const auto u = static_cast<std::size_t>(std::floor(r));
  const auto at = [&](std::size_t number) -> const InputSample& {
    if (number == 0) return start;
    return drained[std::min(number, drained.size()) - 1];
  };
  const InputSample& a = at(u);
  const InputSample& b = at(u + 1);
  const auto f = static_cast<float>(r - static_cast<double>(u));
  InputSample out;
  out.level = clamp_level(a.level + (b.level - a.level) * f);
  out.tilt = clamp_tilt({a.tilt[0] + (b.tilt[0] - a.tilt[0]) * f, a.tilt[1] + (b.tilt[1] - a.tilt[1]) * f});
  float turn = std::remainder(b.rotation - a.rotation, 2.0f * std::numbers::pi_v<float>);
  out.rotation = a.rotation + f * turn;
  const InputSample& near = f < 0.5f ? a : b;
  out.flags = near.flags;
  out.kind = near.kind == 1 && std::isfinite(near.second_level) ? 1 : (near.kind == 2 ? 0 : near.kind);
  if (out.kind == 1) out.second_level = std::clamp(near.second_level, 0.0f, 1.0f);
  return out;
}

}  // namespace tessaphon::ui_contract
