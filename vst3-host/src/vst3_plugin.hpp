#pragma once
// A hosted VST3 plug-in driven through the system's plug-in interface. Everything the audio
// thread touches is sized when the plug-in is built or prepared, so processing never allocates.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "instance.hpp"
#include "plugin_params.hpp"
#include "tessaphon/dsp/plugins/plugin_instance.hpp"

namespace tessaphon::vst3_host {

inline constexpr std::size_t kEventQueueCapacity = 1024;
inline constexpr std::size_t kTimedChangeCapacity = 1024;
inline constexpr std::size_t kMaxUntimedChanges = 1024;
inline constexpr std::size_t kMidiMappingEntries = 130;
inline constexpr std::uint64_t kNothingPending = ~std::uint64_t{0};

// One cell per parameter: the bits of a normalized value set on the audio side and not yet
// handed to the controller, or kNothingPending.
using SyncSlots = std::vector<std::atomic<std::uint64_t>>;

struct MidiMappingEntry {
  std::int32_t mapped = 0;
  abi::ParamID id = 0;
};

class Vst3Plugin final : public dsp::PluginInstance {
 public:
  Vst3Plugin(std::unique_ptr<Vst3Instance> instance, std::shared_ptr<const Vst3Descriptor> descriptor);

  const dsp::PluginDescriptor& descriptor() const override { return descriptor_->descriptor; }
  void prepare(std::size_t max_block_frames, std::size_t channels, float sample_rate) override;
  void set_offline(bool offline) override;
  void reset() override;
  bool set_param(std::string_view id, float value) override;
  std::optional<float> param(std::string_view id) const override;
  void process(dsp::ChannelBuffers buffers, std::size_t frames) override;
  std::size_t latency() const override { return latency_; }
  std::size_t tail() const override { return tail_; }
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

  Vst3Instance& instance() { return *instance_; }
  std::size_t queued_event_count() const { return events_.size(); }
  const std::vector<QueuedEvent>& queued_events() const { return events_; }
  const std::vector<UntimedParamChange>& untimed_changes() const { return untimed_; }

 private:
  int param_index(std::string_view id) const;
  double normalized_for_prepare(std::size_t index) const;
  void queue_event(QueuedEvent event);
  std::optional<double> converted_to_normalized(std::size_t index, double plain) const;

  std::vector<abi::ParamID> ids_;
  std::vector<ValueMapping> mappings_;
  std::vector<float> values_;
  std::vector<UntimedParamChange> untimed_;
  std::vector<QueuedEvent> events_;
  std::vector<MidiMappingEntry> midi_map_;
  std::vector<TimedParamChange> timed_;
  BusBuffers inputs_;
  BusBuffers outputs_;
  bool held_[128] = {};
  std::optional<dsp::TransportInfo> transport_;
  std::int64_t frame_counter_ = 0;
  std::unique_ptr<Vst3Instance> instance_;
  std::shared_ptr<const Vst3Descriptor> descriptor_;
  std::shared_ptr<SyncSlots> sync_;
  std::size_t channels_ = 0;
  std::size_t max_block_ = 0;
  std::size_t latency_ = 0;
  std::size_t tail_ = 0;
  std::int32_t process_mode_ = abi::kRealtime;
  bool main_input_ = false;
  bool main_output_ = false;
  bool has_event_input_ = false;
};

// The main thread's way to the plug-in's editor and parameters.
class EditorLink final : public dsp::PluginEditorHandle {
 public:
  EditorLink(std::vector<std::string> units, std::vector<abi::ParamID> ids, std::vector<ValueMapping> mappings,
             std::shared_ptr<EditorHolder> holder, ComPtr<HostContext> host,
             std::shared_ptr<const Vst3Descriptor> descriptor);
  std::expected<void, std::string> open() override;
  void close() override;
  bool is_open() const override;
  std::vector<dsp::ParamChange> take_param_changes() override;
  bool take_state_dirty() override { return false; }
  void set_param(std::string_view id, float value) override;
  std::optional<std::string> value_text(std::string_view id, float value) const override;

 private:
  int index_of(std::string_view id) const;
  std::vector<std::string> units_;
  std::vector<abi::ParamID> ids_;
  std::vector<ValueMapping> mappings_;
  std::shared_ptr<EditorHolder> holder_;
  ComPtr<HostContext> host_;
  std::shared_ptr<const Vst3Descriptor> descriptor_;
};

// Captures the plug-in's state away from the audio thread.
class StateSaver final : public dsp::PluginStateHandle {
 public:
  StateSaver(std::shared_ptr<EditorHolder> holder, std::vector<abi::ParamID> ids, std::shared_ptr<SyncSlots> sync)
      : holder_(std::move(holder)), ids_(std::move(ids)), sync_(std::move(sync)) {}
  std::optional<std::vector<std::uint8_t>> save_state() override;

 private:
  std::shared_ptr<EditorHolder> holder_;
  std::vector<abi::ParamID> ids_;
  std::shared_ptr<SyncSlots> sync_;
};

}  // namespace tessaphon::vst3_host
