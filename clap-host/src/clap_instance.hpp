#pragma once
// A created CLAP plug-in driven through the plug-in interface: its descriptor, port buffers,
// parameter values and the queue of timed events for the next process call.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "params.hpp"
#include "plugin_handle.hpp"
#include "tessaphon/dsp/plugins/plugin_instance.hpp"

namespace tessaphon::clap_host {

inline constexpr std::size_t kEventQueueCapacity = 1024;
// Note-ons, MIDI and new parameter events leave this many entries free for note-offs.
inline constexpr std::size_t kNoteOffReserve = 128;
inline constexpr std::size_t kMaxAudioPorts = 16;
inline constexpr std::uint32_t kMaxPortChannels = 64;
inline constexpr std::size_t kMaxBlockFrames = 65536;
inline constexpr std::size_t kMaxChannels = 64;

struct QueuedEvent {
  enum Kind : std::uint8_t { Param = 0, NoteOn = 1, NoteOff = 2, Midi = 3 };
  Kind kind = Param;
  std::uint8_t b1 = 0;  // NoteOn/NoteOff: key; Midi: status
  std::uint8_t b2 = 0;
  std::uint8_t b3 = 0;
  std::uint32_t offset = 0;
  abi::Id param_id = 0;  // Param
  double value = 0.0;    // Param: value; NoteOn: velocity 0..1
};

struct AudioPortInfo {
  std::uint32_t channel_count = 0;
  bool main = false;
};

struct AudioPortSet {
  std::vector<std::vector<std::vector<float>>> channels;  // per port, per channel
  std::vector<std::vector<float*>> pointers;              // per port
  std::vector<abi::AudioBuffer> buffers;                  // per port
  std::size_t frame_capacity = 0;
};

AudioPortSet make_port_set(std::span<const AudioPortInfo> ports, std::size_t frames);

class ClapInstance final : public dsp::PluginInstance {
 public:
  ClapInstance(std::unique_ptr<ClapPluginHandle> handle, const ClapDescriptor& descriptor);
  ~ClapInstance() override;

  const dsp::PluginDescriptor& descriptor() const override { return descriptor_.descriptor; }
  void prepare(std::size_t max_block_frames, std::size_t channels, float sample_rate) override;
  void set_offline(bool offline) override;
  void reset() override;
  bool set_param(std::string_view id, float value) override;
  std::optional<float> param(std::string_view id) const override;
  void process(dsp::ChannelBuffers buffers, std::size_t frames) override;
  std::size_t latency() const override { return latency_; }
  std::size_t tail() const override { return 0; }
  float gain_reduction_db() const override { return 0.0f; }
  void set_transport(const std::optional<dsp::TransportInfo>& transport) override { transport_ = transport; }
  void note_on(std::size_t offset, std::uint8_t note, std::uint8_t velocity) override;
  void note_off(std::size_t offset, std::uint8_t note) override;
  void midi_message(std::size_t offset, std::uint32_t message) override;
  void all_notes_off() override;
  std::optional<std::vector<std::uint8_t>> save_state() override;
  bool load_state(std::span<const std::uint8_t> bytes) override;
  std::expected<void, std::string> open_editor() override;
  void close_editor() override;
  std::unique_ptr<dsp::PluginEditorHandle> editor_handle() override;
  std::unique_ptr<dsp::PluginStateHandle> state_handle() override;

  // For tests and the bench: what the instance holds.
  ClapPluginHandle& handle() { return *handle_; }
  const std::vector<QueuedEvent>& queue() const { return queue_; }
  std::size_t prepared_size() const { return prepared_size_; }
  std::size_t channels() const { return channels_; }
  double sample_rate() const { return sample_rate_; }
  std::uint8_t note_mode() const { return note_mode_; }
  bool midi_input() const { return midi_input_; }
  std::optional<std::size_t> main_input() const { return main_input_; }
  std::optional<std::size_t> main_output() const { return main_output_; }
  std::int64_t steady_time() const { return steady_time_; }

 private:
  std::expected<void, ClapHostError> query_ports(bool is_input, std::vector<AudioPortInfo>& out) const;
  std::expected<void, ClapHostError> activate();
  void stop_and_deactivate();
  void insert_event(const QueuedEvent& event);
  void queue_note_off(std::uint32_t offset, std::uint8_t key);
  // One plug-in call for a piece; the failure's message, or null.
  const char* call_plugin_rt(std::size_t start, std::size_t length, std::size_t event_count);

  std::optional<std::size_t> main_input_;
  std::optional<std::size_t> main_output_;
  std::unique_ptr<ClapPluginHandle> handle_;
  std::vector<abi::Id> ids_;
  std::vector<float> values_;
  std::vector<QueuedEvent> queue_;
  AudioPortSet inputs_;
  AudioPortSet outputs_;
  std::bitset<128> held_;
  std::optional<dsp::TransportInfo> transport_;
  abi::EventTransport transport_event_{};
  const ClapDescriptor& descriptor_;
  std::size_t channels_ = 2;
  std::size_t prepared_size_ = 0;
  std::size_t latency_ = 0;
  std::int64_t steady_time_ = 0;
  double sample_rate_ = 48000.0;
  bool midi_input_ = false;
  std::uint8_t note_mode_ = 0;  // 0 none, 1 CLAP note events, 2 MIDI messages
};

std::expected<std::unique_ptr<ClapInstance>, ClapHostError> instantiate_clap_by_id(std::string_view id);

// The plug-in's state under the main-thread lock; none when it has none, is gone or refuses.
std::optional<std::vector<std::uint8_t>> save_clap_state(ClapMainThreadShared& shared);

// Beat and second positions as 31-bit fixed point, rounded half away from zero and saturated;
// 0 for a value that is not finite.
std::int64_t to_fixed_point(double value);

}  // namespace tessaphon::clap_host
