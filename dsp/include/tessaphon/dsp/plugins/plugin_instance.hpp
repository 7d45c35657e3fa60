#pragma once
// The one interface through which the mix graph, clip effects and offline renders drive every
// processor and instrument, built-in or hosted. Its 22 operations keep this order; the defaults
// given here are the ones every built-in shares.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"

namespace tessaphon::dsp {

// What the mix graph knows of the transport at the start of a block.
struct TransportInfo {
  double tempo = 120.0;  // quarter notes per minute
  std::int64_t position_samples = 0;
  double position_seconds = 0.0;
  double position_beats = 0.0;   // in quarter notes
  double bar_start_beats = 0.0;  // start of the current bar, in quarter notes
  std::int64_t bar_number = 0;
  std::uint32_t time_signature_numerator = 4;
  std::uint32_t time_signature_denominator = 4;
  bool playing = false;
  bool recording = false;
  friend bool operator==(const TransportInfo&, const TransportInfo&) = default;
};

// Decoded audio shared read-only between the track that loaded it and the instruments using it.
class SampleSource {
 public:
  SampleSource(std::vector<std::vector<float>> channels, float sample_rate);
  float sample_rate() const { return rate_; }
  std::size_t channel_count() const { return channels_.size(); }
  // The samples of one channel, or nothing past the last channel.
  std::optional<std::span<const float>> channel(std::size_t index) const;
  // The length of the shortest channel; 0 without channels.
  std::size_t frame_count() const;

 private:
  std::vector<std::vector<float>> channels_;
  float rate_ = 48000.0f;
};

// One edit made in a plug-in's own editor.
struct ParamChange {
  std::string id;
  float value = 0.0f;
  friend bool operator==(const ParamChange&, const ParamChange&) = default;
};

// Lets the main thread reach a hosted plug-in's editor while the instance runs on the audio
// thread. Every operation is called on the main thread only.
class PluginEditorHandle {
 public:
  virtual ~PluginEditorHandle() = default;
  virtual std::expected<void, std::string> open() = 0;
  virtual void close() = 0;
  virtual bool is_open() const = 0;
  // Edits since the last call: each parameter once, with its latest value, at its first place.
  virtual std::vector<ParamChange> take_param_changes() = 0;
  // True once after the plug-in reported a change of its state.
  virtual bool take_state_dirty() = 0;
  virtual void set_param(std::string_view id, float value) = 0;
  virtual std::optional<std::string> value_text(std::string_view id, float value) const = 0;
};

// Reads a hosted plug-in's state from the main thread.
class PluginStateHandle {
 public:
  virtual ~PluginStateHandle() = default;
  virtual std::optional<std::vector<std::uint8_t>> save_state() = 0;
};

// Planar channel buffers, one vector per channel, processed in place.
using ChannelBuffers = std::span<std::vector<float>>;

// Used by one thread at a time. prepare, set_offline, load_state, editor_handle and state_handle
// run before the instance reaches the audio thread; the rest run there and, for built-ins, never
// allocate, lock or block. An instance is owned through PluginBox and destroyed on the main thread.
class PluginInstance {
 public:
  virtual ~PluginInstance() = default;

  virtual const PluginDescriptor& descriptor() const = 0;
  // May be called again at any time; the only operation of a built-in that allocates.
  virtual void prepare(std::size_t max_block_frames, std::size_t channels, float sample_rate) = 0;
  virtual void set_offline(bool offline);
  // Clears running state and moves smoothed values to their targets; parameters stay.
  virtual void reset();
  // False, changing nothing, for an unknown id.
  virtual bool set_param(std::string_view id, float value) = 0;
  virtual std::optional<float> param(std::string_view id) const = 0;
  // Works on the first min(prepared channels, buffers) buffers and the first min(frames, their
  // lengths) samples of each; everything else is left as it is.
  virtual void process(ChannelBuffers buffers, std::size_t frames) = 0;
  virtual std::size_t latency() const;
  virtual std::size_t tail() const;
  // The largest gain reduction of the last process call, in positive dB.
  virtual float gain_reduction_db() const;
  virtual void set_transport(const std::optional<TransportInfo>& transport);
  // Events take effect at `offset` frames into the next process call.
  virtual void note_on(std::size_t offset, std::uint8_t note, std::uint8_t velocity);
  virtual void note_off(std::size_t offset, std::uint8_t note);
  // Status in bits 0..7, first data byte in 8..15, second in 16..23.
  virtual void midi_message(std::size_t offset, std::uint32_t message);
  virtual void all_notes_off();
  // True when the instance took the sample; the default drops the reference at once.
  virtual bool load_sample(std::shared_ptr<const SampleSource> sample);
  virtual std::optional<std::vector<std::uint8_t>> save_state();
  virtual bool load_state(std::span<const std::uint8_t> bytes);
  virtual std::expected<void, std::string> open_editor();
  virtual void close_editor();
  virtual std::unique_ptr<PluginEditorHandle> editor_handle();
  virtual std::unique_ptr<PluginStateHandle> state_handle();
};

using PluginBox = std::unique_ptr<PluginInstance>;

// Packs a channel message for midi_message.
constexpr std::uint32_t pack_midi_message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  return std::uint32_t{status} | std::uint32_t{data1} << 8 | std::uint32_t{data2} << 16;
}

}  // namespace tessaphon::dsp
