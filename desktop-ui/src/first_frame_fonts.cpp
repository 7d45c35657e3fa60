#include "tessaphon/desktop_ui/first_frame_fonts.hpp"

#include "tessaphon/gui/context.hpp"
#include "tessaphon/ui_contract/fonts/font_defaults.hpp"
#include "tessaphon/ui_contract/fonts/system_fonts.hpp"

namespace tessaphon::desktop_ui {

void first_frame_fonts(AppFonts& fonts, bool system_fonts_allowed, gui::Context& ctx) {
  switch (fonts.stage) {
    case FontsStage::Pending:
      ui_contract::install_system_fonts(*fonts.slot, system_fonts_allowed,
                                        ui_contract::fonts_builtin_families());
      ctx.request_repaint();
      fonts.stage = FontsStage::Installed;
      break;
    case FontsStage::Installed:
      fonts.stage = FontsStage::Done;
      break;
    case FontsStage::Done:
      break;
  }
}

}  // namespace tessaphon::desktop_ui
