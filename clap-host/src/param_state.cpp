// Parameter values an instance keeps and hands to the plug-in as events, and the plug-in's
// state saved and restored through its state streams.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "clap_instance.hpp"

namespace tessaphon::clap_host {

namespace {

constexpr std::uint64_t kMaxStateBytes = 64ull * 1024 * 1024;
constexpr std::size_t kParamEventLimit = kEventQueueCapacity - kNoteOffReserve;

struct StateReader {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

std::int64_t state_read(const abi::InputStream* stream, void* buffer, std::uint64_t size) {
  if (stream == nullptr || buffer == nullptr || stream->ctx == nullptr) return -1;
  auto& reader = *static_cast<StateReader*>(stream->ctx);
  const std::uint64_t count = std::min<std::uint64_t>(size, reader.bytes.size() - reader.position);
  std::memcpy(buffer, reader.bytes.data() + reader.position, count);
  reader.position += count;
  return static_cast<std::int64_t>(count);
}

std::int64_t state_write(const abi::OutputStream* stream, const void* buffer, std::uint64_t size) {
  if (stream == nullptr || buffer == nullptr || stream->ctx == nullptr) return -1;
  auto& bytes = *static_cast<std::vector<std::uint8_t>*>(stream->ctx);
  if (size > kMaxStateBytes - bytes.size()) return -1;
  const auto* data = static_cast<const std::uint8_t*>(buffer);
  bytes.insert(bytes.end(), data, data + size);
  return static_cast<std::int64_t>(size);
}

class ClapStateSaver final : public dsp::PluginStateHandle {
 public:
  explicit ClapStateSaver(std::shared_ptr<ClapMainThreadShared> shared) : shared_(std::move(shared)) {}
  std::optional<std::vector<std::uint8_t>> save_state() override { return save_clap_state(*shared_); }

 private:
  std::shared_ptr<ClapMainThreadShared> shared_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> save_clap_state(ClapMainThreadShared& shared) {
  std::lock_guard guard(shared.lock);
  if (!shared.alive || shared.state == nullptr || shared.state->save == nullptr) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  const abi::OutputStream stream{&bytes, state_write};
  if (!shared.state->save(shared.plugin, &stream)) return std::nullopt;
  return bytes;
}

bool ClapInstance::set_param(std::string_view id, float value) {
  const auto& entries = descriptor_.descriptor.params;
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const dsp::ParamInfo& e) { return e.id == id; });
  if (it == entries.end()) return false;
  const auto index = static_cast<std::size_t>(it - entries.begin());
  const float shaped = shape_param_value(*it, value);
  if (index < values_.size()) values_[index] = shaped;
  const abi::Id clap_id = index < ids_.size() ? ids_[index] : abi::kInvalidId;
  const auto queued = std::find_if(queue_.begin(), queue_.end(), [&](const QueuedEvent& e) {
    return e.kind == QueuedEvent::Param && e.param_id == clap_id;
  });
  if (queued != queue_.end()) {
    queued->value = shaped;
  } else if (queue_.size() < kParamEventLimit) {
    QueuedEvent event;
    event.kind = QueuedEvent::Param;
    event.offset = 0;
    event.param_id = clap_id;
    event.value = shaped;
    insert_event(event);
  }
  return true;
}

std::optional<float> ClapInstance::param(std::string_view id) const {
  const auto& entries = descriptor_.descriptor.params;
  for (std::size_t i = 0; i < entries.size() && i < values_.size(); ++i)
    if (entries[i].id == id) return values_[i];
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ClapInstance::save_state() {
  if (handle_->state == nullptr) return std::nullopt;
  return save_clap_state(*handle_->main_thread);
}

bool ClapInstance::load_state(std::span<const std::uint8_t> bytes) {
  const abi::PluginState* state = handle_->state;
  if (state == nullptr || state->load == nullptr) return false;
  StateReader reader{bytes, 0};
  const abi::InputStream stream{&reader, state_read};
  if (!state->load(handle_->plugin, &stream)) return false;
  const auto& entries = descriptor_.descriptor.params;
  const std::size_t count = std::min({values_.size(), entries.size(), ids_.size()});
  const abi::PluginParams* params = handle_->params;
  for (std::size_t i = 0; i < count; ++i) {
    double value = 0.0;
    if (params != nullptr && params->get_value != nullptr && params->get_value(handle_->plugin, ids_[i], &value) &&
        std::isfinite(value)) {
      values_[i] = shape_param_value(entries[i], static_cast<float>(value));
    }
  }
  std::erase_if(queue_, [](const QueuedEvent& e) { return e.kind == QueuedEvent::Param; });
  return true;
}

std::unique_ptr<dsp::PluginStateHandle> ClapInstance::state_handle() {
  if (handle_->state == nullptr) return nullptr;
  return std::make_unique<ClapStateSaver>(handle_->main_thread);
}

}  // namespace tessaphon::clap_host
