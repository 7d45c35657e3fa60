#pragma once
// One created CLAP plug-in: its host record, the record the host callbacks fill, the record shared
// with the main thread, and the teardown in the order the plug-in expects.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "tessaphon/clap_host/error.hpp"
#include "tessaphon/clap_host/module.hpp"
#include "tessaphon/editor_window/editor_display.hpp"
#include "tessaphon/plugin_abi/clap/extensions.hpp"
#include "tessaphon/plugin_abi/clap/process.hpp"

namespace tessaphon::clap_host {

inline constexpr std::size_t kEventListCapacity = 1024;
inline constexpr std::size_t kReportedChangeCapacity = 256;

struct TimerEntry {
  std::uint64_t period_seconds = 0;
  std::uint32_t period_nanoseconds = 0;
  std::int64_t deadline_seconds = 0;
  std::uint32_t deadline_nanoseconds = 0;
  abi::Id id = 0;
};

struct FdEntry {
  std::int32_t fd = 0;
  std::uint32_t flags = 0;
};

struct ReportedChange {
  abi::Id id = 0;
  double value = 0.0;
  friend bool operator==(const ReportedChange&, const ReportedChange&) = default;
};

// The monotonic clock the run loop reads; tests give a plug-in a clock of their own.
using MonotonicClock = std::chrono::nanoseconds (*)();
std::chrono::nanoseconds system_monotonic_clock();

// What the plug-in asks of the host through its callbacks. Flags are set with a store of 1 and
// taken with an exchange with 0, from any thread.
struct ClapHostShared {
  std::mutex registration_lock;  // guards the timers, descriptors and the next timer id
  std::vector<TimerEntry> timers;
  std::vector<FdEntry> fds;
  std::uint32_t next_timer_id = 0;
  std::mutex queue_lock;  // the audio side only ever tries it
  std::vector<ReportedChange> reported;
  std::atomic<std::uint64_t> requested_size{0};  // width << 32 | height; 0 for none
  std::atomic<std::uint8_t> callback_requested{0};
  std::atomic<std::uint8_t> state_dirty{0};
  std::atomic<std::uint8_t> gui_closed{0};
  std::atomic<std::uint8_t> gui_destroyed{0};
  std::atomic<std::uint8_t> show_requested{0};
  std::atomic<std::uint8_t> hide_requested{0};
  MonotonicClock clock = system_monotonic_clock;

  ClapHostShared() { reported.reserve(kReportedChangeCapacity); }
};

// Shared by the plug-in handle, its editor handle and its state saver; whoever reaches the
// plug-in through it holds `lock` and does nothing once `alive` is false.
struct ClapMainThreadShared {
  std::shared_ptr<ClapHostShared> host;
  std::mutex lock;
  const abi::Plugin* plugin = nullptr;
  const abi::PluginGui* gui = nullptr;
  const abi::PluginState* state = nullptr;
  const abi::PluginTimerSupport* timer_support = nullptr;
  const abi::PluginPosixFdSupport* fd_support = nullptr;
  std::optional<editor_window::EditorWindow> window;
  bool alive = true;
  bool gui_created = false;
  bool visible = false;
};

// One slot of the input event list: a tag and the event as the plug-in reads it.
struct InputEventSlot {
  enum Tag : std::uint8_t { Note = 0, Param = 1, Midi = 2 };
  Tag tag = Note;
  union {
    abi::EventHeader header;
    abi::EventNote note;
    abi::EventParamValue param;
    abi::EventMidi midi;
  };
  InputEventSlot() : note{} {}
};

struct InputEventList {
  std::vector<InputEventSlot> slots;  // capacity kEventListCapacity, never grown past it
  abi::InputEvents events{};
};

struct OutputEventList {
  std::vector<ReportedChange> values;  // capacity kEventListCapacity
  abi::OutputEvents events{};
};

class ClapPluginHandle {
 public:
  ClapPluginHandle(const ClapPluginHandle&) = delete;
  ClapPluginHandle& operator=(const ClapPluginHandle&) = delete;
  ~ClapPluginHandle();

  InputEventList input;
  OutputEventList output;
  std::shared_ptr<ClapMainThreadShared> main_thread;
  std::unique_ptr<abi::Host> host_record;
  std::shared_ptr<ClapHostShared> host;
  ClapModuleRef module;
  const abi::Plugin* plugin = nullptr;
  const abi::PluginParams* params = nullptr;
  const abi::PluginAudioPorts* audio_ports = nullptr;
  const abi::PluginLatency* latency = nullptr;
  const abi::PluginNotePorts* note_ports = nullptr;
  const abi::PluginState* state = nullptr;
  const abi::PluginRender* render = nullptr;
  std::uint64_t activated_size = 0;
  bool active = false;
  bool processing = false;
  bool alive = true;

 private:
  ClapPluginHandle();
  friend std::expected<std::unique_ptr<ClapPluginHandle>, ClapHostError> create_clap_plugin(ClapModuleRef module,
                                                                                            std::string_view id);
};

// Creates, initialises and asks the plug-in for its extensions; tears it down again on failure.
std::expected<std::unique_ptr<ClapPluginHandle>, ClapHostError> create_clap_plugin(ClapModuleRef module,
                                                                                   std::string_view id);

// The host's extension tables, by id; null for anything the host does not offer.
const void* host_extension(const abi::Host* host, const char* id);

// A new host record whose data is `shared`.
std::unique_ptr<abi::Host> make_host_record(ClapHostShared* shared);

}  // namespace tessaphon::clap_host
