#pragma once
// How late a signal arrives after the plug-ins it passed: nothing measured yet, a known number of
// samples, or unknown once two paths of different delay met or a sum overflowed.
#include <cstdint>

namespace tessaphon::mix {

struct LatencyTag {
  enum class State : std::uint8_t { None, Known, Unknown };
  State state = State::None;
  std::uint64_t samples = 0;

  static constexpr LatencyTag none() { return {}; }
  static constexpr LatencyTag known(std::uint64_t n) { return {State::Known, n}; }
  static constexpr LatencyTag unknown() { return {State::Unknown, 0}; }
  bool is_known() const { return state == State::Known; }
  friend bool operator==(const LatencyTag&, const LatencyTag&) = default;
};

// known(n) + d is known(n + d), unknown when the sum overflows; other states are kept.
LatencyTag add_latency(LatencyTag tag, std::uint64_t delay);

// What a bus holds after `incoming` is mixed in: the first contribution sets the tag, equal known
// tags stay, anything else is unknown.
LatencyTag merge_latency(LatencyTag bus, LatencyTag incoming);

}  // namespace tessaphon::mix
