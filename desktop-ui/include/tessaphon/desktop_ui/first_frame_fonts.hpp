#pragma once
// The desktop's own faces join the built-in ones on the application's first frame, once a run.
#include <cstdint>
#include <memory>

#include "tessaphon/ui_contract/fonts/font_slot.hpp"

namespace tessaphon::gui {
class Context;
}

namespace tessaphon::desktop_ui {

enum class FontsStage : std::uint8_t { Pending, Installed, Done };

struct AppFonts {
  std::shared_ptr<ui_contract::FontSlot> slot = std::make_shared<ui_contract::FontSlot>();
  FontsStage stage = FontsStage::Pending;
};

// First frame: probes and installs the system faces (unless switched off) and asks for a repaint;
// the next frame marks fonts as done; later frames do nothing.
void first_frame_fonts(AppFonts& fonts, bool system_fonts_allowed, gui::Context& ctx);

}  // namespace tessaphon::desktop_ui
