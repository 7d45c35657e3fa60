#pragma once
// Fader and send changes reported by the engine, turned into the mixer's parameter keys.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessaphon::desktop_ui {

struct FaderChange {
  std::uint64_t track = 0;
  float value = 0;
};

struct SendChange {
  std::uint64_t track = 0;
  std::uint8_t send = 0;  // 0 is send a
  float value = 0;
};

struct MixerParamValue {
  std::string key;  // "volume", "send_a_level" ...
  std::uint64_t track = 0;
  float value = 0;
  friend bool operator==(const MixerParamValue&, const MixerParamValue&) = default;
};

// Appends one entry per fader change, in order, then one per send change, in order.
void mixer_param_keys(std::span<const FaderChange> faders, std::span<const SendChange> sends,
                      std::vector<MixerParamValue>& out);

}  // namespace tessaphon::desktop_ui
