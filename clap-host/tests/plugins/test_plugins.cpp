// Test plug-ins for the CLAP host: a gain effect with every kind of parameter, state, latency, note
// ports, timers, descriptors and an editor; an instrument; a plug-in without extensions; one whose
// init fails and an id the factory refuses. Built once as a plain .clap file and once as a bundle.
#include <cmath>
#include <cstring>
#include <new>

#include "clap_probe.hpp"
#include "tessaphon/plugin_abi/clap/extensions.hpp"
#include "tessaphon/plugin_abi/clap/process.hpp"

namespace abi = tessaphon::plugin_abi::clap;
using tessaphon::clap_test::ClapTestProbe;
using tessaphon::clap_test::kMaxRecorded;

namespace {

ClapTestProbe g_probe;

constexpr int kParamSlots = 16;

struct TestPlugin {
  abi::Plugin plugin{};
  const abi::Host* host = nullptr;
  bool with_extensions = true;
  bool fails_init = false;
  double values[kParamSlots] = {1.0, 1000.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
};

TestPlugin& self(const abi::Plugin* plugin) { return *static_cast<TestPlugin*>(plugin->plugin_data); }

// Parameters of the gain plug-in: {id, flags, name, module, min, max, default}.
struct ParamSpec {
  abi::Id id;
  std::uint32_t flags;
  const char* name;
  const char* module;
  double min;
  double max;
  double def;
};
const ParamSpec kParams[] = {
    {0, 0, "Gain", "", 0.0, 2.0, 1.0},
    {7, 0, "Cutoff", "Filter", 20.0, 20000.0, 1000.0},
    {2, abi::kParamIsStepped, "Bypass", "", 0.0, 1.0, 0.0},
    {3, abi::kParamIsStepped | abi::kParamIsEnum, "Mode", "", 0.0, 3.0, 0.0},
    {4, abi::kParamIsHidden, "Hidden", "", 0.0, 1.0, 0.0},
    {5, abi::kParamIsReadonly, "Meter", "", 0.0, 1.0, 0.0},
    {6, abi::kParamIsStepped, "Steps", "", 0.0, 200.0, 0.0},
    {8, 0, "Reversed", "", 1.0, 0.0, 0.0},
    {9, 0, "", "", -1.0, 1.0, NAN},
};
constexpr std::uint32_t kParamCount = sizeof(kParams) / sizeof(kParams[0]);

int param_slot(abi::Id id) {
  for (std::uint32_t i = 0; i < kParamCount; ++i)
    if (kParams[i].id == id) return static_cast<int>(i);
  return -1;
}

std::uint32_t params_count(const abi::Plugin*) { return kParamCount; }

bool params_get_info(const abi::Plugin*, std::uint32_t index, abi::ParamInfo* info) {
  if (index >= kParamCount) return false;
  const ParamSpec& p = kParams[index];
  info->id = p.id;
  info->flags = p.flags;
  std::strncpy(info->name, p.name, sizeof info->name - 1);
  std::strncpy(info->module, p.module, sizeof info->module - 1);
  info->min_value = p.min;
  info->max_value = p.max;
  info->default_value = p.def;
  return true;
}

bool params_get_value(const abi::Plugin* plugin, abi::Id id, double* value) {
  const int slot = param_slot(id);
  if (slot < 0) return false;
  *value = self(plugin).values[slot];
  return true;
}

bool params_value_to_text(const abi::Plugin*, abi::Id id, double value, char* out, std::uint32_t size) {
  if (id != 3 || value == 2.0) return false;  // the third mode has no text of its own
  const char* names[] = {"Soft", "Hard", "", "Wild"};
  std::strncpy(out, names[static_cast<int>(value) & 3], size - 1);
  return true;
}

void apply_event(TestPlugin& p, const abi::EventHeader* header) {
  if (header->type != abi::kEventParamValue) return;
  const auto* event = reinterpret_cast<const abi::EventParamValue*>(header);
  const int slot = param_slot(event->param_id);
  if (slot >= 0) p.values[slot] = event->value;
}

const abi::PluginParams kParamsExt{params_count, params_get_info, params_get_value, params_value_to_text, nullptr, nullptr};

std::uint32_t ports_count(const abi::Plugin*, bool is_input) { return is_input ? g_probe.in_ports : g_probe.out_ports; }

bool ports_get(const abi::Plugin*, std::uint32_t index, bool is_input, abi::AudioPortInfo* info) {
  if (index >= tessaphon::clap_test::kMaxTestPorts) return false;
  info->id = index;
  info->channel_count = is_input ? g_probe.in_channels[index] : g_probe.out_channels[index];
  const std::uint32_t mask = is_input ? g_probe.main_in_mask : g_probe.main_out_mask;
  info->flags = (mask >> index & 1u) != 0 ? abi::kAudioPortIsMain : 0;
  info->in_place_pair = abi::kInvalidId;
  return true;
}

const abi::PluginAudioPorts kPortsExt{ports_count, ports_get};

std::uint32_t latency_get(const abi::Plugin*) { return g_probe.latency; }
const abi::PluginLatency kLatencyExt{latency_get};

std::uint32_t note_ports_count(const abi::Plugin*, bool is_input) { return is_input && g_probe.note_dialects != 0 ? 1 : 0; }
bool note_ports_get(const abi::Plugin*, std::uint32_t index, bool is_input, abi::NotePortInfo* info) {
  if (index != 0 || !is_input) return false;
  info->id = 0;
  info->supported_dialects = g_probe.note_dialects;
  info->preferred_dialect = g_probe.note_dialects;
  return true;
}
const abi::PluginNotePorts kNotePortsExt{note_ports_count, note_ports_get};

bool state_save(const abi::Plugin* plugin, const abi::OutputStream* stream) {
  static char chunk[1 << 20];
  std::uint64_t left = g_probe.save_bytes;
  if (left >= sizeof(double)) {
    const double gain = self(plugin).values[0];
    g_probe.last_write_result = stream->write(stream, &gain, sizeof gain);
    if (g_probe.last_write_result < 0) return false;
    left -= sizeof gain;
  }
  while (left > 0) {
    const std::uint64_t piece = left < sizeof chunk ? left : sizeof chunk;
    g_probe.last_write_result = stream->write(stream, chunk, piece);
    if (g_probe.last_write_result < 0) return false;
    left -= piece;
  }
  return true;
}

bool state_load(const abi::Plugin* plugin, const abi::InputStream* stream) {
  if (!g_probe.load_ok) return false;
  double gain = 0.0;
  if (stream->read(stream, &gain, sizeof gain) != static_cast<std::int64_t>(sizeof gain)) return false;
  self(plugin).values[0] = gain;
  return true;
}
const abi::PluginState kStateExt{state_save, state_load};

bool render_set(const abi::Plugin*, std::int32_t mode) {
  ++g_probe.render_set;
  g_probe.render_mode = mode;
  return true;
}
const abi::PluginRender kRenderExt{nullptr, render_set};

bool gui_is_api_supported(const abi::Plugin*, const char* api, bool floating) {
  ++g_probe.gui_is_api_supported;
  if (std::strcmp(api, abi::kWindowApiX11) != 0) return false;
  return floating ? g_probe.gui_floating : g_probe.gui_embedded;
}
bool gui_create(const abi::Plugin*, const char*, bool floating) {
  ++g_probe.gui_create;
  g_probe.gui_created_floating = floating;
  return g_probe.gui_create_ok;
}
void gui_destroy(const abi::Plugin*) { ++g_probe.gui_destroy; }
bool gui_set_scale(const abi::Plugin*, double) {
  ++g_probe.gui_set_scale;
  return true;
}
bool gui_get_size(const abi::Plugin*, std::uint32_t* width, std::uint32_t* height) {
  *width = g_probe.gui_width;
  *height = g_probe.gui_height;
  return g_probe.gui_size_ok;
}
bool gui_set_size(const abi::Plugin*, std::uint32_t width, std::uint32_t height) {
  ++g_probe.gui_set_size;
  g_probe.gui_set_width = width;
  g_probe.gui_set_height = height;
  return true;
}
bool gui_set_parent(const abi::Plugin*, const abi::Window* window) {
  ++g_probe.gui_set_parent;
  g_probe.gui_parent = window->x11;
  return true;
}
void gui_suggest_title(const abi::Plugin*, const char* title) {
  std::strncpy(g_probe.gui_title, title, sizeof g_probe.gui_title - 1);
}
bool gui_show(const abi::Plugin*) {
  ++g_probe.gui_show;
  return g_probe.gui_show_ok;
}
bool gui_hide(const abi::Plugin*) {
  ++g_probe.gui_hide;
  return true;
}
const abi::PluginGui kGuiExt{gui_is_api_supported, nullptr, gui_create,     gui_destroy, gui_set_scale,
                             gui_get_size,         nullptr, nullptr,        nullptr,     gui_set_size,
                             gui_set_parent,       nullptr, gui_suggest_title, gui_show,  gui_hide};

const abi::HostTimerSupport* host_timers(const TestPlugin& p) {
  return static_cast<const abi::HostTimerSupport*>(p.host->get_extension(p.host, abi::kExtTimerSupport));
}
const abi::HostPosixFdSupport* host_fds(const TestPlugin& p) {
  return static_cast<const abi::HostPosixFdSupport*>(p.host->get_extension(p.host, abi::kExtPosixFdSupport));
}

void timer_fired(const abi::Plugin* plugin, abi::Id id) {
  if (g_probe.timer_fires < kMaxRecorded) g_probe.timers_fired[g_probe.timer_fires++] = id;
  if (g_probe.unregister_timer_in_callback >= 0) {
    const TestPlugin& p = self(plugin);
    host_timers(p)->unregister_timer(p.host, static_cast<abi::Id>(g_probe.unregister_timer_in_callback));
  }
}
const abi::PluginTimerSupport kTimerExt{timer_fired};

void fd_fired(const abi::Plugin* plugin, int fd, std::uint32_t flags) {
  if (g_probe.fd_fires < kMaxRecorded) {
    g_probe.fd_fired[g_probe.fd_fires] = fd;
    g_probe.fd_flags[g_probe.fd_fires++] = flags;
  }
  if (g_probe.unregister_fd_in_callback >= 0) {
    const TestPlugin& p = self(plugin);
    host_fds(p)->unregister_fd(p.host, g_probe.unregister_fd_in_callback);
  }
}
const abi::PluginPosixFdSupport kFdExt{fd_fired};

bool plugin_init(const abi::Plugin* plugin) {
  ++g_probe.plugin_init;
  return g_probe.plugin_init_ok && !self(plugin).fails_init;
}
void plugin_destroy(const abi::Plugin* plugin) {
  ++g_probe.destroy;
  delete &self(plugin);
}
bool plugin_activate(const abi::Plugin*, double rate, std::uint32_t, std::uint32_t max_frames) {
  ++g_probe.activate;
  g_probe.activate_rate = rate;
  g_probe.activate_max_frames = max_frames;
  return g_probe.activate_ok;
}
void plugin_deactivate(const abi::Plugin*) { ++g_probe.deactivate; }
bool plugin_start_processing(const abi::Plugin*) {
  ++g_probe.start_processing;
  return true;
}
void plugin_stop_processing(const abi::Plugin*) { ++g_probe.stop_processing; }
void plugin_reset(const abi::Plugin*) { ++g_probe.reset; }
void plugin_on_main_thread(const abi::Plugin*) { ++g_probe.on_main_thread; }

void record_transport(const abi::EventTransport& t) {
  g_probe.transport_flags = t.flags;
  g_probe.song_pos_beats = t.song_pos_beats;
  g_probe.song_pos_seconds = t.song_pos_seconds;
  g_probe.bar_start = t.bar_start;
  g_probe.bar_number = t.bar_number;
  g_probe.tsig_num = t.tsig_num;
  g_probe.tsig_denom = t.tsig_denom;
  g_probe.tempo = t.tempo;
}

void record_event(std::uint32_t call, const abi::EventHeader* header) {
  if (g_probe.event_count >= kMaxRecorded) return;
  tessaphon::clap_test::RecordedEvent& r = g_probe.events[g_probe.event_count++];
  r.call = call;
  r.type = header->type;
  r.time = header->time;
  if (header->type == abi::kEventNoteOn || header->type == abi::kEventNoteOff) {
    const auto* note = reinterpret_cast<const abi::EventNote*>(header);
    r.key = note->key;
    r.value = note->velocity;
  } else if (header->type == abi::kEventParamValue) {
    const auto* param = reinterpret_cast<const abi::EventParamValue*>(header);
    r.param = param->param_id;
    r.value = param->value;
  } else if (header->type == abi::kEventMidi) {
    const auto* midi = reinterpret_cast<const abi::EventMidi*>(header);
    std::memcpy(r.midi, midi->data, 3);
  }
}

std::int32_t plugin_process(const abi::Plugin* plugin, const abi::Process* process) {
  TestPlugin& p = self(plugin);
  const std::uint32_t call = g_probe.process_calls++;
  if (call < static_cast<std::uint32_t>(kMaxRecorded))
    g_probe.calls[call] = {process->frames_count, process->steady_time, process->transport != nullptr};
  if (process->transport != nullptr) record_transport(*process->transport);
  const std::uint32_t events = process->in_events->size(process->in_events);
  for (std::uint32_t i = 0; i < events; ++i) {
    const abi::EventHeader* header = process->in_events->get(process->in_events, i);
    record_event(call, header);
    apply_event(p, header);
  }
  for (std::uint32_t i = 0; i < g_probe.push_values; ++i) {
    abi::EventParamValue value{};
    value.header = {sizeof value, 0, abi::kCoreEventSpace, abi::kEventParamValue, 0};
    value.param_id = 0;
    value.value = 0.25 * (i + 1);
    process->out_events->try_push(process->out_events, &value.header);
  }
  if (g_probe.push_nan_and_note) {
    abi::EventParamValue value{};
    value.header = {sizeof value, 0, abi::kCoreEventSpace, abi::kEventParamValue, 0};
    value.value = NAN;
    process->out_events->try_push(process->out_events, &value.header);
    abi::EventNote note{};
    note.header = {sizeof note, 0, abi::kCoreEventSpace, abi::kEventNoteOn, 0};
    process->out_events->try_push(process->out_events, &note.header);
  }
  if (process->audio_outputs_count > 0 && process->audio_inputs_count > 0) {
    const abi::AudioBuffer& in = process->audio_inputs[0];
    abi::AudioBuffer& out = process->audio_outputs[0];
    const float gain = static_cast<float>(p.values[0]);
    for (std::uint32_t c = 0; c < out.channel_count; ++c) {
      const float* source = in.data32[c < in.channel_count ? c : in.channel_count - 1];
      const float factor = c == 1 ? gain * g_probe.right_gain : gain;
      for (std::uint32_t i = 0; i < process->frames_count; ++i) out.data32[c][i] = source[i] * factor;
    }
  }
  return g_probe.process_status;
}

const void* plugin_get_extension(const abi::Plugin*, const char* id) {
  if (std::strcmp(id, abi::kExtParams) == 0) return &kParamsExt;
  if (std::strcmp(id, abi::kExtAudioPorts) == 0) return &kPortsExt;
  if (std::strcmp(id, abi::kExtLatency) == 0) return &kLatencyExt;
  if (std::strcmp(id, abi::kExtNotePorts) == 0) return &kNotePortsExt;
  if (std::strcmp(id, abi::kExtState) == 0) return &kStateExt;
  if (std::strcmp(id, abi::kExtRender) == 0) return &kRenderExt;
  if (std::strcmp(id, abi::kExtGui) == 0) return &kGuiExt;
  if (std::strcmp(id, abi::kExtTimerSupport) == 0) return &kTimerExt;
  if (std::strcmp(id, abi::kExtPosixFdSupport) == 0) return &kFdExt;
  return nullptr;
}

const char* const kGainFeatures[] = {"audio-effect", "compressor", nullptr};
const char* const kSynthFeatures[] = {"Instrument", "synthesizer", nullptr};
const char* const kBareFeatures[] = {"audio-effect", nullptr};

#ifndef TESSAPHON_CLAP_ID_PREFIX
#define TESSAPHON_CLAP_ID_PREFIX "org.tessaphon.test."
#endif

const abi::PluginDescriptor kDescriptors[] = {
    {abi::kHostVersion, TESSAPHON_CLAP_ID_PREFIX "gain", "Test Gain", "Tessaphon Tests", nullptr, nullptr, nullptr,
     "1.0.0", "A gain with every kind of parameter", kGainFeatures},
    {abi::kHostVersion, TESSAPHON_CLAP_ID_PREFIX "synth", "beta Synth", "Tessaphon Tests", nullptr, nullptr, nullptr,
     "2.0", nullptr, kSynthFeatures},
    {abi::kHostVersion, TESSAPHON_CLAP_ID_PREFIX "bare", "Alpha Bare", nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, kBareFeatures},
    {abi::kHostVersion, TESSAPHON_CLAP_ID_PREFIX "noinit", "gamma No Init", nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {abi::kHostVersion, TESSAPHON_CLAP_ID_PREFIX "noinstance", "gamma No Instance", nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr},
};
constexpr std::uint32_t kDescriptorCount = sizeof(kDescriptors) / sizeof(kDescriptors[0]);

std::uint32_t factory_count(const abi::PluginFactory*) { return kDescriptorCount; }
const abi::PluginDescriptor* factory_descriptor(const abi::PluginFactory*, std::uint32_t index) {
  ++g_probe.descriptor_reads;
  return index < kDescriptorCount ? &kDescriptors[index] : nullptr;
}

const abi::Plugin* factory_create(const abi::PluginFactory*, const abi::Host* host, const char* id) {
  std::uint32_t index = 0;
  while (index < kDescriptorCount && std::strcmp(kDescriptors[index].id, id) != 0) ++index;
  if (index >= kDescriptorCount || index == 4) return nullptr;
  auto* p = new TestPlugin;
  p->host = host;
  p->with_extensions = index != 2;
  p->fails_init = index == 3;
  for (std::uint32_t i = 0; i < kParamCount; ++i) p->values[i] = std::isfinite(kParams[i].def) ? kParams[i].def : 0.0;
  p->plugin.desc = &kDescriptors[index];
  p->plugin.plugin_data = p;
  p->plugin.init = plugin_init;
  p->plugin.destroy = plugin_destroy;
  p->plugin.activate = plugin_activate;
  p->plugin.deactivate = plugin_deactivate;
  p->plugin.start_processing = plugin_start_processing;
  p->plugin.stop_processing = plugin_stop_processing;
  p->plugin.reset = plugin_reset;
  p->plugin.process = plugin_process;
  p->plugin.get_extension = p->with_extensions ? plugin_get_extension : nullptr;
  p->plugin.on_main_thread = plugin_on_main_thread;
  g_probe.last_host = host;
  return &p->plugin;
}

const abi::PluginFactory kFactory{factory_count, factory_descriptor, factory_create};

bool entry_init(const char*) {
  ++g_probe.entry_init;
  return true;
}
void entry_deinit() { ++g_probe.entry_deinit; }
const void* entry_get_factory(const char* id) {
  return std::strcmp(id, abi::kPluginFactoryId) == 0 ? &kFactory : nullptr;
}

}  // namespace

extern "C" {
__attribute__((visibility("default"))) ClapTestProbe* tessaphon_clap_probe() { return &g_probe; }
__attribute__((visibility("default"))) extern const abi::PluginEntry clap_entry;
const abi::PluginEntry clap_entry{abi::kHostVersion, entry_init, entry_deinit, entry_get_factory};
}
