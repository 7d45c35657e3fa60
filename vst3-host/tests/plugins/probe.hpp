#pragma once
// What the test plug-ins count and record about the host's calls, and the switches that make
// them misbehave. One probe per loaded module, reached through `tessaphon_test_probe`.
#include <cstdint>

namespace tessaphon::vst3_test {

struct RecordedEvent {
  int type;
  int pitch;
  int offset;
  float value;
};

struct RecordedPoint {
  std::uint32_t id;
  int offset;
  double value;
};

struct TestProbe {
  // module
  int module_entries;
  int module_exits;
  char entry_thread[32];
  char exit_thread[32];
  // switches
  int refuse_arrangements;  // 1: refuses mono, 2: refuses every request
  int extra_input_buses;    // audio input buses beyond the first
  bool component_state_fails;
  bool component_refuses_state;
  bool controller_state_fails;
  bool controller_initialize_fails;
  bool no_view;
  bool attach_fails;
  bool get_size_fails;
  int view_width;
  int view_height;
  int timer_ms;
  int resize_width;   // asked for at the next timer when above 0
  int resize_height;
  std::uint32_t latency;
  // records
  int set_processing_on;
  int set_processing_off;
  int set_active_on;
  int set_active_off;
  int arrangement_requests;
  std::uint64_t last_arrangement;
  std::uint64_t activated_buses;  // bit per (type, direction, index) reported active at the last call
  int inactive_bus_calls;
  int process_calls;
  int process_lengths[16];
  int process_mode;
  int event_count;
  RecordedEvent events[64];
  int point_count;
  RecordedPoint points[64];
  std::uint32_t context_state;
  double context_tempo;
  std::int64_t context_project_samples;
  int connects;
  int disconnects;
  int component_states_to_controller;
  int controller_set_state_bytes;
  int component_set_state_bytes;
  int views_created;
  int views_released;
  int attaches;
  std::uint64_t last_parent;  // the window handle given to the last attach
  int removals;
  int frames_cleared;
  int timers_fired;
  int fds_fired;
  int handlers_freed;
  int resize_answer;
  int terminations;
};

}  // namespace tessaphon::vst3_test

extern "C" tessaphon::vst3_test::TestProbe* tessaphon_test_probe();
