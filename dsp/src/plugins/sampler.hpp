#pragma once
// The sampler: one shared decoded sample played from notes by 32 voices, with key and velocity
// zones, key tracking, an attack-decay-sustain-release envelope, a start offset and loops.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "catalogue.hpp"
#include "stored_param_plugin.hpp"
#include "tessaphon/dsp/plugins/synth.hpp"

namespace tessaphon::dsp {

struct SamplerVoice {
  double position = 0.0;   // read position in sample frames
  double increment = 1.0;  // frames per output frame, at most 256
  float env = 0.0f;
  std::uint8_t stage = 0;  // 0 idle, 1 attack, 2 decay, 3 sustain, 4 release
  float gain = 0.0f;       // from the velocity, fixed at the note-on
  std::uint8_t note = 0;
  bool held = false;  // key down, gate mode only
  bool forward = true;
  bool looping = false;
};

class SamplerPlugin final : public StoredParamPlugin {
 public:
  static constexpr std::size_t kVoices = 32;

  SamplerPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  std::size_t tail() const override;
  void note_on(std::size_t offset, std::uint8_t note, std::uint8_t velocity) override;
  void note_off(std::size_t offset, std::uint8_t note) override;
  void all_notes_off() override;
  bool load_sample(std::shared_ptr<const SampleSource> sample) override;

  // For tests: the voices as they stand after the last call.
  const std::array<SamplerVoice, kVoices>& voices() const { return voices_; }

 private:
  void params_changed(std::size_t) override { derive(); }
  void derive();
  void apply_rt(const InstrumentEvent& event);
  void start_note_rt(std::uint8_t note, std::uint8_t velocity);
  void release_rt(bool all, std::uint8_t note);
  void render_voice_rt(SamplerVoice& v, ChannelBuffers buffers, std::size_t channels,
                       std::size_t frame);

  std::vector<InstrumentEvent> events_ = new_instrument_event_list();
  std::array<InstrumentEvent, kEventQueueCapacity> taken_{};
  std::array<SamplerVoice, kVoices> voices_{};

  double loop_start_frac_ = 0.0, loop_end_frac_ = 1.0, root_key_ = 60.0, semitone_offset_ = 0.0,
         start_frac_ = 0.0;
  float velocity_sens_ = 0.7f;
  std::uint8_t key_min_ = 0, key_max_ = 127, vel_min_ = 1, vel_max_ = 127;
  std::uint8_t loop_kind_ = 0;  // 0 off, 1 forward, 2 ping-pong
  bool key_tracking_ = true, one_shot_ = false;
  float attack_step_ = 1.0f, decay_coeff_ = 0.0f, sustain_level_ = 1.0f, release_coeff_ = 0.0f;

  std::size_t channel_count_ = 0;
  float host_rate_ = 48000.0f;
  float source_rate_ = 48000.0f;
  std::shared_ptr<const SampleSource> sample_;
  std::size_t sample_frames_ = 0;
  ParamSmoother level_{1.0f, 1.0f, 0.0f};

  // Per block: the sample channel each output channel reads (empty when there is none).
  std::array<std::span<const float>, kMaxChannels> sources_{};
  double loop_s_ = 0.0, loop_e_ = 0.0, loop_l_ = 0.0;
  bool loop_valid_ = false;
};

}  // namespace tessaphon::dsp
