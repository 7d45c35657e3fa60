#pragma once
// Scripted pointer, key, text, wheel and zoom events fed into the window's passes one batch per
// pass, repeated until a pass confirms that it saw them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/input.hpp"
#include "tessaphon/gui/input_state.hpp"

namespace tessaphon::desktop_ui {

inline constexpr std::size_t kMaxPendingSyntheticEvents = 4096;
// Passes in which real pointer input is dropped: while scripted input waits and five after it.
inline constexpr std::uint32_t kPointerQuietPasses = 6;

struct InputSnapshot {
  gui::InputState state;
  gui::RawInput raw;
};

struct SyntheticInput {
  std::deque<gui::Event> pending;
  // The batch being delivered; it stays until a pass confirms it.
  std::optional<std::vector<gui::Event>> batch;
  bool batch_injected = false;
  // What the last injection appended to the raw input, and where.
  std::vector<gui::Event> injected;
  std::size_t injected_at = 0;
  // The real keyboard's held keys, put back after the pass took injected key events in.
  std::optional<std::set<gui::Key>> held_keys;
  std::optional<InputSnapshot> snapshot;
  std::uint32_t pointer_quiet_passes = 0;
  // A delivered press whose release has not been delivered.
  bool button_held = false;
  bool pointer_reset_pending = false;
  bool keyboard_batch_abandoned = false;
  bool wheel_zoom_batch_abandoned = false;
};

// Appends a request's events. Refused, with nothing queued, when the pending list would hold
// more than 4096 events.
std::expected<void, std::string> queue_synthetic_events(SyntheticInput& input,
                                                        std::vector<gui::Event> events);

// Scripted input waits or is being delivered.
bool synthetic_input_busy(const SyntheticInput& input);

// Drops everything pending and in flight (its requests expired). A batch already injected
// leaves what the next passes need to undo it: its keys, its wheel or zoom, a held button.
void abandon_synthetic_input(SyntheticInput& input);

// Before each pass, with the pass's raw input: takes a stale injection out again, keeps the
// real pointer quiet while scripted input runs, and appends the current batch.
void inject_synthetic_input(SyntheticInput& input, gui::Context& ctx, gui::RawInput& raw);

// At the start of the pass's UI: puts the real held keys back, undoes an abandoned batch, and
// answers whether the injected events reached the pass.
bool synthetic_input_pass_begins(SyntheticInput& input, gui::Context& ctx);

// At the end of the pass's UI: a delivered batch is done. Gives its event count (0 when none
// was delivered), which the requests waiting for delivery count down.
std::size_t synthetic_input_pass_ends(SyntheticInput& input, gui::Context& ctx, bool delivered);

}  // namespace tessaphon::desktop_ui
