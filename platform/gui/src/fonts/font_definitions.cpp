#include "tessaphon/gui/fonts/font_definitions.hpp"

namespace tessaphon::gui {

void add_font_face(FontDefinitions& definitions, std::string name,
                   std::shared_ptr<const FontData> data) {
  definitions.font_data.insert_or_assign(std::move(name), std::move(data));
}

}  // namespace tessaphon::gui
