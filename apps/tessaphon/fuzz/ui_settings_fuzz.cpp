// Fuzz entry point of the ui.json reader. Settings that read must write and read back to the
// same text, and to the same settings when every number in them is finite (the writer puts the
// default in place of an infinity).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../src/ui_settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaphon::app;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto state = read_ui_state(text);
  if (!state) return 0;
  const std::string written = write_ui_state(*state);
  const auto again = read_ui_state(written);
  if (!again || write_ui_state(*again) != written) std::abort();
  const bool finite = std::isfinite(state->window_size[0]) && std::isfinite(state->window_size[1]) &&
                      std::isfinite(state->ui_scale);
  if (finite && !(*again == *state)) std::abort();
  return 0;
}
