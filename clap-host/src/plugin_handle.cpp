#include "plugin_handle.hpp"

#include <cmath>
#include <string>

#include "editor.hpp"

namespace tessaphon::clap_host {

namespace {

std::uint32_t input_event_count(const abi::InputEvents* list) {
  if (list == nullptr || list->ctx == nullptr) return 0;
  return static_cast<std::uint32_t>(static_cast<const InputEventList*>(list->ctx)->slots.size());
}

const abi::EventHeader* input_event_at(const abi::InputEvents* list, std::uint32_t index) {
  if (list == nullptr || list->ctx == nullptr) return nullptr;
  const auto& slots = static_cast<const InputEventList*>(list->ctx)->slots;
  return index < slots.size() ? &slots[index].header : nullptr;
}

// Keeps finite parameter values of the core space; accepts and drops everything else.
bool output_try_push(const abi::OutputEvents* list, const abi::EventHeader* event) {
  if (list == nullptr || list->ctx == nullptr || event == nullptr) return true;
  auto& values = static_cast<OutputEventList*>(list->ctx)->values;
  if (event->space_id != abi::kCoreEventSpace || event->type != abi::kEventParamValue ||
      event->size < sizeof(abi::EventParamValue) || values.size() >= kEventListCapacity) {
    return true;
  }
  const auto* param = reinterpret_cast<const abi::EventParamValue*>(event);
  if (std::isfinite(param->value)) values.push_back({param->param_id, param->value});
  return true;
}

template <class Table>
const Table* ask_extension(const abi::Plugin* plugin, const char* id, bool& stopped) {
  if (stopped || plugin->get_extension == nullptr) {
    stopped = true;
    return nullptr;
  }
  return static_cast<const Table*>(plugin->get_extension(plugin, id));
}

}  // namespace

ClapPluginHandle::ClapPluginHandle() {
  input.slots.reserve(kEventListCapacity);
  input.events = {&input, input_event_count, input_event_at};
  output.values.reserve(kEventListCapacity);
  output.events = {&output, output_try_push};
}

ClapPluginHandle::~ClapPluginHandle() {
  if (main_thread) retire_main_thread_shared(*main_thread);
  if (plugin != nullptr) {
    if (processing) {
      if (plugin->stop_processing != nullptr) plugin->stop_processing(plugin);
      processing = false;
    }
    if (active) {
      if (plugin->deactivate != nullptr) plugin->deactivate(plugin);
      active = false;
    }
    if (alive) {
      if (plugin->destroy != nullptr) plugin->destroy(plugin);
      alive = false;
    }
  }
  host_record.reset();
}

std::expected<std::unique_ptr<ClapPluginHandle>, ClapHostError> create_clap_plugin(ClapModuleRef module,
                                                                                   std::string_view id) {
  const auto fail = [&](const char* message) { return std::unexpected(clap_create_error(std::string(id), message)); };
  const abi::PluginFactory* factory = module->factory;
  if (factory == nullptr || factory->create_plugin == nullptr) return fail("factory cannot create plugins");
  const std::string id_copy(id);
  if (id_copy.find('\0') != std::string::npos) return fail("id contains NUL");
  auto host = std::make_shared<ClapHostShared>();
  auto host_record = make_host_record(host.get());
  const abi::Plugin* plugin = factory->create_plugin(factory, host_record.get(), id_copy.c_str());
  if (plugin == nullptr) return fail("factory returned no instance");
  std::unique_ptr<ClapPluginHandle> handle(new ClapPluginHandle());
  handle->host_record = std::move(host_record);
  handle->host = host;
  handle->module = std::move(module);
  handle->plugin = plugin;
  auto main_thread = std::make_shared<ClapMainThreadShared>();
  main_thread->host = host;
  main_thread->plugin = plugin;
  handle->main_thread = main_thread;
  if (plugin->init == nullptr || !plugin->init(plugin)) return fail("plugin init failed");
  bool stopped = false;
  handle->params = ask_extension<abi::PluginParams>(plugin, abi::kExtParams, stopped);
  handle->audio_ports = ask_extension<abi::PluginAudioPorts>(plugin, abi::kExtAudioPorts, stopped);
  handle->latency = ask_extension<abi::PluginLatency>(plugin, abi::kExtLatency, stopped);
  handle->note_ports = ask_extension<abi::PluginNotePorts>(plugin, abi::kExtNotePorts, stopped);
  handle->state = ask_extension<abi::PluginState>(plugin, abi::kExtState, stopped);
  handle->render = ask_extension<abi::PluginRender>(plugin, abi::kExtRender, stopped);
  std::lock_guard guard(main_thread->lock);
  main_thread->gui = ask_extension<abi::PluginGui>(plugin, abi::kExtGui, stopped);
  main_thread->timer_support = ask_extension<abi::PluginTimerSupport>(plugin, abi::kExtTimerSupport, stopped);
  main_thread->fd_support = ask_extension<abi::PluginPosixFdSupport>(plugin, abi::kExtPosixFdSupport, stopped);
  main_thread->state = handle->state;
  return handle;
}

}  // namespace tessaphon::clap_host
