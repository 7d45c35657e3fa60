#include "tessaphon/dsp/plugins/plugin_instance.hpp"

#include <algorithm>

namespace tessaphon::dsp {

SampleSource::SampleSource(std::vector<std::vector<float>> channels, float sample_rate)
    : channels_(std::move(channels)), rate_(sample_rate) {}

std::optional<std::span<const float>> SampleSource::channel(std::size_t index) const {
  if (index >= channels_.size()) return std::nullopt;
  return std::span<const float>(channels_[index]);
}

std::size_t SampleSource::frame_count() const {
  if (channels_.empty()) return 0;
  std::size_t shortest = channels_.front().size();
  for (const auto& channel : channels_) shortest = std::min(shortest, channel.size());
  return shortest;
}

void PluginInstance::set_offline(bool) {}
void PluginInstance::reset() {}
std::size_t PluginInstance::latency() const { return 0; }
std::size_t PluginInstance::tail() const { return 0; }
float PluginInstance::gain_reduction_db() const { return 0.0f; }
void PluginInstance::set_transport(const std::optional<TransportInfo>&) {}
void PluginInstance::note_on(std::size_t, std::uint8_t, std::uint8_t) {}
void PluginInstance::note_off(std::size_t, std::uint8_t) {}
void PluginInstance::midi_message(std::size_t, std::uint32_t) {}
void PluginInstance::all_notes_off() {}
bool PluginInstance::load_sample(std::shared_ptr<const SampleSource> sample) {
  sample.reset();
  return false;
}
std::optional<std::vector<std::uint8_t>> PluginInstance::save_state() { return std::nullopt; }
bool PluginInstance::load_state(std::span<const std::uint8_t>) { return false; }
std::expected<void, std::string> PluginInstance::open_editor() { return std::unexpected(std::string("no editor")); }
void PluginInstance::close_editor() {}
std::unique_ptr<PluginEditorHandle> PluginInstance::editor_handle() { return nullptr; }
std::unique_ptr<PluginStateHandle> PluginInstance::state_handle() { return nullptr; }

}  // namespace tessaphon::dsp
