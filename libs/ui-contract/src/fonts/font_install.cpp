#include <mutex>

#include "tessaphon/log/log.hpp"
#include "tessaphon/ui_contract/fonts/font_slot.hpp"

namespace tessaphon::ui_contract {

void font_registry_replace(FaceRegistry& registry, const gui::FontDefinitions& definitions) {
  std::vector<std::pair<std::string, std::shared_ptr<const gui::FontData>>> faces;
  if (auto family = definitions.families.find(gui::FontFamily::proportional());
      family != definitions.families.end()) {
    for (const std::string& name : family->second)
      if (auto data = definitions.font_data.find(name); data != definitions.font_data.end())
        faces.emplace_back(name, data->second);
  }
  std::unique_lock lock(registry.lock);
  registry.faces = std::move(faces);
}

void fonts_install(FontSlot& slot, gui::FontDefinitions definitions, std::source_location where) {
  font_registry_replace(*slot.registry, definitions);
  std::unique_lock lock(slot.lock);
  slot.definitions = std::move(definitions);
  ++slot.installs;
  if (slot.pass_counter != 0) {
    slot.discard_asked = true;
    log::debug("vantor_ui::rerun", "a discard asked at {}:{}", where.file_name(), where.line());
  }
}

}  // namespace tessaphon::ui_contract
