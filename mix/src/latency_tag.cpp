#include "tessaphon/mix/latency_tag.hpp"

namespace tessaphon::mix {

LatencyTag add_latency(LatencyTag tag, std::uint64_t delay) {
  if (!tag.is_known()) return tag;
  std::uint64_t sum = 0;
  if (__builtin_add_overflow(tag.samples, delay, &sum)) return LatencyTag::unknown();
  return LatencyTag::known(sum);
}

LatencyTag merge_latency(LatencyTag bus, LatencyTag incoming) {
  if (bus.state == LatencyTag::State::None) return incoming;
  if (bus.is_known() && incoming.is_known() && bus.samples == incoming.samples) return bus;
  return LatencyTag::unknown();
}

}  // namespace tessaphon::mix
