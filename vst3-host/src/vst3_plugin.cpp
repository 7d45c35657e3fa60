#include "vst3_plugin.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/log/log.hpp"
#include "vst3_text.hpp"

namespace tessaphon::vst3_host {

namespace {

constexpr std::string_view kPluginTarget = "tessaphon_vst3_host::plugin";
constexpr float kDefaultRate = 48000.0f;
constexpr std::size_t kMaxChannels = 64;
constexpr std::uint32_t kMaxOffset = 0xFFFFFFFFu;

std::uint32_t stored_offset(std::size_t offset) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(offset, kMaxOffset));
}

}  // namespace

Vst3Plugin::Vst3Plugin(std::unique_ptr<Vst3Instance> instance, std::shared_ptr<const Vst3Descriptor> descriptor)
    : instance_(std::move(instance)), descriptor_(std::move(descriptor)) {
  const auto params = descriptor_->descriptor.params;
  abi::IEditController* controller = instance_->controller();
  ids_ = param_ids_from_specs(params);
  mappings_ = build_value_mappings(params, ids_, controller);
  values_.reserve(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    float value = params[i].default_value;
    if (controller != nullptr) {
      const double normalized = controller->getParamNormalized(ids_[i]);
      if (std::isfinite(normalized)) {
        const auto plain = to_plain(params[i], mappings_[i], normalized, [&](double n) {
          return std::pair{true, controller->normalizedParamToPlain(ids_[i], n)};
        });
        if (plain) value = static_cast<float>(*plain);
      }
    }
    values_.push_back(value);
  }
  untimed_.reserve(std::min(params.size(), kMaxUntimedChanges));
  events_.reserve(kEventQueueCapacity);
  timed_.reserve(kTimedChangeCapacity);
  midi_map_.reserve(kMidiMappingEntries);
  sync_ = std::make_shared<SyncSlots>(params.size());
  for (auto& slot : *sync_) slot.store(kNothingPending);
}

int Vst3Plugin::param_index(std::string_view id) const {
  const auto params = descriptor_->descriptor.params;
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (params[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

std::optional<double> Vst3Plugin::converted_to_normalized(std::size_t index, double plain) const {
  abi::IEditController* controller = instance_->controller();
  return to_normalized(descriptor_->descriptor.params[index], mappings_[index], plain, [&](double p) {
    if (controller == nullptr) return std::pair{false, 0.0};
    return std::pair{true, controller->plainParamToNormalized(ids_[index], p)};
  });
}

double Vst3Plugin::normalized_for_prepare(std::size_t index) const {
  const dsp::ParamInfo& param = descriptor_->descriptor.params[index];
  const double plain = values_[index];
  abi::IEditController* controller = instance_->controller();
  if (controller != nullptr && std::isfinite(plain) && mappings_[index].kind != ValueMapping::Kind::Linear) {
    if (const auto n = converted_to_normalized(index, plain)) return *n;
  }
  const double n = param.max > param.min ? (plain - param.min) / (static_cast<double>(param.max) - param.min) : 0.0;
  return std::isfinite(n) ? std::clamp(n, 0.0, 1.0) : 0.0;
}

void Vst3Plugin::prepare(std::size_t max_block_frames, std::size_t channels, float sample_rate) {
  const float rate = std::isfinite(sample_rate) && sample_rate > 0.0f ? sample_rate : kDefaultRate;
  const std::size_t block = max_block_frames == 0 ? 1 : std::min<std::size_t>(max_block_frames, kMaxBlock);
  channels_ = channels == 0 ? 1 : std::min(channels, kMaxChannels);
  max_block_ = 0;
  const auto setup = instance_->setup(block, channels_ == 1, rate);
  if (!setup) {
    log::warn(kPluginTarget, "{}: {}", descriptor_->id, to_text(setup.error()));
    latency_ = 0;
  } else {
    inputs_ = make_bus_buffers(setup->inputs, block);
    outputs_ = make_bus_buffers(setup->outputs, block);
    main_input_ = !setup->inputs.empty() && setup->inputs[0] > 0;
    main_output_ = !setup->outputs.empty() && setup->outputs[0] > 0;
    has_event_input_ = setup->has_event_input;
    max_block_ = block;
    abi::IAudioProcessor* processor = instance_->processor();
    latency_ = processor != nullptr ? processor->getLatencySamples() : 0;
    tail_ = processor != nullptr ? processor->getTailSamples() : 0;
    midi_map_.clear();
    auto mapping = ComPtr<abi::IMidiMapping>::adopt(abi::query<abi::IMidiMapping>(instance_->controller()));
    if (mapping) {
      for (std::size_t controller_number = 0; controller_number < kMidiMappingEntries; ++controller_number) {
        MidiMappingEntry entry;
        abi::ParamID id = 0;
        if (mapping->getMidiControllerAssignment(0, 0, static_cast<abi::int16>(controller_number), id) ==
            abi::kResultOk) {
          entry = {1, id};
        }
        midi_map_.push_back(entry);
      }
    }
  }
  untimed_.clear();
  const std::size_t resend = std::min(values_.size(), kMaxUntimedChanges);
  for (std::size_t i = 0; i < resend; ++i) untimed_.push_back({ids_[i], normalized_for_prepare(i)});
}

void Vst3Plugin::set_offline(bool offline) {
  process_mode_ = offline ? abi::kOffline : abi::kRealtime;
  instance_->set_process_mode(process_mode_);
}

bool Vst3Plugin::set_param(std::string_view id, float value) {
  const int index = param_index(id);
  if (index < 0) return false;
  const auto i = static_cast<std::size_t>(index);
  const dsp::ParamInfo& param = descriptor_->descriptor.params[i];
  float plain = std::isnan(value) ? param.default_value : std::clamp(value, param.min, param.max);
  if (dsp::is_discrete(param.unit)) {
    plain = std::clamp(static_cast<float>(round_half_away(plain)), param.min, param.max);
  }
  values_[i] = plain;
  const auto normalized = converted_to_normalized(i, plain);
  if (!normalized) return true;
  (*sync_)[i].store(std::bit_cast<std::uint64_t>(*normalized));
  for (UntimedParamChange& change : untimed_) {
    if (change.id == ids_[i]) {
      change.value = *normalized;
      return true;
    }
  }
  if (untimed_.size() < untimed_.capacity()) untimed_.push_back({ids_[i], *normalized});
  return true;
}

std::optional<float> Vst3Plugin::param(std::string_view id) const {
  const int index = param_index(id);
  if (index < 0) return std::nullopt;
  return values_[static_cast<std::size_t>(index)];
}

void Vst3Plugin::queue_event(QueuedEvent event) {
  if (events_.size() >= kEventQueueCapacity) return;
  const auto at = std::upper_bound(events_.begin(), events_.end(), event.offset,
                                   [](std::uint32_t offset, const QueuedEvent& e) { return offset < e.offset; });
  events_.insert(at, event);
}

void Vst3Plugin::note_on(std::size_t offset, std::uint8_t note, std::uint8_t velocity) {
  if (note >= 128 || !has_event_input_) return;
  queue_event({QueuedEvent::NoteOn, note, stored_offset(offset), std::min<std::uint8_t>(velocity, 127) / 127.0f});
  held_[note] = true;
}

void Vst3Plugin::note_off(std::size_t offset, std::uint8_t note) {
  if (note >= 128 || !has_event_input_) return;
  queue_event({QueuedEvent::NoteOff, note, stored_offset(offset), 0.0f});
  held_[note] = false;
}

void Vst3Plugin::midi_message(std::size_t offset, std::uint32_t message) {
  const std::uint8_t status = message & 0xFF;
  const std::uint8_t data1 = (message >> 8) & 0xFF;
  const std::uint8_t data2 = (message >> 16) & 0xFF;
  std::size_t index = 0;
  double value = 0.0;
  switch (status >> 4) {
    case 0xA:
      if (has_event_input_) queue_event({QueuedEvent::Pressure, data1, stored_offset(offset), data2 / 127.0f});
      return;
    case 0xB:
      index = data1;
      value = data2 / 127.0;
      break;
    case 0xD:
      index = 128;
      value = data1 / 127.0;
      break;
    case 0xE:
      index = 129;
      value = (data1 + 128.0 * data2) / 16383.0;
      break;
    default:
      return;
  }
  if (index < midi_map_.size() && midi_map_[index].mapped == 1 && timed_.size() < kTimedChangeCapacity) {
    timed_.push_back({stored_offset(offset), midi_map_[index].id, value});
  }
}

void Vst3Plugin::all_notes_off() {
  if (has_event_input_) {
    for (std::uint8_t note = 0; note < 128; ++note) {
      if (held_[note]) queue_event({QueuedEvent::NoteOff, note, 0, 0.0f});
    }
  }
  std::fill(std::begin(held_), std::end(held_), false);
}

void Vst3Plugin::reset() {
  bool seen[128] = {};
  std::size_t kept = 0;
  for (const QueuedEvent& event : events_) {
    if (event.kind != QueuedEvent::NoteOff || seen[event.note]) continue;
    seen[event.note] = true;
    events_[kept] = event;
    events_[kept].offset = 0;
    ++kept;
  }
  events_.resize(kept);
  timed_.clear();
  if (has_event_input_) {
    for (std::uint8_t note = 0; note < 128; ++note) {
      if (held_[note]) queue_event({QueuedEvent::NoteOff, note, 0, 0.0f});
    }
  }
  std::fill(std::begin(held_), std::end(held_), false);
}

void Vst3Plugin::process(dsp::ChannelBuffers buffers, std::size_t frames) {
  const std::size_t n = std::min(channels_, buffers.size());
  if (!instance_->active() || max_block_ == 0 || n == 0) return;
  for (std::size_t c = 0; c < n; ++c) frames = std::min(frames, buffers[c].size());
  if (frames == 0) return;
  if (instance_->host()->take_latency_changed()) {
    abi::IAudioProcessor* processor = instance_->processor();
    latency_ = processor != nullptr ? processor->getLatencySamples() : 0;
  }
  const auto last = static_cast<std::uint32_t>(std::min<std::size_t>(frames - 1, kMaxOffset));
  for (QueuedEvent& event : events_) event.offset = std::min(event.offset, last);
  for (TimedParamChange& change : timed_) change.offset = std::min(change.offset, last);

  for (std::size_t start = 0; start < frames;) {
    const std::size_t length = std::min(frames - start, max_block_);
    if (main_input_) {
      auto& bus = inputs_.pointers[0];
      for (std::size_t c = 0; c < bus.size(); ++c) {
        std::copy_n(buffers[std::min(c, n - 1)].data() + start, length, bus[c]);
      }
    }
    std::size_t taken = 0;
    while (taken < events_.size() && events_[taken].offset < start + length) ++taken;
    ProcessBlock block;
    block.untimed = untimed_;
    block.timed = timed_;
    block.events = std::span<const QueuedEvent>(events_.data(), taken);
    block.length = static_cast<std::uint32_t>(length);
    block.frame_counter = frame_counter_;
    block.transport = &transport_;
    block.start = static_cast<std::uint32_t>(start);
    const auto result = instance_->process(inputs_, outputs_, block);
    untimed_.clear();
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(taken));
    if (__builtin_add_overflow(frame_counter_, static_cast<std::int64_t>(length), &frame_counter_)) {
      frame_counter_ = std::numeric_limits<std::int64_t>::max();
    }
    if (result) {
      if (main_output_) {
        const auto& bus = outputs_.pointers[0];
        if (n == 1 && bus.size() >= 2) {
          float* out = buffers[0].data() + start;
          for (std::size_t i = 0; i < length; ++i) out[i] = (bus[0][i] + bus[1][i]) * 0.5f;
        } else {
          for (std::size_t c = 0; c < n; ++c) {
            std::copy_n(bus[std::min(c, bus.size() - 1)], length, buffers[c].data() + start);
          }
        }
      }
    } else {
      log::debug(kPluginTarget, "{}: {}", descriptor_->id, to_text(result.error()));
    }
    start += length;
  }
  timed_.clear();
}

std::optional<std::vector<std::uint8_t>> Vst3Plugin::save_state() {
  return StateSaver(instance_->editor(), ids_, sync_).save_state();
}

bool Vst3Plugin::load_state(std::span<const std::uint8_t> bytes) {
  if (!instance_->load_state(bytes)) return false;
  abi::IEditController* controller = instance_->controller();
  if (controller != nullptr) {
    const auto params = descriptor_->descriptor.params;
    for (std::size_t i = 0; i < params.size(); ++i) {
      const double normalized = controller->getParamNormalized(ids_[i]);
      if (!std::isfinite(normalized)) continue;
      const auto plain = to_plain(params[i], mappings_[i], normalized, [&](double v) {
        return std::pair{true, controller->normalizedParamToPlain(ids_[i], v)};
      });
      if (plain) values_[i] = static_cast<float>(*plain);
    }
  }
  untimed_.clear();
  for (auto& slot : *sync_) slot.store(kNothingPending);
  return true;
}

std::expected<void, std::string> Vst3Plugin::open_editor() {
  if (instance_->controller() == nullptr) return std::unexpected(std::string("this plugin has no editor"));
  return instance_->editor()->open(descriptor_->name);
}

void Vst3Plugin::close_editor() {
  if (instance_->controller() != nullptr) instance_->editor()->close();
}

std::unique_ptr<dsp::PluginEditorHandle> Vst3Plugin::editor_handle() {
  abi::IEditController* controller = instance_->controller();
  if (controller == nullptr) return nullptr;
  std::vector<std::string> units(ids_.size());
  const std::int32_t count = std::clamp(controller->getParameterCount(), 0, kMaxParameterRecords);
  for (std::int32_t index = 0; index < count; ++index) {
    abi::ParameterInfo info{};
    if (controller->getParameterInfo(index, info) != abi::kResultOk) continue;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      if (ids_[i] == info.id) units[i] = field_text(info.units, 128);
    }
  }
  return std::make_unique<EditorLink>(std::move(units), ids_, mappings_, instance_->editor(), instance_->host(),
                                      descriptor_);
}

std::unique_ptr<dsp::PluginStateHandle> Vst3Plugin::state_handle() {
  return std::make_unique<StateSaver>(instance_->editor(), ids_, sync_);
}

// EditorLink

EditorLink::EditorLink(std::vector<std::string> units, std::vector<abi::ParamID> ids,
                       std::vector<ValueMapping> mappings, std::shared_ptr<EditorHolder> holder,
                       ComPtr<HostContext> host, std::shared_ptr<const Vst3Descriptor> descriptor)
    : units_(std::move(units)),
      ids_(std::move(ids)),
      mappings_(std::move(mappings)),
      holder_(std::move(holder)),
      host_(std::move(host)),
      descriptor_(std::move(descriptor)) {}

int EditorLink::index_of(std::string_view id) const {
  const auto params = descriptor_->descriptor.params;
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (params[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

std::expected<void, std::string> EditorLink::open() {
  host_->take_pending_edits();
  return holder_->open(descriptor_->name);
}

void EditorLink::close() { holder_->close(); }

bool EditorLink::is_open() const { return holder_->is_open(); }

std::vector<dsp::ParamChange> EditorLink::take_param_changes() {
  holder_->service();
  std::vector<dsp::ParamChange> changes;
  const auto params = descriptor_->descriptor.params;
  for (const PendingEdit& edit : host_->take_pending_edits()) {
    const auto it = std::find(ids_.begin(), ids_.end(), edit.id);
    if (it == ids_.end()) continue;
    const auto i = static_cast<std::size_t>(it - ids_.begin());
    const auto plain = to_plain(params[i], mappings_[i], edit.value,
                                [&](double n) { return holder_->normalized_to_plain(ids_[i], n); });
    if (!plain) continue;
    changes.push_back({std::string(params[i].id), dsp::clamp_param_value(params[i], static_cast<float>(*plain))});
  }
  return changes;
}

void EditorLink::set_param(std::string_view id, float value) {
  const int index = index_of(id);
  if (index < 0) return;
  const auto i = static_cast<std::size_t>(index);
  const auto normalized = to_normalized(descriptor_->descriptor.params[i], mappings_[i], value,
                                        [&](double p) { return holder_->plain_to_normalized(ids_[i], p); });
  if (normalized) holder_->set_param_normalized_main(ids_[i], *normalized);
}

std::optional<std::string> EditorLink::value_text(std::string_view id, float value) const {
  const int index = index_of(id);
  if (index < 0) return std::nullopt;
  const auto i = static_cast<std::size_t>(index);
  const dsp::ParamInfo& param = descriptor_->descriptor.params[i];
  if (mappings_[i].kind != ValueMapping::Kind::PluginConversion || param.min != 0.0f || param.max != 1.0f) {
    return std::nullopt;
  }
  const auto normalized =
      to_normalized(param, mappings_[i], value, [&](double p) { return holder_->plain_to_normalized(ids_[i], p); });
  if (!normalized) return std::nullopt;
  auto text = holder_->param_text(ids_[i], *normalized);
  if (!text) return std::nullopt;
  const std::string units(base::trim_unicode_whitespace(units_[i]));
  if (!units.empty() && !base::ascii_lower(*text).ends_with(base::ascii_lower(units))) return *text + " " + units;
  return text;
}

// StateSaver

std::optional<std::vector<std::uint8_t>> StateSaver::save_state() {
  for (std::size_t i = 0; i < ids_.size() && i < sync_->size(); ++i) {
    const std::uint64_t bits = (*sync_)[i].exchange(kNothingPending);
    if (bits != kNothingPending) holder_->set_param_normalized(ids_[i], std::bit_cast<double>(bits));
  }
  return holder_->state_blob();
}

}  // namespace tessaphon::vst3_host
