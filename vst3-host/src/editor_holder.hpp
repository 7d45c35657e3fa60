#pragma once
// Where the main thread reaches a plug-in instance's controller: its editor (view, frame and
// window, opened and serviced on the main thread only), parameter values and texts, and the
// instance's saved state. One mutex serialises all of it; the audio side shares the holder.
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com_ptr.hpp"
#include "editor_frame.hpp"
#include "tessaphon/editor_window/editor_display.hpp"
#include "tessaphon/plugin_abi/vst3/controller.hpp"
#include "tessaphon/plugin_abi/vst3/processing.hpp"

namespace tessaphon::vst3_host {

// Limits of the saved-state blob: "TSV3", the component's part and the controller's part, each
// behind its little-endian 32-bit length.
inline constexpr std::size_t kMaxStateInput = 128u * 1024 * 1024;
inline constexpr std::uint32_t kMaxStatePart = 64u * 1024 * 1024;

class EditorHolder {
 public:
  EditorHolder(ComPtr<abi::IComponent> component, ComPtr<abi::IEditController> controller,
               editor_window::EditorDisplay* display = &vst3_editor_display());

  // Opens the editor in a window titled `title`, or raises the one already open.
  std::expected<void, std::string> open(std::string_view title);
  void close();
  bool is_open();
  // Once per UI frame: pumps the run loop, or takes down an editor whose window the user closed.
  void service();
  // Lets go of the plug-in. Off the main thread an open view is abandoned untouched; true then.
  bool shut_down();

  void set_param_normalized(abi::ParamID id, double value);
  void set_param_normalized_main(abi::ParamID id, double value);
  std::optional<std::string> param_text(abi::ParamID id, double normalized);
  std::pair<bool, double> plain_to_normalized(abi::ParamID id, double plain);
  std::pair<bool, double> normalized_to_plain(abi::ParamID id, double normalized);
  std::optional<std::vector<std::uint8_t>> state_blob();

  bool has_controller();
  // The open editor's frame, for tests; null when closed.
  EditorFrame* frame_for_test();

 private:
  void teardown_locked();

  std::mutex lock_;
  ComPtr<abi::IComponent> component_;
  ComPtr<abi::IEditController> controller_;
  ComPtr<abi::IPlugView> view_;
  ComPtr<EditorFrame> frame_;
  std::optional<editor_window::EditorWindow> window_;
  editor_window::EditorDisplay* display_;
};

// Hands a saved blob to the component (and the controller); false when the blob is refused.
bool load_state_blob(std::span<const std::uint8_t> bytes, abi::IComponent* component,
                     abi::IEditController* controller);

}  // namespace tessaphon::vst3_host
