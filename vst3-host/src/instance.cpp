#include "instance.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include <fmt/format.h>

#include "tessaphon/log/log.hpp"

namespace tessaphon::vst3_host {

namespace {

constexpr std::string_view kModuleTarget = "tessaphon_vst3_host::ffi::module";
constexpr std::string_view kInstanceTarget = "tessaphon_vst3_host::ffi::instance";
constexpr std::string_view kIdPrefix = "vst3:";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string direction_name(abi::BusDirection direction) { return direction == abi::kInput ? "input" : "output"; }

template <typename I>
ComPtr<I> query_ptr(abi::FUnknown* object) {
  return ComPtr<I>::adopt(abi::query<I>(object));
}

abi::Event to_vst3_event(const QueuedEvent& queued, std::uint32_t start) {
  abi::Event event{};
  event.busIndex = 0;
  event.sampleOffset = queued.offset >= start ? static_cast<abi::int32>(queued.offset - start) : 0;
  event.ppqPosition = 0.0;
  event.flags = abi::Event::kIsLive;
  switch (queued.kind) {
    case QueuedEvent::NoteOn:
      event.type = abi::Event::kNoteOnEvent;
      event.noteOn = {0, queued.note, 0.0f, queued.value, 0, -1};
      break;
    case QueuedEvent::NoteOff:
      event.type = abi::Event::kNoteOffEvent;
      event.noteOff = {0, queued.note, 0.0f, -1, 0.0f};
      break;
    case QueuedEvent::Pressure:
      event.type = abi::Event::kPolyPressureEvent;
      event.polyPressure = {0, queued.note, queued.value, -1};
      break;
  }
  return event;
}

}  // namespace

std::optional<abi::Uid> parse_plugin_id(std::string_view id) {
  if (id.size() != kIdPrefix.size() + 32 || !id.starts_with(kIdPrefix)) return std::nullopt;
  abi::Uid uid{};
  for (std::size_t i = 0; i < 16; ++i) {
    const int high = hex_value(id[kIdPrefix.size() + 2 * i]);
    const int low = hex_value(id[kIdPrefix.size() + 2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    uid[i] = static_cast<char>(high * 16 + low);
  }
  return uid;
}

std::string class_id_text(const abi::Uid& class_id) {
  std::string text;
  text.reserve(32);
  for (const char byte : class_id) fmt::format_to(std::back_inserter(text), "{:02X}", static_cast<std::uint8_t>(byte));
  return text;
}

BusBuffers make_bus_buffers(std::span<const std::uint32_t> channel_counts, std::size_t max_block) {
  BusBuffers buffers;
  buffers.capacity = max_block;
  std::size_t total = 0;
  for (const std::uint32_t count : channel_counts) total += count;
  buffers.channels.assign(total, std::vector<float>(max_block, 0.0f));
  std::size_t next = 0;
  for (const std::uint32_t count : channel_counts) {
    std::vector<float*> pointers;
    for (std::uint32_t c = 0; c < count; ++c) pointers.push_back(buffers.channels[next++].data());
    buffers.pointers.push_back(std::move(pointers));
  }
  buffers.buses.resize(channel_counts.size());
  for (std::size_t b = 0; b < buffers.buses.size(); ++b) {
    buffers.buses[b].numChannels = static_cast<abi::int32>(buffers.pointers[b].size());
    buffers.buses[b].silenceFlags = 0;
    buffers.buses[b].channelBuffers32 = buffers.pointers[b].data();
  }
  return buffers;
}

std::expected<std::unique_ptr<Vst3Instance>, Vst3Error> create_component(ModuleRef module, const abi::Uid& class_id) {
  const std::string id_text = class_id_text(class_id);
  abi::IPluginFactory* factory = module->factory;
  void* raw = nullptr;
  if (factory == nullptr || factory->createInstance(class_id.data(), abi::IComponent::iid.data(), &raw) != abi::kResultOk ||
      raw == nullptr) {
    return std::unexpected(create_error(id_text, "factory cannot create the component"));
  }
  auto component = ComPtr<abi::IComponent>::adopt(static_cast<abi::IComponent*>(raw));
  auto host = HostContext::make();
  if (component->initialize(static_cast<abi::IHostApplication*>(host.get())) != abi::kResultOk) {
    return std::unexpected(create_error(id_text, "component initialize failed"));
  }
  std::unique_ptr<Vst3Instance> instance(new Vst3Instance);
  instance->class_id_ = id_text;
  instance->host_ = host;
  instance->component_ = component;
  instance->component_initialized_ = true;
  instance->module_ = module;
  instance->input_changes_ = ParamChangeList::make();
  instance->output_changes_ = ParamChangeList::make();
  instance->input_events_ = EventList::make();
  instance->output_events_ = EventList::make();
  instance->processor_ = query_ptr<abi::IAudioProcessor>(component.get());
  if (!instance->processor_) return std::unexpected(create_error(id_text, "no IAudioProcessor"));

  auto* handler = static_cast<abi::IComponentHandler*>(host.get());
  if (auto own = query_ptr<abi::IEditController>(component.get())) {
    instance->controller_ = std::move(own);
    instance->controller_is_component_ = true;
    instance->transfer_component_state();
    instance->controller_->setComponentHandler(handler);
  } else {
    abi::Uid controller_id{};
    void* made = nullptr;
    if (component->getControllerClassId(controller_id.data()) == abi::kResultOk &&
        factory->createInstance(controller_id.data(), abi::IEditController::iid.data(), &made) == abi::kResultOk &&
        made != nullptr) {
      auto controller = ComPtr<abi::IEditController>::adopt(static_cast<abi::IEditController*>(made));
      if (controller->initialize(static_cast<abi::IHostApplication*>(host.get())) != abi::kResultOk) {
        log::warn(kModuleTarget, "vst3 {}: controller initialize failed; parameters unavailable", id_text);
      } else {
        instance->controller_ = std::move(controller);
        instance->controller_initialized_ = true;
      }
    }
    if (instance->controller_) {
      auto component_point = query_ptr<abi::IConnectionPoint>(component.get());
      auto controller_point = query_ptr<abi::IConnectionPoint>(instance->controller_.get());
      if (component_point && controller_point) {
        component_point->connect(controller_point.get());
        controller_point->connect(component_point.get());
        instance->component_point_ = std::move(component_point);
        instance->controller_point_ = std::move(controller_point);
      }
      instance->transfer_component_state();
      instance->controller_->setComponentHandler(handler);
    }
  }
  instance->editor_ = std::make_shared<EditorHolder>(component, instance->controller_);
  return instance;
}

void Vst3Instance::transfer_component_state() {
  if (!component_ || !controller_) return;
  auto stream = MemoryStream::make();
  if (component_->getState(stream.get()) == abi::kResultOk) {
    stream->rewind();
    controller_->setComponentState(stream.get());
  }
}

std::uint32_t Vst3Instance::bus_channels(abi::BusDirection direction, std::int32_t index) {
  abi::SpeakerArrangement arrangement = 0;
  if (processor_ && processor_->getBusArrangement(direction, index, arrangement) == abi::kResultOk) {
    return static_cast<std::uint32_t>(std::popcount(arrangement));
  }
  abi::BusInfo info{};
  if (component_->getBusInfo(abi::kAudio, direction, index, info) != abi::kResultOk || info.channelCount < 1) return 0;
  return static_cast<std::uint32_t>(info.channelCount);
}

void Vst3Instance::stop() {
  if (processing_) {
    if (processor_) processor_->setProcessing(0);
    processing_ = false;
  }
  if (active_) {
    component_->setActive(0);
    active_ = false;
  }
}

std::expected<SetupResult, Vst3Error> Vst3Instance::setup(std::uint64_t max_block, bool mono, double sample_rate) {
  stop();
  const std::int32_t counts[2] = {std::max(component_->getBusCount(abi::kAudio, abi::kInput), 0),
                                  std::max(component_->getBusCount(abi::kAudio, abi::kOutput), 0)};
  for (const abi::BusDirection direction : {abi::kInput, abi::kOutput}) {
    if (static_cast<std::size_t>(counts[direction]) > kMaxBuses) {
      return std::unexpected(processing_error(fmt::format("{} audio {} buses (at most {} supported)", counts[direction],
                                                          direction_name(direction), kMaxBuses)));
    }
  }
  if (!processor_) return std::unexpected(processing_error("no audio processor"));
  ComPtr<abi::IAudioProcessor> processor = processor_;

  const auto arrangements = [&](abi::SpeakerArrangement wanted, abi::BusDirection direction) {
    std::vector<abi::SpeakerArrangement> list(static_cast<std::size_t>(counts[direction]), abi::kStereo);
    for (std::int32_t i = 0; i < counts[direction]; ++i) {
      abi::SpeakerArrangement current = abi::kStereo;
      if (processor->getBusArrangement(direction, i, current) == abi::kResultOk) list[static_cast<std::size_t>(i)] = current;
    }
    if (!list.empty()) list[0] = wanted;
    return list;
  };
  const auto request = [&](abi::SpeakerArrangement wanted) {
    auto inputs = arrangements(wanted, abi::kInput);
    auto outputs = arrangements(wanted, abi::kOutput);
    return processor->setBusArrangements(inputs.empty() ? nullptr : inputs.data(), counts[abi::kInput],
                                         outputs.empty() ? nullptr : outputs.data(), counts[abi::kOutput]);
  };
  abi::tresult arranged = request(mono ? abi::kSpeakerM : abi::kStereo);
  if (arranged != abi::kResultOk && mono) arranged = request(abi::kStereo);
  if (arranged != abi::kResultOk) {
    log::debug(kInstanceTarget, "vst3: plugin refused mono/stereo bus arrangements; using its own");
  }

  SetupResult result;
  for (const abi::BusDirection direction : {abi::kInput, abi::kOutput}) {
    auto& list = direction == abi::kInput ? result.inputs : result.outputs;
    for (std::int32_t i = 0; i < counts[direction]; ++i) {
      const std::uint32_t channels = bus_channels(direction, i);
      if (channels > kMaxBusChannels) {
        return std::unexpected(processing_error(fmt::format("audio {} bus {} has {} channels (at most {} supported)",
                                                            direction_name(direction), i, channels, kMaxBusChannels)));
      }
      list.push_back(channels);
    }
  }
  const std::int32_t event_inputs = component_->getBusCount(abi::kEvent, abi::kInput);
  for (const abi::BusDirection direction : {abi::kInput, abi::kOutput}) {
    for (std::int32_t i = 0; i < counts[direction]; ++i) component_->activateBus(abi::kAudio, direction, i, i == 0);
  }
  if (event_inputs > 0) component_->activateBus(abi::kEvent, abi::kInput, 0, 1);
  result.has_event_input = event_inputs > 0;
  has_event_input_ = result.has_event_input;

  if (processor->canProcessSampleSize(abi::kSample32) != abi::kResultOk) {
    return std::unexpected(processing_error("plugin cannot process 32-bit float"));
  }
  abi::ProcessSetup process_setup{process_mode_, abi::kSample32,
                                  static_cast<abi::int32>(std::min<std::uint64_t>(max_block, 2'147'483'647)),
                                  sample_rate};
  if (processor->setupProcessing(process_setup) != abi::kResultOk) {
    return std::unexpected(processing_error("setupProcessing failed"));
  }
  if (component_->setActive(1) != abi::kResultOk) return std::unexpected(processing_error("setActive failed"));
  active_ = true;
  max_block_ = max_block;
  context_.sampleRate = sample_rate;
  context_.tempo = 120.0;
  context_.timeSigNumerator = 4;
  context_.timeSigDenominator = 4;
  context_.state = abi::ProcessContext::kTempoValid | abi::ProcessContext::kTimeSigValid;
  host_->clear_latency_changed();
  return result;
}

std::expected<void, Vst3Error> Vst3Instance::process(BusBuffers& inputs, BusBuffers& outputs,
                                                     const ProcessBlock& block) {
  if (!active_) return std::unexpected(processing_error("not active"));
  if (block.length == 0 || block.length - 1 >= max_block_ || block.length > inputs.capacity ||
      block.length > outputs.capacity) {
    return std::unexpected(processing_error("block larger than the configured size"));
  }
  if (!processor_) return std::unexpected(processing_error("no audio processor"));
  abi::IAudioProcessor* processor = processor_.get();
  processor->addRef();
  if (!processing_) {
    processor->setProcessing(1);
    processing_ = true;
  }
  input_changes_->clear();
  const std::size_t untimed = std::min<std::size_t>(block.untimed.size(), kParamQueueCount);
  for (std::size_t i = 0; i < untimed; ++i) {
    if (ParamQueue* queue = input_changes_->queue_for(block.untimed[i].id, nullptr)) {
      queue->start(block.untimed[i].id);
      abi::int32 index = 0;
      queue->addPoint(0, std::clamp(block.untimed[i].value, 0.0, 1.0), &index);
    }
  }
  for (const TimedParamChange& change : block.timed) {
    if (change.offset < block.start || change.offset >= block.start + block.length) continue;
    if (ParamQueue* queue = input_changes_->queue_for(change.id, nullptr)) {
      abi::int32 index = 0;
      queue->addPoint(static_cast<abi::int32>(change.offset - block.start), std::clamp(change.value, 0.0, 1.0), &index);
    }
  }
  output_changes_->clear();
  input_events_->refill([&](std::vector<abi::Event>& events) {
    if (!has_event_input_) return;
    const std::size_t n = std::min<std::size_t>(block.events.size(), kEventListCapacity);
    for (std::size_t i = 0; i < n; ++i) events.push_back(to_vst3_event(block.events[i], block.start));
  });
  output_events_->refill([](std::vector<abi::Event>&) {});
  for (BusBuffers* buffers : {&inputs, &outputs}) {
    for (std::size_t b = 0; b < buffers->buses.size(); ++b) {
      buffers->buses[b] = {static_cast<abi::int32>(buffers->pointers[b].size()), 0, buffers->pointers[b].data()};
    }
  }
  context_.continousTimeSamples = block.frame_counter;
  if (block.transport != nullptr && block.transport->has_value()) {
    const dsp::TransportInfo& t = **block.transport;
    context_.state = abi::ProcessContext::kContTimeValid | abi::ProcessContext::kProjectTimeMusicValid |
                     abi::ProcessContext::kBarPositionValid | abi::ProcessContext::kTempoValid |
                     abi::ProcessContext::kTimeSigValid;
    if (t.playing) context_.state |= abi::ProcessContext::kPlaying;
    if (t.recording) context_.state |= abi::ProcessContext::kRecording;
    context_.tempo = t.tempo;
    const auto numerator = static_cast<abi::int32>(t.time_signature_numerator);
    const auto denominator = static_cast<abi::int32>(t.time_signature_denominator);
    context_.timeSigNumerator = numerator < 0 ? 4 : numerator;
    context_.timeSigDenominator = denominator < 0 ? 4 : denominator;
    context_.projectTimeSamples = t.position_samples;
    context_.projectTimeMusic = t.position_beats;
    context_.barPositionMusic = t.bar_start_beats;
  } else {
    context_.projectTimeSamples = block.frame_counter;
  }
  abi::ProcessData data{};
  data.processMode = process_mode_;
  data.symbolicSampleSize = abi::kSample32;
  data.numSamples = block.length > 2'147'483'647u ? 0 : static_cast<abi::int32>(block.length);
  data.numInputs = static_cast<abi::int32>(inputs.buses.size());
  data.numOutputs = static_cast<abi::int32>(outputs.buses.size());
  data.inputs = inputs.buses.empty() ? nullptr : inputs.buses.data();
  data.outputs = outputs.buses.empty() ? nullptr : outputs.buses.data();
  data.inputParameterChanges = input_changes_.get();
  data.outputParameterChanges = output_changes_.get();
  data.inputEvents = input_events_.get();
  data.outputEvents = output_events_.get();
  data.processContext = &context_;
  const abi::tresult result = processor->process(data);
  processor->release();
  if (result != abi::kResultOk) return std::unexpected(processing_error(fmt::format("process returned {}", result)));
  return {};
}

bool Vst3Instance::load_state(std::span<const std::uint8_t> bytes) {
  return load_state_blob(bytes, component_.get(), controller_.get());
}

void Vst3Instance::teardown() {
  if (editor_ && editor_->shut_down() && module_) module_->keep_loaded.store(true);
  stop();
  if (component_point_ && controller_point_) {
    component_point_->disconnect(controller_point_.get());
    controller_point_->disconnect(component_point_.get());
  }
  component_point_.reset();
  controller_point_.reset();
  if (controller_) {
    controller_->setComponentHandler(nullptr);
    if (controller_initialized_) controller_->terminate();
    controller_.reset();
  }
  processor_.reset();
  if (component_initialized_ && component_) component_->terminate();
  input_changes_.reset();
  output_changes_.reset();
  input_events_.reset();
  output_events_.reset();
  editor_.reset();
  component_.reset();
  host_.reset();
  module_.reset();
}

Vst3Instance::~Vst3Instance() { teardown(); }

}  // namespace tessaphon::vst3_host
