#pragma once
// The drum synth: eight drum sounds made from sine and square oscillators, noise, filters and
// decaying envelopes, on the General MIDI drum notes. 24 voices mixed to one signal on every
// output.
#include <array>
#include <cstdint>
#include <vector>

#include "catalogue.hpp"
#include "stored_param_plugin.hpp"
#include "tessaphon/dsp/plugins/biquad.hpp"
#include "tessaphon/dsp/plugins/synth.hpp"

namespace tessaphon::dsp {

enum class DrumKind : std::int32_t { Kick, Snare, Clap, ClosedHat, OpenHat, Tom, Crash, Ride };

struct DrumVoice {
  std::int32_t kind = -1;  // -1 free, else a DrumKind
  std::uint64_t elapsed = 0;
  std::array<float, 6> square_phases{};
  std::uint64_t age = 0;  // the trigger count at the hit; the oldest is stolen first
  float velocity = 0.0f;
  float env_a = 0.0f, coeff_a = 0.0f;
  float env_b = 0.0f, coeff_b = 0.0f;
  float pitch_env = 0.0f, pitch_coeff = 0.0f;
  float freq_start = 0.0f, freq_end = 0.0f;
  float tone_phase = 0.0f;
  BiquadSection filter1, filter2;
  std::uint32_t noise_state = 0;
};

class DrumSynthPlugin final : public StoredParamPlugin {
 public:
  static constexpr std::size_t kVoices = 24;

  DrumSynthPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  std::size_t tail() const override;
  void note_on(std::size_t offset, std::uint8_t note, std::uint8_t velocity) override;
  void all_notes_off() override;

  const std::array<DrumVoice, kVoices>& voices() const { return voices_; }

 private:
  void params_changed(std::size_t) override;
  void apply_rt(const InstrumentEvent& event);
  void hit_rt(std::uint8_t note, std::uint8_t velocity);
  float decay(float seconds) const;
  float render_voice_rt(DrumVoice& v);
  void free_voices();

  std::vector<InstrumentEvent> events_ = new_instrument_event_list();
  std::array<InstrumentEvent, kEventQueueCapacity> taken_{};
  std::array<DrumVoice, kVoices> voices_{};
  std::size_t channel_count_ = 0;
  float host_rate_ = 48000.0f;
  std::uint64_t trigger_count_ = 0;
  ParamSmoother level_{0.0f, 0.0f, 0.0f};
};

}  // namespace tessaphon::dsp
