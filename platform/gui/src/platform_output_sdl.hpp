#pragma once
// Carries a pass's platform output out through SDL: the pointer, the clipboard, links and the
// input method's place. Main thread only, while the video subsystem runs.
#include <map>
#include <optional>
#include <string>

#include "tessaphon/gui/platform_output.hpp"
#include "tessaphon/gui/ui_records.hpp"

struct SDL_Cursor;

namespace tessaphon::gui {

class SdlPlatformOutput {
 public:
  SdlPlatformOutput() = default;
  SdlPlatformOutput(const SdlPlatformOutput&) = delete;
  SdlPlatformOutput& operator=(const SdlPlatformOutput&) = delete;
  ~SdlPlatformOutput();

  // `pixels_per_point` turns the input method's rectangle into window pixels.
  void apply(const PlatformOutput& output, const std::optional<ImeRequest>& ime,
             float pixels_per_point);

 private:
  void show_pointer(const PlatformOutput& output);
  std::map<CursorIcon, SDL_Cursor*> system_cursors_;
  SDL_Cursor* image_cursor_ = nullptr;
  std::optional<PointerImage> shown_image_;
  std::optional<CursorIcon> shown_icon_;
  bool text_input_ = false;
  std::optional<Rect> ime_rect_;
};

}  // namespace tessaphon::gui
