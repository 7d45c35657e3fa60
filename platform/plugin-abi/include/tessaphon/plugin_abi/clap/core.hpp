#pragma once
// The CLAP binary interface as the CLAP host uses it: plain C records of function pointers that a
// plug-in module and the host hand each other. Every record is declared in the published field
// order and its layout is checked below for 64-bit Linux.
#include <cstddef>
#include <cstdint>

namespace tessaphon::plugin_abi::clap {

using Id = std::uint32_t;
inline constexpr Id kInvalidId = 0xFFFFFFFFu;

struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t revision = 0;
};

// What the host declares itself built against.
inline constexpr Version kHostVersion{1, 2, 2};

// Ids looked up by text.
inline constexpr const char* kPluginFactoryId = "clap.plugin-factory";
inline constexpr const char* kExtLog = "clap.log";
inline constexpr const char* kExtGui = "clap.gui";
inline constexpr const char* kExtParams = "clap.params";
inline constexpr const char* kExtAudioPorts = "clap.audio-ports";
inline constexpr const char* kExtLatency = "clap.latency";
inline constexpr const char* kExtNotePorts = "clap.note-ports";
inline constexpr const char* kExtState = "clap.state";
inline constexpr const char* kExtRender = "clap.render";
inline constexpr const char* kExtTimerSupport = "clap.timer-support";
inline constexpr const char* kExtPosixFdSupport = "clap.posix-fd-support";
inline constexpr const char* kWindowApiX11 = "x11";

// The symbol a module exports, named `clap_entry`.
struct PluginEntry {
  Version clap_version;
  bool (*init)(const char* plugin_path);
  void (*deinit)();
  const void* (*get_factory)(const char* factory_id);
};

struct PluginDescriptor {
  Version clap_version;
  const char* id;
  const char* name;
  const char* vendor;
  const char* url;
  const char* manual_url;
  const char* support_url;
  const char* version;
  const char* description;
  const char* const* features;  // ends with a null entry
};

struct Host;
struct Process;

struct Plugin {
  const PluginDescriptor* desc;
  void* plugin_data;
  bool (*init)(const Plugin* plugin);
  void (*destroy)(const Plugin* plugin);
  bool (*activate)(const Plugin* plugin, double sample_rate, std::uint32_t min_frames, std::uint32_t max_frames);
  void (*deactivate)(const Plugin* plugin);
  bool (*start_processing)(const Plugin* plugin);
  void (*stop_processing)(const Plugin* plugin);
  void (*reset)(const Plugin* plugin);
  std::int32_t (*process)(const Plugin* plugin, const Process* process);
  const void* (*get_extension)(const Plugin* plugin, const char* id);
  void (*on_main_thread)(const Plugin* plugin);
};

struct PluginFactory {
  std::uint32_t (*get_plugin_count)(const PluginFactory* factory);
  const PluginDescriptor* (*get_plugin_descriptor)(const PluginFactory* factory, std::uint32_t index);
  const Plugin* (*create_plugin)(const PluginFactory* factory, const Host* host, const char* plugin_id);
};

struct Host {
  Version clap_version;
  void* host_data;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  const void* (*get_extension)(const Host* host, const char* extension_id);
  void (*request_restart)(const Host* host);
  void (*request_process)(const Host* host);
  void (*request_callback)(const Host* host);
};

static_assert(sizeof(Version) == 12);
static_assert(sizeof(PluginEntry) == 40 && offsetof(PluginEntry, init) == 16 && offsetof(PluginEntry, get_factory) == 32);
static_assert(sizeof(PluginDescriptor) == 88 && offsetof(PluginDescriptor, id) == 16 &&
              offsetof(PluginDescriptor, features) == 80);
static_assert(sizeof(Plugin) == 96 && offsetof(Plugin, init) == 16 && offsetof(Plugin, process) == 72 &&
              offsetof(Plugin, on_main_thread) == 88);
static_assert(sizeof(PluginFactory) == 24 && offsetof(PluginFactory, create_plugin) == 16);
static_assert(sizeof(Host) == 88 && offsetof(Host, host_data) == 16 && offsetof(Host, get_extension) == 56 &&
              offsetof(Host, request_callback) == 80);

}  // namespace tessaphon::plugin_abi::clap
