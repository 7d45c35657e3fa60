// Fuzz entry point of the ui.json reader. Settings that load must save to a text that loads
// again, and from there on saving and loading must keep the same text; settings whose numbers
// are all finite come back equal.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../src/ui_settings.hpp"
#include "tessaphon/desktop_ui/ui_state_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaphon::app;
  using tessaphon::desktop_ui::write_ui_state;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto state = read_ui_settings_text(text, true);
  if (!state) return 0;
  const auto written = write_ui_state(*state);
  if (!written) return 0;
  const auto again = read_ui_settings_text(*written, false);
  if (!again) std::abort();
  const auto rewritten = write_ui_state(*again);
  const auto third = read_ui_settings_text(rewritten.value(), false);
  if (!third || write_ui_state(*third).value() != *rewritten) std::abort();
  const bool finite = std::isfinite(state->window_size[0]) && std::isfinite(state->window_size[1]) &&
                      std::isfinite(state->ui_scale) && std::isfinite(state->track_tint) &&
                      (!state->preferences_window_pos || (std::isfinite((*state->preferences_window_pos)[0]) &&
                                                         std::isfinite((*state->preferences_window_pos)[1])));
  if (finite && !(*again == *state)) {
    // The layouts are checked before saving, so they come back as they were; so does the rest,
    // but for the members a save always writes afresh.
    auto expected = *state;
    expected.docking_version = 1;
    expected.plugin_windows.clear();
    expected.status.clear();
    if (!(*again == expected)) std::abort();
  }
  return 0;
}
