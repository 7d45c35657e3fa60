#pragma once
// The subtractive synth: 16 voices of two band-limited oscillators into a resonant low-pass
// filter, with amplitude and filter envelopes, glide, pitch bend, the sustain pedal and velocity.
#include <array>
#include <cstdint>
#include <vector>

#include "catalogue.hpp"
#include "stored_param_plugin.hpp"
#include "tessaphon/dsp/plugins/synth.hpp"

namespace tessaphon::dsp {

struct SynthVoice {
  float filter_s1 = 0.0f, filter_s2 = 0.0f;
  float amp_level = 0.0f;
  std::uint8_t amp_stage = 0;  // 0 idle, 1 attack, 2 decay, 3 sustain, 4 release
  float filter_env_level = 0.0f;
  std::uint8_t filter_env_stage = 0;
  float velocity_gain = 0.0f;
  float current_hz = 440.0f;
  float target_hz = 440.0f;
  float osc1_phase = 0.0f, osc2_phase = 0.0f;
  std::uint8_t note = 0;
  bool key_held = false;
  bool sustained = false;  // released while the pedal was down
};

// Attack increment per sample, decay and release coefficients, sustain level.
struct EnvelopeRates {
  float attack_step = 1.0f;
  float decay_coeff = 0.001f;
  float sustain = 0.0f;
  float release_coeff = 0.001f;
};

class SubtractiveSynthPlugin final : public StoredParamPlugin {
 public:
  static constexpr std::size_t kVoices = 16;

  SubtractiveSynthPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  std::size_t tail() const override;
  void note_on(std::size_t offset, std::uint8_t note, std::uint8_t velocity) override;
  void note_off(std::size_t offset, std::uint8_t note) override;
  void midi_message(std::size_t offset, std::uint32_t message) override;
  void all_notes_off() override;

  const std::array<SynthVoice, kVoices>& voices() const { return voices_; }

 private:
  void params_changed(std::size_t) override { recompute(); }
  void recompute();
  void apply_rt(const SynthEvent& event);
  void note_on_rt(std::uint8_t note, std::uint8_t velocity);
  void note_off_rt(std::uint8_t note);
  void release_sustained_rt();
  float render_rt();

  std::vector<SynthEvent> events_ = new_synth_event_queue();
  std::array<SynthEvent, kEventQueueCapacity> taken_{};
  bool note_played_ = false;
  float last_note_hz_ = 440.0f;
  std::array<SynthVoice, kVoices> voices_{};
  std::size_t channel_count_ = 0;
  EnvelopeRates amp_rates_, filter_rates_;
  float rate_ = 48000.0f;
  float glide_coeff_ = 0.0f;
  ParamSmoother level_{1.0f, 1.0f, 0.0f};
  ParamSmoother cutoff_{2000.0f, 2000.0f, 0.0f};
  float bend_ratio_ = 1.0f;
  bool pedal_down_ = false;
};

}  // namespace tessaphon::dsp
