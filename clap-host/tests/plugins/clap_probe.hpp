#pragma once
// What the test plug-ins let a test set before it creates them, and what they record of the
// host's calls. Each loaded module has one probe, reached through `tessaphon_clap_probe`.
#include <cstdint>

#include "tessaphon/plugin_abi/clap/core.hpp"

namespace tessaphon::clap_test {

inline constexpr int kMaxRecorded = 256;
inline constexpr int kMaxTestPorts = 20;

struct RecordedEvent {
  std::uint32_t call = 0;  // index of the process call
  std::uint16_t type = 0;
  std::uint32_t time = 0;
  std::int32_t key = 0;      // note events
  std::uint32_t param = 0;   // parameter events
  double value = 0.0;        // velocity or parameter value
  std::uint8_t midi[3] = {};
};

struct RecordedCall {
  std::uint32_t frames = 0;
  std::int64_t steady_time = 0;
  bool has_transport = false;
};

struct ClapTestProbe {
  // Set by tests.
  bool plugin_init_ok = true;
  bool activate_ok = true;
  std::int32_t process_status = 1;
  std::uint32_t in_ports = 1;
  std::uint32_t out_ports = 1;
  std::uint32_t in_channels[kMaxTestPorts] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  std::uint32_t out_channels[kMaxTestPorts] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  std::uint32_t main_in_mask = 1;   // ports with the main flag
  std::uint32_t main_out_mask = 1;
  std::uint32_t note_dialects = 0;  // 0: no note input port
  float right_gain = 1.0f;          // extra factor on the second output channel
  std::uint32_t latency = 64;
  std::uint32_t push_values = 0;    // parameter values pushed per process call (id 0, value 0.25 * n)
  bool push_nan_and_note = false;   // also pushes a NaN value and a note event
  bool gui_floating = false;
  bool gui_embedded = true;
  bool gui_show_ok = true;
  bool gui_create_ok = true;
  std::uint32_t gui_width = 300;
  std::uint32_t gui_height = 200;
  bool gui_size_ok = true;
  std::uint64_t save_bytes = 8;     // bytes the state save writes (in pieces of at most 1 MiB)
  bool load_ok = true;
  std::int32_t unregister_fd_in_callback = -1;       // on_fd unregisters this fd
  std::int64_t unregister_timer_in_callback = -1;    // on_timer unregisters this timer

  // Recorded by the plug-ins.
  int entry_init = 0;
  int entry_deinit = 0;
  int descriptor_reads = 0;
  std::uint32_t highest_descriptor_index = 0;
  int plugin_init = 0;
  int destroy = 0;
  int activate = 0;
  int deactivate = 0;
  int start_processing = 0;
  int stop_processing = 0;
  int reset = 0;
  int on_main_thread = 0;
  int render_set = 0;
  std::int32_t render_mode = -1;
  double activate_rate = 0.0;
  std::uint32_t activate_max_frames = 0;
  std::uint32_t process_calls = 0;
  RecordedCall calls[kMaxRecorded] = {};
  int event_count = 0;
  RecordedEvent events[kMaxRecorded] = {};
  plugin_abi::clap::Id timers_fired[kMaxRecorded] = {};
  int timer_fires = 0;
  std::int32_t fd_fired[kMaxRecorded] = {};
  std::uint32_t fd_flags[kMaxRecorded] = {};
  int fd_fires = 0;
  std::int64_t last_write_result = 0;
  const void* last_host = nullptr;  // the host record of the plug-in made last
  // Transport of the last process call.
  std::uint32_t transport_flags = 0;
  std::int64_t song_pos_beats = 0;
  std::int64_t song_pos_seconds = 0;
  std::int64_t bar_start = 0;
  std::int32_t bar_number = 0;
  std::uint16_t tsig_num = 0;
  std::uint16_t tsig_denom = 0;
  double tempo = 0.0;
  // Editor.
  int gui_is_api_supported = 0;
  int gui_create = 0;
  bool gui_created_floating = false;
  int gui_destroy = 0;
  int gui_show = 0;
  int gui_hide = 0;
  int gui_set_scale = 0;
  int gui_set_parent = 0;
  unsigned long gui_parent = 0;
  int gui_set_size = 0;
  std::uint32_t gui_set_width = 0;
  std::uint32_t gui_set_height = 0;
  char gui_title[64] = {};
};

using ProbeFunction = ClapTestProbe* (*)();
inline constexpr const char* kProbeSymbol = "tessaphon_clap_probe";

}  // namespace tessaphon::clap_test
