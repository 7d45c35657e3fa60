// Fuzz entry point of the ui.json reader. Settings that read must write and read back to the
// same settings and the same text.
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
  if (!again || !(*again == *state) || write_ui_state(*again) != written) std::abort();
  return 0;
}
