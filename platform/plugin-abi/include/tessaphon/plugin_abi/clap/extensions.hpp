#pragma once
// The CLAP extension tables the host asks plug-ins for and the ones it offers them.
#include <cstddef>
#include <cstdint>

#include "tessaphon/plugin_abi/clap/core.hpp"
#include "tessaphon/plugin_abi/clap/process.hpp"

namespace tessaphon::plugin_abi::clap {

inline constexpr std::size_t kNameSize = 256;
inline constexpr std::size_t kPathSize = 1024;

// Parameters.
enum ParamFlags : std::uint32_t {
  kParamIsStepped = 1u << 0,
  kParamIsHidden = 1u << 2,
  kParamIsReadonly = 1u << 3,
  kParamIsAutomatable = 1u << 5,
  kParamIsEnum = 1u << 16,
};

struct ParamInfo {
  Id id;
  std::uint32_t flags;
  void* cookie;
  char name[kNameSize];
  char module[kPathSize];
  double min_value;
  double max_value;
  double default_value;
};

struct PluginParams {
  std::uint32_t (*count)(const Plugin* plugin);
  bool (*get_info)(const Plugin* plugin, std::uint32_t param_index, ParamInfo* param_info);
  bool (*get_value)(const Plugin* plugin, Id param_id, double* out_value);
  bool (*value_to_text)(const Plugin* plugin, Id param_id, double value, char* out_buffer, std::uint32_t out_buffer_capacity);
  bool (*text_to_value)(const Plugin* plugin, Id param_id, const char* param_value_text, double* out_value);
  void (*flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

struct HostParams {
  void (*rescan)(const Host* host, std::uint32_t flags);
  void (*clear)(const Host* host, Id param_id, std::uint32_t flags);
  void (*request_flush)(const Host* host);
};

// Audio ports.
inline constexpr std::uint32_t kAudioPortIsMain = 1u << 0;

struct AudioPortInfo {
  Id id;
  char name[kNameSize];
  std::uint32_t flags;
  std::uint32_t channel_count;
  const char* port_type;
  Id in_place_pair;
};

struct PluginAudioPorts {
  std::uint32_t (*count)(const Plugin* plugin, bool is_input);
  bool (*get)(const Plugin* plugin, std::uint32_t index, bool is_input, AudioPortInfo* info);
};

// Latency.
struct PluginLatency {
  std::uint32_t (*get)(const Plugin* plugin);
};

struct HostLatency {
  void (*changed)(const Host* host);
};

// Note ports.
enum NoteDialect : std::uint32_t {
  kNoteDialectClap = 1u << 0,
  kNoteDialectMidi = 1u << 1,
  kNoteDialectMidiMpe = 1u << 2,
  kNoteDialectMidi2 = 1u << 3,
};

struct NotePortInfo {
  Id id;
  std::uint32_t supported_dialects;
  std::uint32_t preferred_dialect;
  char name[kNameSize];
};

struct PluginNotePorts {
  std::uint32_t (*count)(const Plugin* plugin, bool is_input);
  bool (*get)(const Plugin* plugin, std::uint32_t index, bool is_input, NotePortInfo* info);
};

// State.
struct InputStream {
  void* ctx;
  std::int64_t (*read)(const InputStream* stream, void* buffer, std::uint64_t size);
};

struct OutputStream {
  void* ctx;
  std::int64_t (*write)(const OutputStream* stream, const void* buffer, std::uint64_t size);
};

struct PluginState {
  bool (*save)(const Plugin* plugin, const OutputStream* stream);
  bool (*load)(const Plugin* plugin, const InputStream* stream);
};

struct HostState {
  void (*mark_dirty)(const Host* host);
};

// Render mode.
enum RenderMode : std::int32_t { kRenderRealtime = 0, kRenderOffline = 1 };

struct PluginRender {
  bool (*has_hard_realtime_requirement)(const Plugin* plugin);
  bool (*set)(const Plugin* plugin, std::int32_t mode);
};

// Editors.
struct Window {
  const char* api;
  union {
    void* cocoa;
    unsigned long x11;
    void* win32;
    void* ptr;
  };
};

struct GuiResizeHints;

struct PluginGui {
  bool (*is_api_supported)(const Plugin* plugin, const char* api, bool is_floating);
  bool (*get_preferred_api)(const Plugin* plugin, const char** api, bool* is_floating);
  bool (*create)(const Plugin* plugin, const char* api, bool is_floating);
  void (*destroy)(const Plugin* plugin);
  bool (*set_scale)(const Plugin* plugin, double scale);
  bool (*get_size)(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
  bool (*can_resize)(const Plugin* plugin);
  bool (*get_resize_hints)(const Plugin* plugin, GuiResizeHints* hints);
  bool (*adjust_size)(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
  bool (*set_size)(const Plugin* plugin, std::uint32_t width, std::uint32_t height);
  bool (*set_parent)(const Plugin* plugin, const Window* window);
  bool (*set_transient)(const Plugin* plugin, const Window* window);
  void (*suggest_title)(const Plugin* plugin, const char* title);
  bool (*show)(const Plugin* plugin);
  bool (*hide)(const Plugin* plugin);
};

struct HostGui {
  void (*resize_hints_changed)(const Host* host);
  bool (*request_resize)(const Host* host, std::uint32_t width, std::uint32_t height);
  bool (*request_show)(const Host* host);
  bool (*request_hide)(const Host* host);
  void (*closed)(const Host* host, bool was_destroyed);
};

// Timers and file descriptors served on the main thread.
struct PluginTimerSupport {
  void (*on_timer)(const Plugin* plugin, Id timer_id);
};

struct HostTimerSupport {
  bool (*register_timer)(const Host* host, std::uint32_t period_ms, Id* timer_id);
  bool (*unregister_timer)(const Host* host, Id timer_id);
};

enum PosixFdFlags : std::uint32_t {
  kPosixFdRead = 1u << 0,
  kPosixFdWrite = 1u << 1,
  kPosixFdError = 1u << 2,
};

struct PluginPosixFdSupport {
  void (*on_fd)(const Plugin* plugin, int fd, std::uint32_t flags);
};

struct HostPosixFdSupport {
  bool (*register_fd)(const Host* host, int fd, std::uint32_t flags);
  bool (*modify_fd)(const Host* host, int fd, std::uint32_t flags);
  bool (*unregister_fd)(const Host* host, int fd);
};

// Logging.
enum LogSeverity : std::int32_t {
  kLogDebug = 0,
  kLogInfo = 1,
  kLogWarning = 2,
  kLogError = 3,
  kLogFatal = 4,
  kLogHostMisbehaving = 5,
  kLogPluginMisbehaving = 6,
};

struct HostLog {
  void (*log)(const Host* host, std::int32_t severity, const char* message);
};

static_assert(sizeof(ParamInfo) == 1320 && offsetof(ParamInfo, cookie) == 8 && offsetof(ParamInfo, name) == 16 &&
              offsetof(ParamInfo, module) == 272 && offsetof(ParamInfo, min_value) == 1296 &&
              offsetof(ParamInfo, default_value) == 1312);
static_assert(sizeof(PluginParams) == 48 && offsetof(PluginParams, value_to_text) == 24);
static_assert(sizeof(HostParams) == 24);
static_assert(sizeof(AudioPortInfo) == 288 && offsetof(AudioPortInfo, flags) == 260 &&
              offsetof(AudioPortInfo, channel_count) == 264 && offsetof(AudioPortInfo, port_type) == 272 &&
              offsetof(AudioPortInfo, in_place_pair) == 280);
static_assert(sizeof(PluginAudioPorts) == 16 && sizeof(PluginLatency) == 8 && sizeof(HostLatency) == 8);
static_assert(sizeof(NotePortInfo) == 268 && offsetof(NotePortInfo, name) == 12);
static_assert(sizeof(PluginNotePorts) == 16);
static_assert(sizeof(InputStream) == 16 && sizeof(OutputStream) == 16 && sizeof(PluginState) == 16 &&
              sizeof(HostState) == 8);
static_assert(sizeof(PluginRender) == 16);
static_assert(sizeof(Window) == 16 && offsetof(Window, x11) == 8);
static_assert(sizeof(PluginGui) == 120 && offsetof(PluginGui, set_size) == 72 && offsetof(PluginGui, set_parent) == 80 &&
              offsetof(PluginGui, suggest_title) == 96 && offsetof(PluginGui, hide) == 112);
static_assert(sizeof(HostGui) == 40 && offsetof(HostGui, closed) == 32);
static_assert(sizeof(PluginTimerSupport) == 8 && sizeof(HostTimerSupport) == 16);
static_assert(sizeof(PluginPosixFdSupport) == 8 && sizeof(HostPosixFdSupport) == 24);
static_assert(sizeof(HostLog) == 8);

}  // namespace tessaphon::plugin_abi::clap
