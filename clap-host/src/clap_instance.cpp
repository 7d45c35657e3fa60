#include "clap_instance.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor.hpp"
#include "plugin_resolution.hpp"
#include "tessaphon/editor_window/main_thread.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::clap_host {

namespace {

constexpr std::string_view kHostTarget = "tessaphon_clap_host";
constexpr std::string_view kPluginTarget = "tessaphon_clap_host::plugin";
constexpr std::uint32_t kMaxPortsPerDirection = 16;
constexpr double kFallbackRate = 48000.0;

const char* direction_word(bool is_input) { return is_input ? "input" : "output"; }

std::optional<std::size_t> choose_main_port(std::span<const AudioPortInfo> ports) {
  for (std::size_t i = 0; i < ports.size(); ++i)
    if (ports[i].main && ports[i].channel_count != 0) return i;
  for (std::size_t i = 0; i < ports.size(); ++i)
    if (ports[i].channel_count != 0) return i;
  return std::nullopt;
}

}  // namespace

AudioPortSet make_port_set(std::span<const AudioPortInfo> ports, std::size_t frames) {
  AudioPortSet set;
  const std::size_t count = std::min(ports.size(), kMaxAudioPorts);
  set.channels.resize(count);
  set.pointers.resize(count);
  set.buffers.assign(count, abi::AudioBuffer{});
  for (std::size_t p = 0; p < count; ++p) {
    const std::size_t channels = std::min<std::size_t>(ports[p].channel_count, kMaxPortChannels);
    set.channels[p].assign(channels, std::vector<float>(frames, 0.0f));
    set.pointers[p].assign(channels, nullptr);
  }
  set.frame_capacity = frames;
  return set;
}

ClapInstance::ClapInstance(std::unique_ptr<ClapPluginHandle> handle, const ClapDescriptor& descriptor)
    : handle_(std::move(handle)), descriptor_(descriptor) {
  ids_ = clap_ids_of(descriptor_.descriptor);
  values_ = initial_param_values(*handle_, descriptor_.descriptor, ids_);
  queue_.reserve(kEventQueueCapacity);
}

ClapInstance::~ClapInstance() = default;

std::expected<void, ClapHostError> ClapInstance::query_ports(bool is_input, std::vector<AudioPortInfo>& out) const {
  out.clear();
  const abi::PluginAudioPorts* ports = handle_->audio_ports;
  if (ports == nullptr || ports->count == nullptr || ports->get == nullptr) return {};
  const std::uint32_t count = ports->count(handle_->plugin, is_input);
  if (count > kMaxPortsPerDirection) {
    return std::unexpected(clap_process_error(std::to_string(count) + " audio " + direction_word(is_input) +
                                              " ports (at most 16 supported)"));
  }
  for (std::uint32_t index = 0; index < count; ++index) {
    abi::AudioPortInfo info{};
    if (!ports->get(handle_->plugin, index, is_input, &info)) {
      out.push_back({0, false});
      continue;
    }
    if (info.channel_count > kMaxPortChannels) {
      return std::unexpected(clap_process_error("audio " + std::string(direction_word(is_input)) + " port " +
                                                std::to_string(index) + " has " + std::to_string(info.channel_count) +
                                                " channels (at most 64 supported)"));
    }
    out.push_back({info.channel_count, (info.flags & abi::kAudioPortIsMain) != 0});
  }
  return {};
}

void ClapInstance::stop_and_deactivate() {
  const abi::Plugin* plugin = handle_->plugin;
  if (handle_->processing) {
    if (plugin->stop_processing != nullptr) plugin->stop_processing(plugin);
    handle_->processing = false;
  }
  if (handle_->active) {
    if (plugin->deactivate != nullptr) plugin->deactivate(plugin);
    handle_->active = false;
  }
}

std::expected<void, ClapHostError> ClapInstance::activate() {
  stop_and_deactivate();
  const abi::Plugin* plugin = handle_->plugin;
  if (plugin->activate == nullptr) return std::unexpected(clap_process_error("plugin has no activate"));
  const auto frames = static_cast<std::uint32_t>(prepared_size_);
  if (!plugin->activate(plugin, sample_rate_, 1, frames)) return std::unexpected(clap_process_error("activate failed"));
  handle_->active = true;
  handle_->activated_size = prepared_size_;
  return {};
}

void ClapInstance::prepare(std::size_t max_block_frames, std::size_t channels, float sample_rate) {
  sample_rate_ = std::isfinite(sample_rate) && sample_rate > 0.0f ? static_cast<double>(sample_rate) : kFallbackRate;
  const std::size_t block = std::clamp<std::size_t>(max_block_frames, 1, kMaxBlockFrames);
  channels_ = std::clamp<std::size_t>(channels, 1, kMaxChannels);
  stop_and_deactivate();
  // Outside the main thread a callback request waits for the next pump, which runs there.
  if (editor_window::is_main_thread() && handle_->host->callback_requested.exchange(0) != 0 &&
      handle_->plugin->on_main_thread != nullptr) {
    handle_->plugin->on_main_thread(handle_->plugin);
  }
  std::vector<AudioPortInfo> in_ports;
  std::vector<AudioPortInfo> out_ports;
  auto queried = query_ports(true, in_ports);
  if (queried) queried = query_ports(false, out_ports);
  if (!queried) {
    log::warn(kPluginTarget, "{}: {}", descriptor_.id, to_text(queried.error()));
    inputs_ = AudioPortSet{};
    outputs_ = AudioPortSet{};
    main_input_.reset();
    main_output_.reset();
    prepared_size_ = 0;
    latency_ = 0;
    return;
  }
  main_input_ = choose_main_port(in_ports);
  main_output_ = choose_main_port(out_ports);
  inputs_ = make_port_set(in_ports, block);
  outputs_ = make_port_set(out_ports, block);
  midi_input_ = false;
  note_mode_ = 0;
  const abi::PluginNotePorts* notes = handle_->note_ports;
  if (notes != nullptr && notes->count != nullptr && notes->get != nullptr && notes->count(handle_->plugin, true) != 0) {
    abi::NotePortInfo info{};
    if (notes->get(handle_->plugin, 0, true, &info)) {
      midi_input_ = (info.supported_dialects & abi::kNoteDialectMidi) != 0;
      if ((info.supported_dialects & abi::kNoteDialectClap) != 0) {
        note_mode_ = 1;
      } else if (midi_input_) {
        note_mode_ = 2;
      }
    }
  }
  prepared_size_ = block;
  if (const auto activated = activate(); !activated) {
    log::warn(kPluginTarget, "{}: {}", descriptor_.id, to_text(activated.error()));
    latency_ = 0;
    return;
  }
  const abi::PluginLatency* latency = handle_->latency;
  latency_ = latency != nullptr && latency->get != nullptr ? latency->get(handle_->plugin) : 0;
}

void ClapInstance::set_offline(bool offline) {
  const abi::PluginRender* render = handle_->render;
  if (render != nullptr && render->set != nullptr)
    (void)render->set(handle_->plugin, offline ? abi::kRenderOffline : abi::kRenderRealtime);
}

std::expected<void, std::string> ClapInstance::open_editor() {
  ClapMainThreadShared& shared = *handle_->main_thread;
  bool usable = false;
  {
    std::lock_guard guard(shared.lock);
    usable = shared.alive && shared.gui != nullptr;
  }
  if (!usable) return std::unexpected(std::string("this plugin has no editor"));
  return open_clap_editor(shared, descriptor_.name);
}

void ClapInstance::close_editor() {
  ClapMainThreadShared& shared = *handle_->main_thread;
  {
    std::lock_guard guard(shared.lock);
    if (!shared.alive || shared.gui == nullptr) return;
  }
  close_clap_editor(shared);
}

std::unique_ptr<dsp::PluginEditorHandle> ClapInstance::editor_handle() {
  std::lock_guard guard(handle_->main_thread->lock);
  if (!handle_->main_thread->alive || handle_->main_thread->gui == nullptr) return nullptr;
  return std::make_unique<ClapEditorHandle>(ids_, handle_->main_thread, descriptor_.descriptor);
}

std::expected<std::unique_ptr<ClapInstance>, ClapHostError> instantiate_clap_by_id(std::string_view id) {
  auto resolved = clap_resolve_plugin(id);
  if (!resolved) return std::unexpected(resolved.error());
  auto instance = std::make_unique<ClapInstance>(std::move(resolved->handle), *resolved->descriptor);
  instance->prepare(1024, 2, 48000.0f);
  return instance;
}

dsp::PluginBox instantiate_clap(std::string_view id) {
  if (!is_clap_identifier(id)) return nullptr;
  auto instance = instantiate_clap_by_id(id);
  if (!instance) {
    log::warn(kHostTarget, "{}", to_text(instance.error()));
    return nullptr;
  }
  return std::move(*instance);
}

}  // namespace tessaphon::clap_host
