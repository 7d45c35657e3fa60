#pragma once
// One live VST3 plug-in: its component, processor and controller wired to the host objects, its
// bus and processing set-up, one process call, and its teardown.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com_ptr.hpp"
#include "editor_holder.hpp"
#include "host_objects.hpp"
#include "tessaphon/dsp/plugins/plugin_instance.hpp"
#include "tessaphon/vst3_host/error.hpp"
#include "tessaphon/vst3_host/module.hpp"

namespace tessaphon::vst3_host {

inline constexpr std::size_t kMaxBuses = 64;
inline constexpr std::size_t kMaxBusChannels = 64;
inline constexpr std::uint64_t kMaxBlock = 65'536;

// "vst3:" and 32 hexadecimal digits (either case) -> the 16-byte class id.
std::optional<abi::Uid> parse_plugin_id(std::string_view id);
// 32 uppercase hexadecimal digits.
std::string class_id_text(const abi::Uid& class_id);

// The channel buffers of every audio bus of one direction, sized for the maximum block.
struct BusBuffers {
  std::vector<std::vector<float>> channels;    // every channel of every bus, bus by bus
  std::vector<std::vector<float*>> pointers;   // per bus: its channels
  std::vector<abi::AudioBusBuffers> buses;     // per bus
  std::size_t capacity = 0;
};

BusBuffers make_bus_buffers(std::span<const std::uint32_t> channel_counts, std::size_t max_block);

struct QueuedEvent {
  enum Kind : std::uint8_t { NoteOn = 0, NoteOff = 1, Pressure = 2 };
  Kind kind = NoteOn;
  std::uint8_t note = 0;
  std::uint32_t offset = 0;
  float value = 0.0f;
};

struct TimedParamChange {
  std::uint32_t offset = 0;
  abi::ParamID id = 0;
  double value = 0.0;
};

struct UntimedParamChange {
  abi::ParamID id = 0;
  double value = 0.0;
};

struct SetupResult {
  std::vector<std::uint32_t> inputs;
  std::vector<std::uint32_t> outputs;
  bool has_event_input = false;
};

// What one sub-block hands to the plug-in.
struct ProcessBlock {
  std::span<const UntimedParamChange> untimed;
  std::span<const TimedParamChange> timed;
  std::span<const QueuedEvent> events;
  std::uint32_t length = 0;
  std::int64_t frame_counter = 0;
  const std::optional<dsp::TransportInfo>* transport = nullptr;
  std::uint32_t start = 0;
};

class Vst3Instance {
 public:
  ~Vst3Instance();
  Vst3Instance(const Vst3Instance&) = delete;
  Vst3Instance& operator=(const Vst3Instance&) = delete;

  std::expected<SetupResult, Vst3Error> setup(std::uint64_t max_block, bool mono, double sample_rate);
  std::expected<void, Vst3Error> process(BusBuffers& inputs, BusBuffers& outputs, const ProcessBlock& block);
  // Reads a saved blob into the component and the controller; false when refused.
  bool load_state(std::span<const std::uint8_t> bytes);
  void transfer_component_state();

  abi::IEditController* controller() const { return controller_.get(); }
  abi::IAudioProcessor* processor() const { return processor_.get(); }
  const std::shared_ptr<EditorHolder>& editor() const { return editor_; }
  const ComPtr<HostContext>& host() const { return host_; }
  const ModuleRef& module() const { return module_; }
  bool active() const { return active_; }
  std::uint64_t max_block() const { return max_block_; }
  void set_process_mode(std::int32_t mode) { process_mode_ = mode; }
  const std::string& class_id() const { return class_id_; }

 private:
  friend std::expected<std::unique_ptr<Vst3Instance>, Vst3Error> create_component(ModuleRef module,
                                                                                  const abi::Uid& class_id);
  Vst3Instance() = default;
  std::uint32_t bus_channels(abi::BusDirection direction, std::int32_t index);
  void stop();
  void teardown();

  ComPtr<abi::IConnectionPoint> component_point_;
  ComPtr<abi::IConnectionPoint> controller_point_;
  abi::ProcessContext context_{};
  ComPtr<abi::IAudioProcessor> processor_;
  ComPtr<abi::IEditController> controller_;
  std::uint64_t max_block_ = 0;
  ComPtr<ParamChangeList> input_changes_;
  ComPtr<ParamChangeList> output_changes_;
  ComPtr<EventList> input_events_;
  ComPtr<EventList> output_events_;
  std::shared_ptr<EditorHolder> editor_;
  ComPtr<abi::IComponent> component_;
  ComPtr<HostContext> host_;
  ModuleRef module_;
  std::int32_t process_mode_ = abi::kRealtime;
  bool controller_is_component_ = false;
  bool component_initialized_ = false;
  bool controller_initialized_ = false;
  bool active_ = false;
  bool processing_ = false;
  bool has_event_input_ = false;
  std::string class_id_;
};

std::expected<std::unique_ptr<Vst3Instance>, Vst3Error> create_component(ModuleRef module, const abi::Uid& class_id);

}  // namespace tessaphon::vst3_host
